#pragma once

#include <QImage>

class QImageReader;
class QIODevice;

// Reads pictures from files, the clipboard and item data with a cap on their pixels: a
// picture whose header announces more is scaled down while it is read.
class PictureReader
{
public:
    static constexpr qint64 MaxPicturePixels = 64LL * 1000 * 1000;
    // Some decoders read the whole picture before scaling it: beyond this even that is refused.
    static constexpr int RefusedPictureFactor = 4;

    // Null when the reader cannot read a picture. The result is in the scene's image format.
    static QImage read(QImageReader& reader, qint64 maxPixels = MaxPicturePixels);
    static QImage readFile(const QString& path, qint64 maxPixels = MaxPicturePixels);
};
