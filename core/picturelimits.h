#pragma once

#include <QSize>
#include <QtGlobal>

// The most pixels a picture from outside (a file, the clipboard, a drop) may have once read:
// 64 million, 256 MB in 32 bits.
constexpr qint64 MaxPicturePixels = 64LL * 1000 * 1000;

// The pixels of a picture of `size`, counted without overflow.
inline qint64 pixelCount(const QSize& size)
{
    return qint64(size.width()) * size.height();
}
