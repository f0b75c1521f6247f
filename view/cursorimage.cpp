#include "view/cursorimage.h"
#include "view/viewlog.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Anything longer than this is not a hot-spot file.
constexpr qint64 MaxHotSpotFileSize = 256;

QString twoTimesName(const QString& image)
{
    const QFileInfo info(image);
    const QString suffix = info.completeSuffix();
    if (suffix.isEmpty())
        return image + QStringLiteral("@2x");
    return image.left(image.size() - suffix.size() - 1) + QStringLiteral("@2x.") + suffix;
}

}  // namespace

QPoint CursorImage::parseHotSpot(const QByteArray& text, const QSize& size)
{
    // The text ends at the first zero byte, as a C string would.
    const QString content = QString::fromUtf8(text.constData(), int(qstrnlen(text.constData(), uint(text.size()))));
    const QStringList parts = content.split(QLatin1Char(','));
    if (parts.size() != 2)
        return QPoint(0, 0);
    // A part that is not a whole number counts as 0.
    const QPoint point(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt());
    // The window system refuses a cursor whose hot spot lies off its picture.
    if (!QRect(QPoint(0, 0), size).contains(point))
        return QPoint(0, 0);
    return point;
}

QPoint CursorImage::readHotSpot(const QString& hotSpotFile, const QSize& size)
{
    QFile file(hotSpotFile);
    if (hotSpotFile.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > MaxHotSpotFileSize)
        return QPoint(0, 0);
    return parseHotSpot(file.read(MaxHotSpotFileSize), size);
}

QPixmap CursorImage::picture(const QString& image, qreal ratio)
{
    if (ratio > 1.0) {
        const QString sharper = twoTimesName(image);
        if (QFile::exists(sharper)) {
            QPixmap pixmap(sharper);
            if (!pixmap.isNull()) {
                pixmap.setDevicePixelRatio(2.0);
                return pixmap;
            }
            qCWarning(lcView).noquote() << QStringLiteral("Cursor picture \"%1\" cannot be loaded").arg(sharper);
        }
    }
    QPixmap pixmap(image);
    if (!pixmap.isNull())
        pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}

QCursor CursorImage::load(const QString& image, const QString& hotSpotFile, qreal ratio)
{
    const QPixmap pixmap = picture(image, ratio);
    if (pixmap.isNull()) {
        qCWarning(lcView).noquote() << QStringLiteral("Cursor picture \"%1\" cannot be loaded; using the arrow").arg(image);
        return QCursor(Qt::ArrowCursor);
    }
    const QSize logicalSize = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
    QPoint hotSpot = readHotSpot(hotSpotFile, logicalSize);
    // QCursor takes the hot spot in logical pixels, but the X11 plug-in hands it to the
    // server unscaled together with the device-pixel picture.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        hotSpot = (QPointF(hotSpot) * pixmap.devicePixelRatio()).toPoint();
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}
