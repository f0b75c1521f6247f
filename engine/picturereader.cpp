#include "engine/picturereader.h"

#include "engine/drawenginescene.h"
#include "engine/enginelog.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

QImage PictureReader::read(QImageReader& reader, qint64 maxPixels)
{
    if (!reader.canRead()) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << reader.errorString();
        return QImage();
    }
    QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << "picture size unknown";
        return QImage();
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > maxPixels * RefusedPictureFactor) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << "picture too large:" << size;
        return QImage();
    }
    if (pixels > maxPixels) {
        const double factor = std::sqrt(double(maxPixels) / double(pixels));
        size = QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
        reader.setScaledSize(size);
    }
    reader.setBackgroundColor(Qt::transparent);
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        qCDebug(lcEngine) << "cant read" << reader.fileName() << reader.errorString();
        return QImage();
    }
    QImage picture(decoded.size(), DrawEngineScene::ImageCreateFormat);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage(0, 0, decoded);
    return picture;
}

QImage PictureReader::readFile(const QString& path, qint64 maxPixels)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return read(reader, maxPixels);
}
