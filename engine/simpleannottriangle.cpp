/*
 * Builds the triangle item: the constructor sets its kind and type name, and each mouse move
 * rebuilds the memento's draw path from the drag rectangle and quadrant.
 */
#include "engine/simpleannottriangle.h"

#include "engine/shapeoutline.h"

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

void SimpleAnnotTriangle::fillPathByMouseMove(const QPointF&, bool)
{
    memento->drawPath = ShapeOutline::triangle(m_dragRect, m_quadrant);
}
