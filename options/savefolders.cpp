#include "options/savefolders.h"

#include "core/settingskeys.h"
#include "snapshots/medialibrarymodule.h"

#include <QSettings>

namespace {

struct ModuleFolder
{
    QString (MediaLibraryModule::*get)() const;
    void (MediaLibraryModule::*set)(const QString&);
};

// In the order of SaveFolders::Kind.
const ModuleFolder moduleFolders[] = {
    {&MediaLibraryModule::snapshotsDir, &MediaLibraryModule::setSnapshotsDir},
    {&MediaLibraryModule::snapSetFileDir, &MediaLibraryModule::setSnapSetFileDir},
    {&MediaLibraryModule::snapSetFolderDir, &MediaLibraryModule::setSnapSetFolderDir},
    {&MediaLibraryModule::recordingDir, &MediaLibraryModule::setRecordingDir},
};

}  // namespace

SaveFolders::SaveFolders(MediaLibraryModule* module)
    : _module(module)
{
}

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
    if (_module)
        return (_module->*moduleFolders[kind].get)();
    if (!_settings)
        return QString();
    return _settings->value(groupOf(kind) + QLatin1Char('/') + SKey::SaveToDir).toString();
}

void SaveFolders::setFolder(Kind kind, const QString& path)
{
    if (_module) {
        (_module->*moduleFolders[kind].set)(path);
        return;
    }
    if (!_settings || path == folder(kind))
        return;
    _settings->setValue(groupOf(kind) + QLatin1Char('/') + SKey::SaveToDir, path);
}
