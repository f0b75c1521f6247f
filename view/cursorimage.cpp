#include "view/cursorimage.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Anything longer than this is not a hot-spot file.
constexpr qint64 MaxHotSpotFileSize = 256;

QPoint centreOf(const QSize& size)
{
    return QPoint(size.width() / 2, size.height() / 2);
}

QString twoTimesName(const QString& image)
{
    const QFileInfo info(image);
    const QString suffix = info.completeSuffix();
    if (suffix.isEmpty())
        return image + QStringLiteral("@2x");
    return image.left(image.size() - suffix.size() - 1) + QStringLiteral("@2x.") + suffix;
}

}  // namespace

QPoint CursorImage::parseHotSpot(const QByteArray& text, const QSize& size, QString* problem)
{
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return centreOf(size);
    };
    // The text ends at the first zero byte, as a C string would.
    const QString content = QString::fromUtf8(text.constData(), int(qstrnlen(text.constData(), uint(text.size()))));
    if (content.trimmed().isEmpty())
        return fail(QStringLiteral("the file is empty"));
    const QStringList parts = content.split(QLatin1Char(','));
    if (parts.size() != 2)
        return fail(QStringLiteral("it does not hold two numbers separated by a comma"));
    bool xOk = false;
    bool yOk = false;
    const QPoint point(parts.at(0).trimmed().toInt(&xOk), parts.at(1).trimmed().toInt(&yOk));
    if (!xOk || !yOk)
        return fail(QStringLiteral("it does not hold two whole numbers"));
    if (!QRect(QPoint(0, 0), size).contains(point))
        return fail(QStringLiteral("(%1, %2) lies outside the %3 x %4 picture")
                        .arg(point.x())
                        .arg(point.y())
                        .arg(size.width())
                        .arg(size.height()));
    if (problem)
        problem->clear();
    return point;
}

QPoint CursorImage::readHotSpot(const QString& hotSpotFile, const QSize& size)
{
    QString problem;
    QPoint point = centreOf(size);
    QFile file(hotSpotFile);
    if (hotSpotFile.isEmpty())
        problem = QStringLiteral("no hot-spot file is given");
    else if (!file.open(QIODevice::ReadOnly))
        problem = QStringLiteral("it cannot be opened: ") + file.errorString();
    else if (file.size() > MaxHotSpotFileSize)
        problem = QStringLiteral("it is too large to be a hot-spot file");
    else
        point = parseHotSpot(file.read(MaxHotSpotFileSize), size, &problem);
    if (!problem.isEmpty())
        qWarning().noquote() << QStringLiteral("Cursor hot spot \"%1\": %2; using the centre (%3, %4)")
                                    .arg(hotSpotFile, problem)
                                    .arg(point.x())
                                    .arg(point.y());
    return point;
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
            qWarning().noquote() << QStringLiteral("Cursor picture \"%1\" cannot be loaded").arg(sharper);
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
        qWarning().noquote() << QStringLiteral("Cursor picture \"%1\" cannot be loaded; using the arrow").arg(image);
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
