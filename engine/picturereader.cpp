#include "engine/picturereader.h"

#include "engine/drawenginescene.h"
#include "engine/enginelog.h"
#include "engine/libpngscaledreader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMimeData>

#include <cmath>

namespace {
QString notAPicture()
{
    return QCoreApplication::translate("PictureReader", "it is not a picture this program can read");
}

// The size a picture of `size` is read at: itself, scaled down to the cap, or invalid when it
// is refused (`refusal` says why).
QSize cappedSize(const QSize& size, qint64 maxPixels, QString* refusal)
{
    // For example, with a cap of 4 000 000 an 8000 × 1000 picture (8 000 000 pixels) is scaled by
    // sqrt(0.5) ≈ 0.707 to 5656 × 707, and anything above 16 000 000 is refused. Truncation keeps
    // the product under the cap, and qMax keeps each side at least 1.
    const qint64 pixels = pixelCount(size);
    if (pixels > maxPixels * PictureReader::RefusedPictureFactor) {
        if (refusal) {
            *refusal = QCoreApplication::translate("PictureReader", "the picture is too large (%1 × %2 pixels)")
                           .arg(size.width())
                           .arg(size.height());
        }
        return QSize();
    }
    if (pixels <= maxPixels)
        return size;
    const double factor = std::sqrt(double(maxPixels) / double(pixels));
    return QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
}

// Converted in place where the depth allows, so that the picture is not held twice.
QImage inSceneFormat(QImage decoded)
{
    return std::move(decoded).convertToFormat(DrawEngineScene::ImageCreateFormat);
}

// Qt's PNG decoder reads the whole picture before it scales: a PNG above the cap is shrunk
// row by row instead. Null when the device holds no PNG this can read.
QImage shrunkPng(QImageReader& reader, const QSize& readSize)
{
    QIODevice* device = reader.device();
    // Sequential devices cannot seek back to the start, so they are left to Qt.
    if (!device || device->isSequential())
        return QImage();
    // Where Qt's decoder stopped after the header: it goes on from there when this fails.
    const qint64 resume = device->pos();
    QImage picture;
    QString error;
    // Reading restarts at byte 0. A file that is no PNG, or that the row reader declines, yields
    // null, and the device is then put back at `resume` for Qt.
    if (device->seek(0) && libpngscaled::isPng(*device))
        picture = libpngscaled::read(*device, readSize, &error);
    if (picture.isNull()) {
        if (!error.isEmpty())
            qCDebug(lcEngine) << "PNG not read row by row:" << reader.fileName() << error;
        if (!device->seek(resume)) {
            qCWarning(lcEngine) << "cant read" << reader.fileName() << "the picture cannot be read again";
            return QImage();
        }
    }
    return picture;
}
}  // namespace

QImage PictureReader::read(QImageReader& reader, qint64 maxPixels, QString* refusal)
{
    // A failed canRead and an unknown size both reach the user as "not a picture"; the reader's
    // own message goes only to the log.
    if (!reader.canRead()) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << reader.errorString();
        if (refusal)
            *refusal = notAPicture();
        return QImage();
    }
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << "picture size unknown";
        if (refusal)
            *refusal = notAPicture();
        return QImage();
    }
    // On refusal cappedSize has already written the reason.
    const QSize readSize = cappedSize(size, maxPixels, refusal);
    if (!readSize.isValid()) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << "picture too large:" << size;
        return QImage();
    }
    // Only a picture over the cap is read scaled: the PNG path first, then Qt's scaled read if
    // that returns null.
    if (readSize != size) {
        QImage shrunk = shrunkPng(reader, readSize);
        if (!shrunk.isNull())
            return inSceneFormat(std::move(shrunk));
        reader.setScaledSize(readSize);
    }
    reader.setBackgroundColor(Qt::transparent);
    QImage decoded = reader.read();
    if (decoded.isNull()) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << reader.errorString();
        if (refusal) {
            *refusal = QCoreApplication::translate("PictureReader", "the picture could not be read (%1)")
                           .arg(reader.errorString());
        }
        return QImage();
    }
    return inSceneFormat(std::move(decoded));
}

QImage PictureReader::readFile(const QString& path, qint64 maxPixels, QString* refusal)
{
    QImageReader reader(path);
    // The format is taken from the bytes rather than the file suffix.
    reader.setDecideFormatFromContent(true);
    return read(reader, maxPixels, refusal);
}

QImage PictureReader::fromImage(const QImage& image, qint64 maxPixels, QString* refusal)
{
    if (image.isNull()) {
        if (refusal)
            *refusal = notAPicture();
        return QImage();
    }
    const QSize readSize = cappedSize(image.size(), maxPixels, refusal);
    if (!readSize.isValid())
        return QImage();
    // Within the cap the picture is only converted. Above it, it is scaled smoothly to fit inside
    // readSize with its aspect kept.
    if (readSize == image.size())
        return image.convertToFormat(DrawEngineScene::ImageCreateFormat);
    return image.scaled(readSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(DrawEngineScene::ImageCreateFormat);
}

QImage PictureReader::fromMimeData(const QMimeData& data, qint64 maxPixels, QString* refusal)
{
    bool offered = false;
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        QByteArray bytes = data.data(format);
        if (bytes.isEmpty())
            continue;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            continue;
        offered = true;
        QImageReader reader(&buffer);
        const QImage picture = read(reader, maxPixels, refusal);
        if (!picture.isNull())
            return picture;
    }
    // Bytes that were refused are not decoded again as image data: that decode knows no cap.
    if (offered || !data.hasImage())
        return QImage();
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return QImage();
    return fromImage(image, maxPixels, refusal);
}

QString PictureReader::refusedText(const QString& what, const QString& why)
{
    return QCoreApplication::translate("MimeDataManager", "%1 was not inserted: %2.").arg(what, why);
}

QString PictureReader::refusedPasteText(const QString& why)
{
    return refusedText(QCoreApplication::translate("MimeDataManager", "The pasted picture"), why);
}
