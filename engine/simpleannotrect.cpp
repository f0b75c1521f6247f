#include "engine/simpleannotrect.h"

#include "engine/shapeoutline.h"

SimpleAnnotRect::SimpleAnnotRect(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = RectKind;
    m_typeName = QStringLiteral("SIMPLE_RECT");
}

ItemInterface* SimpleAnnotRect::cloneItem() const
{
    return new SimpleAnnotRect;
}

void SimpleAnnotRect::fillPathByMouseMove(const QPointF& point, bool)
{
    Q_UNUSED(point)
    QPainterPath geometry;
    geometry.addRect(m_dragRect);
    memento->drawPath = ShapeOutline::painted(geometry, memento->pen);
}
