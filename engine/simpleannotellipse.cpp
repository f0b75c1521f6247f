/*
 * The ellipse item rebuilds its path from the drag rectangle on each mouse move.
 */
#include "engine/simpleannotellipse.h"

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

void SimpleAnnotEllipse::fillPathByMouseMove(const QPointF&, bool)
{
    // The path is reset first, else each move would add another ellipse.
    memento->drawPath = QPainterPath();
    memento->drawPath.addEllipse(m_dragRect);
}
