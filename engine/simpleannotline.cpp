#include "engine/simpleannotline.h"

#include "engine/shapeoutline.h"

SimpleAnnotLine::SimpleAnnotLine(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = LineKind;
    m_typeName = QStringLiteral("SIMPLE_LINE");
}

ItemInterface* SimpleAnnotLine::cloneItem() const
{
    return new SimpleAnnotLine;
}

void SimpleAnnotLine::fillPathByMouseMove(const QPointF& point, bool)
{
    QPainterPath geometry;
    geometry.moveTo(m_pressPoint);
    geometry.lineTo(point);
    memento->endPoint = point;
    memento->drawPath = ShapeOutline::painted(geometry, memento->pen);
}
