/*
 * Two in-place edits of a QImage: rgbAdd shifts the three low bytes of every 32-bit pixel by a
 * capped amount, and drawBottomBubble paints an antialiased filled circle touching the bottom
 * edge, centred across the width.
 */
#include "snapshots/imaging.h"
#include "snapshots/snapshotslog.h"

#include <QPainter>
#include <QtDebug>

#include <algorithm>

namespace Imaging {

void rgbAdd(QImage& image, int delta)
{
    if (image.isNull())
        return;
    // Each pixel is walked as four bytes; other depths would be read past their rows.
    if (image.depth() != 32) {
        qCWarning(lcSnapshots) << "Imaging::rgbAdd: needs a 32-bit picture, got format" << image.format();
        return;
    }
    const bool brighten = delta >= 1;
    // The magnitude is taken in 64 bits so that negating the lowest int cannot overflow, then
    // capped at 255; a delta of -300 gives 255 and darkens every channel to 0.
    const quint32 amount = static_cast<quint32>(std::min(brighten ? delta : -static_cast<qint64>(delta), qint64(255)));
    if (amount == 0)
        return;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 value = pixel[x];
            // The top byte is kept as it was; only the three lower channels change.
            quint32 result = value & 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const quint32 channel = (value >> shift) & 0xffu;
                // Each channel saturates: with an amount of 50, 230 becomes 255 when brightening
                // and 30 becomes 0 when darkening.
                const quint32 changed = brighten ? std::min(channel + amount, 255u) : (channel > amount ? channel - amount : 0u);
                result |= changed << shift;
            }
            pixel[x] = result;
        }
    }
}

void drawBottomBubble(QImage& image, QColor const& colour, double const& diameter)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    painter.drawEllipse(QRectF(image.width() / 2.0 - diameter / 2.0, image.height() - diameter, diameter, diameter));
}

}  // namespace Imaging
