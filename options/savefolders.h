#pragma once

#include <QString>

class MediaLibraryModule;
class QSettings;

// The folders new snapshots, snap-set files, snap-set folders and recordings go to. In the
// program they are the media library module's: it stores each under "saveToDir" of its kind's
// settings group and has the library list it. Without a module, the settings alone.
class SaveFolders
{
public:
    enum Kind : int { Snapshots = 0, SnapSetFile = 1, SnapSetFolder = 2, Recording = 3 };

    explicit SaveFolders(MediaLibraryModule* module);
    explicit SaveFolders(QSettings* settings);
    virtual ~SaveFolders() = default;

    virtual QString folder(Kind kind) const;
    // Stores path when it differs from the current folder.
    virtual void setFolder(Kind kind, const QString& path);

    static QString groupOf(Kind kind);

private:
    MediaLibraryModule* _module = nullptr;
    QSettings* _settings = nullptr;
};
