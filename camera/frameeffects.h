#pragma once

#include <QImage>
#include <QRect>

// The colour effects of the camera picture, worked in place on 32-bit pixels (blue in the
// lowest byte), whole rows at a time. Every pixel touched becomes opaque.
namespace FrameEffects {

// Negative: every channel inverted. Black-and-white: grey g = (29 B + 150 G + 76 R) >> 8.
// Both: the inverted grey. Neither: nothing changes. `area` is clipped to the image; an image
// that is not 32 bits deep is left alone.
void apply(QImage& image, const QRect& area, bool negative, bool blackAndWhite);
void apply(QImage& image, bool negative, bool blackAndWhite);

}  // namespace FrameEffects
