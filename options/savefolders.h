#pragma once

#include <QString>

class QSettings;

// The folders new snapshots, snap-set files, snap-set folders and recordings go to, kept
// under "saveToDir" of each kind's settings group. The media library keeps the same folders;
// a subclass may route the changes through it.
class SaveFolders
{
public:
    enum Kind : int { Snapshots = 0, SnapSetFile = 1, SnapSetFolder = 2, Recording = 3 };

    explicit SaveFolders(QSettings* settings);
    virtual ~SaveFolders() = default;

    virtual QString folder(Kind kind) const;
    // Stores path when it differs from the current folder.
    virtual void setFolder(Kind kind, const QString& path);

    static QString groupOf(Kind kind);

private:
    QSettings* _settings;
};
