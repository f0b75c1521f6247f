#pragma once

#include <QColor>
#include <QImage>

// Small in-place picture operations used to make icon variants.
namespace Imaging {

// Adds `delta` to the red, green and blue bytes of every pixel, clamped to 0..255; alpha is
// left alone and colours are not un-premultiplied. Works on 32-bit pictures with alpha in the
// highest byte (QImage::Format_ARGB32 and its relatives); any other picture is left unchanged
// with a warning.
void rgbAdd(QImage& image, int delta);

// Paints a filled, antialiased circle of `colour` without outline, `diameter` pixels wide,
// centred horizontally and touching the bottom edge; larger circles are cut off at the edges.
void drawBottomBubble(QImage& image, QColor const& colour, double const& diameter);

}  // namespace Imaging
