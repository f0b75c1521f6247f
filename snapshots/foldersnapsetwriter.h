#pragma once

#include "core/filemoves.h"
#include "snapshots/snapsetwriter.h"

#include <QDir>
#include <QVector>

#include <ctime>
#include <memory>

#include <sys/types.h>

class ImageIO2;

// Writes each page of a snap set as a file of its own into a new folder in the snap-set
// folder directory ("snapSetFolder"), named from "filesFolderName" of "snapSetSession".
class FolderSnapSetWriter : public SnapSetWriter
{
public:
    // Creates the folder at once; hasFailed() tells when that was not possible. The folder and
    // the pages never take a name another program took meanwhile: they go to a free one.
    // `calls` lets a test play that program.
    FolderSnapSetWriter(SnapshotManager* manager, QSettings* settings,
        const filemoves::FileCalls& calls = filemoves::FileCalls::system());
    ~FolderSnapSetWriter() override;

    // The set's folder; empty after end() or reject().
    QString folderPath() const { return m_hasFolder ? m_folder.absolutePath() : QString(); }

    QStringList end() override;
    // Removes the pages this set wrote, then the folder when nothing else is left in it: what
    // other programs put there, or under a page's name meanwhile, stays.
    void reject() override;
    bool takeSnapshot(const QImage& img) override;

private:
    // A directory entry as the set left it, so that one another program put under its name, or
    // changed in place, later is told apart.
    struct Entry
    {
        QString path;
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified = {};
        timespec changed = {};
    };
    static Entry entryAt(const QString& path);
    // Whether `now` is still the object the set made at `made`'s path.
    static bool isSameObject(const Entry& made, const Entry& now);
    // Whether `now` is still the page the set wrote, content included.
    static bool isUnchangedPage(const Entry& written, const Entry& now);
    static void logKeptForeign(const QString& path);

    void removeWhatThisSetWrote();

    std::unique_ptr<ImageIO2> m_imageWriter;
    QDir m_folder;
    bool m_hasFolder = false;
    Entry m_folderEntry;
    QVector<Entry> m_writtenFiles;
    // The page files' prefix: the clean folder name, or "SnapSet".
    QString m_baseName;
};
