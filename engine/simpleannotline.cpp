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

void SimpleAnnotLine::fillPathByMouseMove(const QPointF& point, bool square)
{
    // Free, the line ends at the pointer; taken from the drag corner, a drag straight up (which
    // counts as down-left) would end on its own press point.
    memento->endPoint = square ? ShapeOutline::lineEnd(m_dragRect, m_quadrant, memento->endPoint) : point;
    memento->drawPath = QPainterPath();
    memento->drawPath.moveTo(m_pressPoint);
    memento->drawPath.lineTo(memento->endPoint);
}
