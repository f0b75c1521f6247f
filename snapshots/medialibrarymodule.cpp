/*
 * Tracks the five save folders for annotations, snapshots, snap-set files, snap-set folders and
 * recordings, mirrors them to the settings and hands them to a MediaLibrary it creates. initialize
 * must run first to create the library and read the folders. Setters only note which folder
 * changed and start a zero-delay debounce. updateDirectories then writes changed folders to the
 * settings, re-reads the others, and passes all five to the library, with the snapshots folder as
 * the default for copies and moves.
 */
#include "snapshots/medialibrarymodule.h"

#include "core/debounce.h"
#include "core/settingskeys.h"
#include "snapshots/medialibrary.h"

#include <QSettings>

MediaLibraryModule::MediaLibraryModule(QSettings* settings, QObject* parent)
    : QObject(parent)
    , _updateDebounce(new Debounce(0, this))
    , _settings(settings)
{
    connect(_updateDebounce, &Debounce::timeout, this, &MediaLibraryModule::updateDirectories);
}

void MediaLibraryModule::initialize()
{
    if (!_library)
        _library = new MediaLibrary(this);
    if (_settings) {
        auto read = [this](const QString& group) {
            return _settings->value(group + QLatin1Char('/') + SKey::SaveToDir).toString();
        };
        _annotationsDir = read(SGroup::AnnotationOptions);
        _snapshotsDir = read(SGroup::Snapshots);
        _snapSetFileDir = read(SGroup::SnapSetFile);
        _snapSetFolderDir = read(SGroup::SnapSetFolder);
        _recordingDir = read(SGroup::Recording);
    }
    _updateDebounce->startIfIdle();
}

void MediaLibraryModule::setAnnotationsDir(const QString& dir)
{
    setDir(_annotationsDir, dir);
}

void MediaLibraryModule::setSnapshotsDir(const QString& dir)
{
    setDir(_snapshotsDir, dir);
}

void MediaLibraryModule::setSnapSetFileDir(const QString& dir)
{
    setDir(_snapSetFileDir, dir);
}

void MediaLibraryModule::setSnapSetFolderDir(const QString& dir)
{
    setDir(_snapSetFolderDir, dir);
}

void MediaLibraryModule::setRecordingDir(const QString& dir)
{
    setDir(_recordingDir, dir);
}

void MediaLibraryModule::setDir(QString& member, const QString& dir)
{
    if (member == dir)
        return;
    member = dir;
    // Keyed by the member's address, so a folder set twice before the update is written once, with
    // its last value.
    _changed.insert(&member);
    _updateDebounce->startIfIdle();
}

void MediaLibraryModule::updateDirectories()
{
    if (_settings) {
        const std::pair<const QString*, QString*> folders[] = {
            {&SGroup::AnnotationOptions, &_annotationsDir},
            {&SGroup::Snapshots, &_snapshotsDir},
            {&SGroup::SnapSetFile, &_snapSetFileDir},
            {&SGroup::SnapSetFolder, &_snapSetFolderDir},
            {&SGroup::Recording, &_recordingDir},
        };
        for (const auto& folder : folders) {
            const QString key = *folder.first + QLatin1Char('/') + SKey::SaveToDir;
            QString& dir = *folder.second;
            // Example: after setRecordingDir alone, only the recording key is written, and the
            // other four are re-read from the settings.
            if (_changed.contains(&dir))
                _settings->setValue(key, dir);
            else
                dir = _settings->value(key).toString();
        }
        _changed.clear();
    }
    if (!_library)
        return;
    // Empty folders may pass; the library skips them when scanning and drops duplicates.
    _library->setDirectories({_annotationsDir, _snapshotsDir, _snapSetFileDir, _snapSetFolderDir, _recordingDir});
    _library->setDefaultDirectory(_snapshotsDir);
}
