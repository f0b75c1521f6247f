/*
 * Stateless geometry helpers: size checks, zoom clamping, and mirror, rotation and zoom
 * transforms, each built by moving a centre to the origin, acting, and moving back. It also fits
 * one size inside another; TransformManager composes these pieces into its chains.
 */
#include "camera/transformgeometry.h"

#include <QtMath>

#include <cmath>

namespace TransformGeometry {

bool isValidSize(const QSize& size)
{
    return size.width() > 0 && size.height() > 0;
}

double boundedZoom(double zoom, double fallback)
{
    // NaN is tested before qBound so it yields the fallback; infinities clamp to the range ends.
    if (std::isnan(zoom))
        return fallback;
    return qBound(MinimumZoom, zoom, MaximumZoom);
}

QSize rotatedSize(const QSize& size, int rotation)
{
    return (rotation == 1 || rotation == 3) ? size.transposed() : size;
}

QSizeF rotatedSize(const QSizeF& size, int rotation)
{
    return (rotation == 1 || rotation == 3) ? size.transposed() : size;
}

QTransform cameraMirror(const QSize& camera, bool on)
{
    if (!on)
        return QTransform();
    const double halfWidth = camera.width() * 0.5;
    const double halfHeight = camera.height() * 0.5;
    // Qt composes left to right: move the centre to the origin, flip, move back. For a 640-wide
    // camera, x = 0 maps to 640.
    return QTransform::fromTranslate(-halfWidth, -halfHeight) * QTransform::fromScale(-1, 1)
        * QTransform::fromTranslate(halfWidth, halfHeight);
}

QTransform cameraRotation(const QSize& camera, int rotation)
{
    switch (rotation) {
    case 1:
        // Later calls act first on points: (x, y) turns to (-y, x), then shifts right by the
        // height. (0, 0) of a 640x480 camera lands at (480, 0), a clockwise turn.
        return QTransform().translate(camera.height(), 0).rotate(90);
    case 2:
        return QTransform().translate(camera.width(), camera.height()).rotate(180);
    case 3:
        return QTransform().translate(0, camera.width()).rotate(-90);
    default:
        return QTransform();
    }
}

QTransform annotationRotation(const QSize& world, int rotation)
{
    // (dx, dy) from the centre: 1 -> (dy, -dx), 2 -> (-dx, -dy), 3 -> (-dy, dx)
    QTransform turn;
    switch (rotation) {
    case 1:
        turn = QTransform(0, -1, 1, 0, 0, 0);
        break;
    case 2:
        turn = QTransform(-1, 0, 0, -1, 0, 0);
        break;
    case 3:
        turn = QTransform(0, 1, -1, 0, 0, 0);
        break;
    default:
        return QTransform();
    }
    const int cx = world.width() / 2;
    const int cy = world.height() / 2;
    return QTransform::fromTranslate(-cx, -cy) * turn * QTransform::fromTranslate(cx, cy);
}

QTransform zoomAboutCentre(const QSize& area, double factor)
{
    const int cx = area.width() / 2;
    const int cy = area.height() / 2;
    return QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(factor, factor)
        * QTransform::fromTranslate(cx, cy);
}

Fit fitCentred(const QSize& inner, const QSize& outer)
{
    Fit fit;
    if (!isValidSize(inner) || !isValidSize(outer))
        return fit;
    // KeepAspectRatio truncates to integers: 1280x720 into 1000x1000 gives 1000x562.
    fit.fitted = inner.scaled(outer, Qt::KeepAspectRatio);
    // Truncation can reach zero, for example 1000x1 into 10x10 gives 10x0, which is reported as
    // not valid.
    if (!isValidSize(fit.fitted))
        return fit;
    fit.scale = QTransform::fromScale(double(fit.fitted.width()) / inner.width(),
                                      double(fit.fitted.height()) / inner.height());
    fit.transform = fit.scale
        * QTransform::fromTranslate((outer.width() - fit.fitted.width()) * 0.5,
                                    (outer.height() - fit.fitted.height()) * 0.5);
    fit.valid = true;
    return fit;
}

QRect fittedArea(const QSize& inner, const QSize& outer)
{
    const Fit fit = fitCentred(inner, outer);
    if (!fit.valid)
        return QRect();
    const QRectF covered = fit.transform.mapRect(QRectF(QPointF(0, 0), QSizeF(inner)));
    // Rounding the start up and the end down keeps only fully covered pixels. An inner 3x3 in a
    // 4x3 outer spans 0.5..3.5, giving pixels 1 and 2, width 2.
    const QPoint topLeft(int(std::ceil(covered.left())), int(std::ceil(covered.top())));
    const QPoint end(int(std::floor(covered.right())), int(std::floor(covered.bottom())));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

QTransform aspectRatioTransform(const QSizeF& picture, const QSizeF& world, int rotation, QTransform* scale)
{
    if (scale)
        *scale = QTransform();
    if (picture.isEmpty() || world.isEmpty())
        return QTransform();
    // The world is fitted inside the turned picture. For a 1000x500 picture and a 2000x2000 world
    // with no turn, fitted is 500x500, the scale is 4, and the offset is -250 in x.
    const QSizeF fitted = world.scaled(rotatedSize(picture, rotation), Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return QTransform();
    const QTransform scalePart = QTransform::fromScale(world.width() / fitted.width(), world.height() / fitted.height());
    if (scale)
        *scale = scalePart;
    // The offset uses the unturned picture so that the picture's centre lands on the world's
    // centre before the annotation rotation turns it.
    return QTransform::fromTranslate(-(picture.width() - fitted.width()) / 2, -(picture.height() - fitted.height()) / 2)
        * scalePart;
}

QSize pipSize(const QSize& picture, double fraction, const QSize& pipResolution)
{
    if (!isValidSize(picture) || !isValidSize(pipResolution) || !std::isfinite(fraction) || fraction <= 0)
        return QSize(0, 0);
    const double width = picture.width() * fraction;
    const double height = width * pipResolution.height() / pipResolution.width();
    if (width >= INT_MAX || height >= INT_MAX)
        return QSize(0, 0);
    return QSize(int(width), int(height));
}

}  // namespace TransformGeometry
