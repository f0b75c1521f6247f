#include "engine/picturereader.h"

#include "engine/drawenginescene.h"
#include "engine/enginelog.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>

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

QImage inSceneFormat(const QImage& decoded)
{
    QImage picture(decoded.size(), DrawEngineScene::ImageCreateFormat);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage(0, 0, decoded);
    return picture;
}
}  // namespace

QImage PictureReader::read(QImageReader& reader, qint64 maxPixels, QString* refusal)
{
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
    const QSize readSize = cappedSize(size, maxPixels, refusal);
    if (!readSize.isValid()) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << "picture too large:" << size;
        return QImage();
    }
    if (readSize != size)
        reader.setScaledSize(readSize);
    reader.setBackgroundColor(Qt::transparent);
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << reader.errorString();
        if (refusal) {
            *refusal = QCoreApplication::translate("PictureReader", "the picture could not be read (%1)")
                           .arg(reader.errorString());
        }
        return QImage();
    }
    return inSceneFormat(decoded);
}

QImage PictureReader::readFile(const QString& path, qint64 maxPixels, QString* refusal)
{
    QImageReader reader(path);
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
    if (readSize == image.size())
        return image.convertToFormat(DrawEngineScene::ImageCreateFormat);
    return image.scaled(readSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(DrawEngineScene::ImageCreateFormat);
}
