#include "options/savefolders.h"

#include "core/settingskeys.h"

#include <QSettings>

SaveFolders::SaveFolders(QSettings* settings)
    : _settings(settings)
{
}

QString SaveFolders::groupOf(Kind kind)
{
    switch (kind) {
    case Snapshots:
        return SGroup::Snapshots;
    case SnapSetFile:
        return SGroup::SnapSetFile;
    case SnapSetFolder:
        return SGroup::SnapSetFolder;
    case Recording:
        return SGroup::Recording;
    }
    return QString();
}

QString SaveFolders::folder(Kind kind) const
{
    if (!_settings)
        return QString();
    return _settings->value(groupOf(kind) + QLatin1Char('/') + SKey::SaveToDir).toString();
}

void SaveFolders::setFolder(Kind kind, const QString& path)
{
    if (!_settings || path == folder(kind))
        return;
    _settings->setValue(groupOf(kind) + QLatin1Char('/') + SKey::SaveToDir, path);
}
