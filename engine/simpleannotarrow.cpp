/*
 * The arrow item reuses the line's mouse handling and replaces its path with shaft and barbs on
 * every move.
 */
#include "engine/simpleannotarrow.h"

#include "engine/drawenginescene.h"
#include "engine/shapeoutline.h"

// The cosine and the sine of ARROW_OFFSET_DEGREE, 35 degrees.
const double SimpleAnnotArrow::COS_V = 0.8191520442889918;
const double SimpleAnnotArrow::SIN_V = 0.573576436351046;
const double SimpleAnnotArrow::DIRECT_LINE_SIZE = 26 * DrawEngineScene::PenWidthMultipayer;

SimpleAnnotArrow::SimpleAnnotArrow(DrawEngineScene* scene, int id)
    : SimpleAnnotLine(scene, id)
{
    m_typeItem = ArrowKind;
    m_typeName = QStringLiteral("SIMPLE_ARROW");
}

ItemInterface* SimpleAnnotArrow::cloneItem() const
{
    return new SimpleAnnotArrow;
}

void SimpleAnnotArrow::fillPathByMouseMove(const QPointF& point, bool square)
{
    SimpleAnnotLine::fillPathByMouseMove(point, square);
    m_lastPoint = point;
    // The tip is the end point that the base call left in the memento; the barb length is scaled
    // by m_scaleFactor.
    memento->drawPath = ShapeOutline::arrow(m_pressPoint, memento->endPoint, DIRECT_LINE_SIZE * m_scaleFactor,
                                            COS_V, SIN_V);
}
