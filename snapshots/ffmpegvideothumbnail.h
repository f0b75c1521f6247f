#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The first picture of a video file, decoded with libavformat and libavcodec and scaled to fit
// inside `bounds` (aspect ratio kept); a null image when the file has no decodable video.
// Safe on any thread.
QImage decodeVideoThumbnail(const QString& path, const QSize& bounds);
