#include "engine/shapeoutline.h"

#include <QPainterPathStroker>

QPainterPath ShapeOutline::painted(const QPainterPath& geometry, const QPen& pen)
{
    if (pen.style() == Qt::NoPen)
        return geometry;
    QPainterPathStroker stroker(pen);
    return stroker.createStroke(geometry).simplified();
}
