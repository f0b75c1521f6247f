#include "engine/simpleannotarrow.h"

#include "engine/shapeoutline.h"

#include <QLineF>

SimpleAnnotArrow::SimpleAnnotArrow(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = ArrowKind;
    m_typeName = QStringLiteral("SIMPLE_ARROW");
}

ItemInterface* SimpleAnnotArrow::cloneItem() const
{
    return new SimpleAnnotArrow;
}

void SimpleAnnotArrow::fillPathByMouseMove(const QPointF& point, bool)
{
    QPainterPath geometry;
    geometry.moveTo(m_pressPoint);
    geometry.lineTo(point);
    memento->endPoint = point;
    // Two barbs at the end, a quarter of the shaft long (at most 200 world units).
    const QLineF shaft(point, m_pressPoint);
    const double barb = qMin(200.0, shaft.length() / 4);
    for (double turn : {-30.0, 30.0}) {
        QLineF side = shaft;
        side.setLength(barb);
        side.setAngle(shaft.angle() + turn);
        geometry.moveTo(point);
        geometry.lineTo(side.p2());
    }
    memento->drawPath = ShapeOutline::painted(geometry, memento->pen);
}
