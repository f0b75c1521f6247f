#pragma once

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QSize>

// A paper page at known corners on a darker, faintly textured desk, as a camera would deliver
// it (32-bit BGRA). Header only: the scanner's and the overlay's tests both draw it.
namespace testsupport {

inline QImage documentOnDesk(const QSize& size, const QPolygonF& page, int noise = 0, quint32 seed = 11)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(96, 72, 52));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(245, 244, 238));
        painter.drawPolygon(page);
        // A few lines of "print", so the page is not a flat blob.
        painter.setPen(QPen(QColor(60, 60, 60), qMax(1, size.height() / 400)));
        const QRectF bounds = page.boundingRect();
        for (int line = 1; line < 6; ++line) {
            const qreal y = bounds.top() + bounds.height() * (0.2 + 0.1 * line);
            painter.drawLine(QPointF(bounds.left() + bounds.width() * 0.3, y),
                QPointF(bounds.left() + bounds.width() * 0.6, y));
        }
    }
    if (noise > 0) {
        QRandomGenerator random(seed);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int d = int(random.bounded(2 * noise + 1)) - noise;
                const QRgb c = line[x];
                line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255), qBound(0, qBlue(c) + d, 255));
            }
        }
    }
    return image;
}

// The corners of a w x h rectangle centred on `centre`, turned by `degrees`.
inline QPolygonF turnedRect(const QPointF& centre, qreal w, qreal h, qreal degrees)
{
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(degrees);
    const QRectF rect(-w / 2, -h / 2, w, h);
    return turn.map(QPolygonF({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()}));
}

}  // namespace testsupport
