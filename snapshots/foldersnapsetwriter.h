#pragma once

#include "core/filemoves.h"
#include "snapshots/snapsetwriter.h"

#include <QDir>

#include <memory>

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
    void reject() override;
    bool takeSnapshot(const QImage& img) override;

private:
    std::unique_ptr<ImageIO2> m_imageWriter;
    QDir m_folder;
    bool m_hasFolder = false;
    QStringList m_writtenFiles;
    // The page files' prefix: the clean folder name, or "SnapSet".
    QString m_baseName;
};
