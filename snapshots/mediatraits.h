#pragma once

#include <QList>
#include <QStringList>

class ImageFormat;

// Program-wide constants of the captured files.
namespace MediaTraits {

// The wildcard patterns of the files the media library lists, made of the video and image
// suffixes below; matched without regard to case.
const QStringList& mediaFilesFilters();
// The upper-case suffixes of the video containers the recorder writes.
const QStringList& videoSuffixes();
// The lower-case suffixes of the pictures and PDF documents the snapshots are saved as
// (ImageFormat::suffixes() of every format): what a typed file name may end in.
const QStringList& imageSuffixes();
// The formats offered for snap sets collected into a folder, in menu order.
const QList<ImageFormat>& snapsetFolderFormats();

}  // namespace MediaTraits
