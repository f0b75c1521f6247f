#pragma once

#include "snapshots/media.h"
#include "snapshots/medialibrary.h"

#include <QStringList>

namespace testsupport {

// The absolute paths of the files the library lists, in no particular order.
inline QStringList listedFiles(const MediaLibrary& library)
{
    QStringList files;
    for (const Media* media : library.medias())
        files << media->absoluteFilePath();
    return files;
}

}  // namespace testsupport
