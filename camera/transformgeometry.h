#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QTransform>

// The building blocks of the picture geometry, as plain functions of sizes and factors so
// that each can be checked on its own. Sizes are "valid" only when both sides are positive.
namespace TransformGeometry {

// Zoom factors the view offers; anything outside is brought back into this range.
constexpr double MinimumZoom = 0.5;
constexpr double MaximumZoom = 16.0;

bool isValidSize(const QSize& size);

// A zoom factor that is safe to divide by: clamped to [MinimumZoom, MaximumZoom]; a NaN
// gives `fallback`.
double boundedZoom(double zoom, double fallback);

// The size after turning by `rotation` quarter turns (sides exchanged for 1 and 3).
QSize rotatedSize(const QSize& size, int rotation);
QSizeF rotatedSize(const QSizeF& size, int rotation);

// A horizontal flip of `camera` pixels about their centre; identity when `on` is false.
QTransform cameraMirror(const QSize& camera, bool on);

// Camera pixels turned clockwise on screen by `rotation` quarter turns, so that the turned
// picture again starts at (0, 0).
QTransform cameraRotation(const QSize& camera, int rotation);

// The inverse of the picture rotation, about the integer centre of the annotation world.
QTransform annotationRotation(const QSize& world, int rotation);

// Scaling by `factor` about the integer centre of `area`.
QTransform zoomAboutCentre(const QSize& area, double factor);

// `inner` scaled into `outer` keeping its aspect ratio (integer sizes) and centred.
struct Fit {
    QTransform transform;  // scale, then the centring translation
    QTransform scale;      // the scale part alone
    QSize fitted;          // the scaled size of `inner`
    bool valid = false;    // false when a size is invalid or the fitted size is empty
};
Fit fitCentred(const QSize& inner, const QSize& outer);

// The whole pixels of `outer` that `inner`, fitted and centred as by fitCentred, covers: a
// centring offset of half a pixel leaves the half-covered edge pixels out. Empty when the fit
// is not valid.
QRect fittedArea(const QSize& inner, const QSize& outer);

// A picture of `picture` size in the view (relative to its top-left corner) to the annotation
// world of `world` size: the world fitted into the picture turned by `rotation`, centre on
// centre. `scale` receives the scale part. Identity (and an identity scale) when either size
// has no area.
QTransform aspectRatioTransform(const QSizeF& picture, const QSizeF& world, int rotation, QTransform* scale);

// Size of the picture-in-picture inset: `fraction` of the picture's width, with the inset
// camera's aspect ratio. Empty when any input is unusable.
QSize pipSize(const QSize& picture, double fraction, const QSize& pipResolution);

}  // namespace TransformGeometry
