/*
 * Rectangle annotation item: sets its kind and name and, on each mouse move, rebuilds its path as
 * the current drag rectangle.
 */
#include "engine/simpleannotrect.h"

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

void SimpleAnnotRect::fillPathByMouseMove(const QPointF&, bool)
{
    memento->drawPath = QPainterPath();
    memento->drawPath.addRect(m_dragRect);
}
