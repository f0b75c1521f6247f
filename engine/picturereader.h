#pragma once

#include "core/picturelimits.h"

#include <QImage>
#include <QString>

class QImageReader;
class QIODevice;
class QMimeData;

// Reads pictures from files, the clipboard and item data with a cap on their pixels: a
// picture whose header announces more is scaled down while it is read. Every road a picture
// from outside takes into the scene goes through here.
class PictureReader
{
public:
    static constexpr qint64 MaxPicturePixels = ::MaxPicturePixels;
    // Some decoders read the whole picture before scaling it: beyond this even that is refused.
    static constexpr int RefusedPictureFactor = 4;

    // Null when the reader cannot read a picture; `refusal` then says why, as the end of a
    // sentence for the user. The result is in the scene's image format.
    static QImage read(QImageReader& reader, qint64 maxPixels = MaxPicturePixels, QString* refusal = nullptr);
    static QImage readFile(const QString& path, qint64 maxPixels = MaxPicturePixels, QString* refusal = nullptr);
    // A picture already decoded (the clipboard's image data) under the same cap.
    static QImage fromImage(const QImage& image, qint64 maxPixels = MaxPicturePixels, QString* refusal = nullptr);
    // The picture of pasted data: encoded bytes another program offers are read with the cap
    // before any decoder sizes its buffer; only without such bytes is the image data taken.
    // Null with an empty `refusal` when the data holds no picture at all.
    static QImage fromMimeData(const QMimeData& data, qint64 maxPixels = MaxPicturePixels, QString* refusal = nullptr);

    // The sentence that tells the user a picture was left out: "<what> was not inserted: <why>."
    static QString refusedText(const QString& what, const QString& why);
    // The same for a pasted picture.
    static QString refusedPasteText(const QString& why);
};
