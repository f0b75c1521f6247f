#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The geometry of the drag-drawn shapes, before the item strokes or fills it. `quadrant` is the
// direction of the drag from the press point: 1 down-right, 2 up-left, 3 up-right, 4 down-left.
class ShapeOutline
{
public:
    // The corner of `dragRect` opposite the press point; `fallback` for any other quadrant.
    static QPointF lineEnd(const QRectF& dragRect, int quadrant, const QPointF& fallback);
    // Shaft from `start` to `tip` and two barbs of `barbLength` at the tip, each turned from the
    // shaft by the angle of `cosV` and `sinV`; empty when the two points coincide.
    static QPainterPath arrow(const QPointF& start, const QPointF& tip, double barbLength, double cosV, double sinV);
    // An isosceles triangle in `dragRect` with its apex on the edge of the press point.
    static QPainterPath triangle(const QRectF& dragRect, int quadrant);
};
