/*
 * Applies the negative and black-and-white effects in place on 32-bit images, one row at a time.
 * The effect pair picks one branch-free row routine per row, so the per-pixel loops hold no
 * choices.
 */
#include "camera/frameeffects.h"

namespace FrameEffects {

namespace {

constexpr quint32 OpaqueAlpha = 0xFF000000u;

// Kept as separate loops without branches inside so that the compiler can vectorise them.
void invertRow(quint32* pixel, int count)
{
    // Inverting flips the alpha byte too, so OR-ing in full alpha keeps the pixel opaque.
    for (int x = 0; x < count; ++x)
        pixel[x] = ~pixel[x] | OpaqueAlpha;
}

template <bool Invert>
void greyRow(quint32* pixel, int count)
{
    for (int x = 0; x < count; ++x) {
        const quint32 p = pixel[x];
        // The weights sum to 255, so white gives (29 + 150 + 76) * 255 >> 8 = 254 and black gives
        // 0.
        quint32 grey = (29 * (p & 0xFF) + 150 * ((p >> 8) & 0xFF) + 76 * ((p >> 16) & 0xFF)) >> 8;
        if (Invert)
            grey = 255 - grey;
        pixel[x] = OpaqueAlpha | (grey * 0x010101u);
    }
}

}  // namespace

void apply(QImage& image, const QRect& area, bool negative, bool blackAndWhite)
{
    if (!negative && !blackAndWhite)
        return;
    if (image.isNull() || image.depth() != 32)
        return;
    const QRect clipped = area.intersected(image.rect());
    if (clipped.isEmpty())
        return;
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int width = clipped.width();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        // Rows are addressed through bytesPerLine rather than width * 4, since scan lines may be
        // padded; the column offset is counted in whole pixels.
        quint32* row = reinterpret_cast<quint32*>(bits + y * bytesPerLine) + clipped.left();
        if (!blackAndWhite)
            invertRow(row, width);
        else if (negative)
            greyRow<true>(row, width);
        else
            greyRow<false>(row, width);
    }
}

void apply(QImage& image, bool negative, bool blackAndWhite)
{
    apply(image, image.rect(), negative, blackAndWhite);
}

}  // namespace FrameEffects
