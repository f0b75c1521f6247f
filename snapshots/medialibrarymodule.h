#pragma once

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QSet>
#include <QString>

class Debounce;
class MediaLibrary;

// Keeps the five save-to folders, writes them back to the settings and hands them to the
// media library it owns.
class MediaLibraryModule : public QObject
{
    Q_OBJECT

public:
    // `settings` may be null: the folders then start empty and are never written.
    MediaLibraryModule(QSettings* settings, QObject* parent);

    void initialize();
    // Null until initialize().
    MediaLibrary* library() const { return _library; }

    QString annotationsDir() const { return _annotationsDir; }
    QString snapshotsDir() const { return _snapshotsDir; }
    QString snapSetFileDir() const { return _snapSetFileDir; }
    QString snapSetFolderDir() const { return _snapSetFolderDir; }
    QString recordingDir() const { return _recordingDir; }

    // A new folder is returned at once; the settings and the library get it when the event
    // loop next runs, once for several changes.
    void setAnnotationsDir(const QString& dir);
    void setSnapshotsDir(const QString& dir);
    void setSnapSetFileDir(const QString& dir);
    void setSnapSetFolderDir(const QString& dir);
    void setRecordingDir(const QString& dir);

public slots:
    void updateDirectories();

private:
    void setDir(QString& member, const QString& dir);

    MediaLibrary* _library = nullptr;  // Qt child
    QString _annotationsDir;
    QString _snapshotsDir;
    QString _snapSetFileDir;
    QString _snapSetFolderDir;
    QString _recordingDir;
    // Folders set here since the last update; only these are written to the settings, so a
    // folder another part of the program stored meanwhile is never overwritten with an old one.
    QSet<const QString*> _changed;
    Debounce* _updateDebounce;
    QPointer<QSettings> _settings;
};
