#include "engine/simpleannotellipse.h"

#include "engine/shapeoutline.h"

SimpleAnnotEllipse::SimpleAnnotEllipse(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = EllipseKind;
    m_typeName = QStringLiteral("SIMPLE_ELLIPSE");
}

ItemInterface* SimpleAnnotEllipse::cloneItem() const
{
    return new SimpleAnnotEllipse;
}

void SimpleAnnotEllipse::fillPathByMouseMove(const QPointF& point, bool)
{
    Q_UNUSED(point)
    QPainterPath geometry;
    geometry.addEllipse(m_dragRect);
    memento->drawPath = ShapeOutline::painted(geometry, memento->pen);
}
