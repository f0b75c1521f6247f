/*
 * Tracks one eraser drag in view pixels: begin sets the pen and starts the path, extendTo adds
 * segments, finishDrag gives a motionless click a short segment, and reset clears everything.
 * During the drag, paintPreview cuts each new segment out of the annotation picture. The caller
 * paints before it extends, because the preview segment starts at the last stored point. At the
 * end, worldOutline turns the whole path into a filled outline in world coordinates, which is what
 * the items are cut with.
 */
#include "engine/sceneeraser.h"

#include "engine/drawenginescene.h"
#include "engine/paththinning.h"

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>

QPen SceneEraser::viewPen(const QPen& actual)
{
    QPen pen = actual;
    // The stored width is divided by PenWidthMultipayer to get the width in view pixels, truncated
    // to a whole pixel.
    pen.setWidth(static_cast<int>(actual.widthF() / DrawEngineScene::PenWidthMultipayer));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void SceneEraser::begin(const QPointF& pos, const QPen& actual)
{
    m_pen = viewPen(actual);
    m_path = QPainterPath();
    m_path.moveTo(pos);
    m_lastPoint = pos;
    m_erasing = true;
}

void SceneEraser::extendTo(const QPointF& pos)
{
    m_path.lineTo(pos);
    m_lastPoint = pos;
}

void SceneEraser::finishDrag()
{
    // A path that holds only its moveTo counts as empty, so a short line by SinglePressShift gives
    // the stroker something to outline and a click erases a dot.
    if (m_path.isEmpty())
        m_path.lineTo(m_path.currentPosition() + DrawEngineScene::SinglePressShift);
    m_erasing = false;
}

void SceneEraser::reset()
{
    m_path = QPainterPath();
    m_erasing = false;
}

void SceneEraser::paintPreview(QImage* annotation, const QTransform& viewToFrame, const QPointF& drawOffset,
                               const QPointF& pos) const
{
    if (!annotation)
        return;
    QPainter painter(annotation);
    painter.setTransform(viewToFrame);
    painter.setPen(m_pen);
    painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
    // DestinationOut clears the picture's alpha under the pen instead of painting a colour.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // Both ends are shifted back by the draw offset, since the annotation picture is drawn into
    // the frame at that offset.
    painter.drawLine(m_lastPoint - drawOffset, pos - drawOffset);
}

QPainterPath SceneEraser::worldOutline(const QPen& actual, const QTransform& viewToWorld) const
{
    if (m_path.isEmpty() && m_path.elementCount() == 0)
        return QPainterPath();
    const QPainterPath thinned = PathThinning::thinned(m_path, MinPointDistance);
    QPainterPathStroker stroker;
    stroker.setWidth(static_cast<int>(actual.widthF() / DrawEngineScene::PenWidthMultipayer));
    stroker.setCapStyle(actual.capStyle());
    stroker.setJoinStyle(actual.joinStyle());
    // simplified merges the overlapping pieces of the stroke into one outline before it is mapped
    // to world units.
    return viewToWorld.map(stroker.createStroke(thinned).simplified());
}
