/*
 * Letter-boxes a picture into a transparent canvas of a given size. Both overloads start from that
 * canvas and paint the source, smoothly scaled, into the rectangle fittedRect computes.
 */
#include "snapshots/imagefit.h"

#include <QPainter>

namespace {

// A source wider in aspect than the target fills the width, otherwise the height, and is centred:
// 400x100 into 200x200 gives 200x50 at y 75. A zero-height source gives an empty rectangle, so
// nothing is drawn.
QRectF fittedRect(const QSize& source, const QSize& target)
{
    const double W = target.width();
    const double H = target.height();
    const double w = source.width();
    const double h = source.height();
    double drawnWidth = 0;
    double drawnHeight = 0;
    if (h > 0 && w / h > W / H) {
        drawnWidth = W;
        drawnHeight = h * W / w;
    } else if (h > 0) {
        drawnHeight = H;
        drawnWidth = w * H / h;
    }
    return QRectF(W / 2 - drawnWidth / 2, H / 2 - drawnHeight / 2, drawnWidth, drawnHeight);
}

}  // namespace

namespace Imaging {

QPixmap scaleAndFitIn(const QPixmap& pixmap, const QSize& size)
{
    QPixmap result(size);
    result.fill(Qt::transparent);
    // A null source or empty size leaves just the transparent canvas.
    if (pixmap.isNull() || size.isEmpty())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(fittedRect(pixmap.size(), size), pixmap, QRectF(pixmap.rect()));
    return result;
}

QImage scaleAndFitIn(const QImage& image, const QSize& size)
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (image.isNull() || size.isEmpty())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fittedRect(image.size(), size), image, QRectF(image.rect()));
    return result;
}

}  // namespace Imaging
