/*
 * Builds synthetic frames: solid fills, halves and quadrants, and seeded noise. All are RGB32,
 * except that solidFrame takes any format.
 */
#include "support/generatedframes.h"

#include <QRandomGenerator>

namespace testsupport {

QImage solidFrame(const QSize& size, QRgb color, QImage::Format format)
{
    QImage frame(size, format);
    frame.fill(color);
    return frame;
}

QImage halvesFrame(const QSize& size, QRgb left, QRgb right)
{
    // Halves are quadrants with the same colours on top and bottom.
    return quadrantFrame(size, left, right, left, right);
}

QImage quadrantFrame(const QSize& size, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    QImage frame(size, QImage::Format_RGB32);
    // Integer halves put an odd middle pixel on the right or bottom side: width 5 gives columns
    // 0–1 left and 2–4 right.
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        const bool top = y < halfHeight;
        for (int x = 0; x < size.width(); ++x) {
            const bool left = x < halfWidth;
            row[x] = top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
        }
    }
    return frame;
}

QImage noisyPicture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

}  // namespace testsupport
