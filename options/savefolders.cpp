/*
 * Routes each folder kind either to the media library module, when one was given, or to the key
 * saveToDir under the kind's settings group. A module takes precedence for both reads and writes;
 * with neither a module nor settings, reads give an empty string and writes do nothing.
 */
#include "options/savefolders.h"

#include "core/settingskeys.h"
#include "snapshots/medialibrarymodule.h"

#include <QSettings>

SaveFolders::SaveFolders(MediaLibraryModule* module)
    : _module(module)
{
}

SaveFolders::SaveFolders(QSettings* settings)
    : _settings(settings)
{
}

// A value outside the enum falls out of the switch and gives an empty group name.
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
    if (_module) {
        switch (kind) {
        case Snapshots:
            return _module->snapshotsDir();
        case SnapSetFile:
            return _module->snapSetFileDir();
        case SnapSetFolder:
            return _module->snapSetFolderDir();
        case Recording:
            return _module->recordingDir();
        }
        return QString();
    }
    if (!_settings)
        return QString();
    // Example: Recording reads the key made of the recording group name, a slash and saveToDir.
    return _settings->value(groupOf(kind) + QLatin1Char('/') + SKey::SaveToDir).toString();
}

void SaveFolders::setFolder(Kind kind, const QString& path)
{
    if (_module) {
        switch (kind) {
        case Snapshots:
            _module->setSnapshotsDir(path);
            break;
        case SnapSetFile:
            _module->setSnapSetFileDir(path);
            break;
        case SnapSetFolder:
            _module->setSnapSetFolderDir(path);
            break;
        case Recording:
            _module->setRecordingDir(path);
            break;
        }
        return;
    }
    // An unchanged path writes nothing to the settings; on the module path every call is passed
    // on.
    if (!_settings || path == folder(kind))
        return;
    _settings->setValue(groupOf(kind) + QLatin1Char('/') + SKey::SaveToDir, path);
}
