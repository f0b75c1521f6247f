#include "engine/simpleannottriangle.h"

#include "engine/shapeoutline.h"

#include <QPolygonF>

SimpleAnnotTriangle::SimpleAnnotTriangle(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = TriangleKind;
    m_typeName = QStringLiteral("SIMPLE_TRIANGLE");
}

ItemInterface* SimpleAnnotTriangle::cloneItem() const
{
    return new SimpleAnnotTriangle;
}

void SimpleAnnotTriangle::fillPathByMouseMove(const QPointF& point, bool)
{
    Q_UNUSED(point)
    QPainterPath geometry;
    QPolygonF triangle;
    triangle << QPointF(m_dragRect.center().x(), m_dragRect.top()) << m_dragRect.bottomRight() << m_dragRect.bottomLeft();
    geometry.addPolygon(triangle);
    geometry.closeSubpath();
    memento->drawPath = ShapeOutline::painted(geometry, memento->pen);
}
