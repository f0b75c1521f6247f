/*
 * Stateless geometry helpers that turn a drag rectangle or two points into a point or a path in
 * the same coordinates.
 */
#include "engine/shapeoutline.h"

#include <cmath>

QPointF ShapeOutline::lineEnd(const QRectF& r, int quadrant, const QPointF& fallback)
{
    switch (quadrant) {
    case 1:
        return QPointF(r.x() + r.width(), r.y() + r.height());
    case 2:
        return QPointF(r.x(), r.y());
    case 3:
        return QPointF(r.x() + r.width(), r.y());
    case 4:
        return QPointF(r.x(), r.y() + r.height());
    default:
        return fallback;
    }
}

QPainterPath ShapeOutline::arrow(const QPointF& start, const QPointF& tip, double barbLength, double cosV, double sinV)
{
    QPainterPath path;
    // With coinciding points the shaft length would be 0 and the division below would have no
    // value.
    if (start == tip)
        return path;
    const QPointF back = start - tip;
    const double length = std::hypot(back.x(), back.y());
    // The unit vector from the tip back to the start, scaled to the barb length, is then turned
    // both ways by the angle. Start (0, 0), tip (10, 0), length 5: v = (-5, 0), and the barbs end
    // at (10 - 5cos, -5sin) and (10 - 5cos, 5sin).
    const QPointF v = back / length * barbLength;
    const QPointF left = tip + QPointF(cosV * v.x() - sinV * v.y(), cosV * v.y() + sinV * v.x());
    const QPointF right = tip + QPointF(cosV * v.x() + sinV * v.y(), cosV * v.y() - sinV * v.x());
    path.moveTo(start);
    // The path returns to the tip after each barb, so it strokes as three lines and encloses no
    // area.
    path.lineTo(tip);
    path.lineTo(left);
    path.lineTo(tip);
    path.lineTo(right);
    path.lineTo(tip);
    return path;
}

QPainterPath ShapeOutline::triangle(const QRectF& r, int quadrant)
{
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    QPointF p1, p2, p3;
    // Upward drags (quadrants 2 and 3) put the base on the top edge and the apex at the bottom
    // middle; the others put the base at the bottom: rect (0, 0, 10, 6) gives (0, 6), (5, 0), (10,
    // 6).
    if (quadrant == 2 || quadrant == 3) {
        p1 = QPointF(x, y);
        p2 = QPointF(x + w, y);
        p3 = QPointF(x + w / 2, y + h);
    } else {
        p1 = QPointF(x, y + h);
        p2 = QPointF(x + w / 2, y);
        p3 = QPointF(x + w, y + h);
    }
    QPainterPath path;
    path.moveTo(p1);
    path.lineTo(p2);
    path.lineTo(p3);
    path.lineTo(p1);
    return path;
}
