/*
 * Test doubles for the drawing engine. They are a rectangle item, a recorder of pushed undo
 * entries, an answerer for pen queries, and camera and presenter painters that paint flat colours
 * and count calls.
 */
#include "support/enginefixtures.h"

#include "engine/drawenginescene.h"

#include <QPainter>

namespace testsupport {

RectItem::RectItem(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = 2;
    m_typeName = QStringLiteral("SIMPLE_RECT");
}

RectItem* RectItem::make(const QRectF& rect, const QPen& pen, const QBrush& fill)
{
    // The geometry is set by replaying a mouse drag from the top-left to the bottom-right corner,
    // with false for the square flag.
    auto* item = new RectItem;
    item->setPenItem(pen);
    item->setBrushItem(fill);
    item->beginDrawByMouse(rect.topLeft());
    item->continueDrawByMouse(rect.bottomRight(), false);
    return item;
}

void RectItem::draw(QPainter* painter, const QTransform& transform) const
{
    // Counts every paint (mutable allows this in a const method), then leaves the painting to the
    // base class.
    ++draws;
    ItemInterface::draw(painter, transform);
}

ItemInterface* RectItem::cloneItem() const
{
    // The clone is a fresh default RectItem; this override copies no state.
    return new RectItem;
}

void RectItem::fillPathByMouseMove(const QPointF&, bool)
{
    QPainterPath path;
    // The path is exactly the drag rectangle; the point and square arguments are ignored.
    path.addRect(m_dragRect);
    memento->drawPath = path;
}

HistorySpy::HistorySpy(DrawEngineScene* scene)
{
    connect(scene, &DrawEngineScene::pushState, this, &HistorySpy::take);
}

void HistorySpy::take(SceneAction* state, int)
{
    // The spy takes ownership, so the entries are deleted along with it.
    entries.emplace_back(state);
}

QString HistorySpy::summary() const
{
    QStringList parts;
    for (const auto& entry : entries)
        parts << QStringLiteral("%1/%2").arg(entry->actionType).arg(entry->skipMode);
    return parts.join(QLatin1Char(' '));
}

StyleAnswers::StyleAnswers(DrawEngineScene* scene)
{
    // A direct connection lets the slot fill the reference argument before the emit returns; a
    // queued call could not write back through it.
    connect(scene, &DrawEngineScene::getActualPen, this, &StyleAnswers::answerPen, Qt::DirectConnection);
    connect(scene, &DrawEngineScene::getActualEraser, this, &StyleAnswers::answerEraser, Qt::DirectConnection);
}

void StyleAnswers::answerPen(QPen& answer, int)
{
    // Every pen type gets the same pen.
    answer = pen;
}

void StyleAnswers::answerEraser(QPen& answer)
{
    answer = eraser;
}

void FlatCameraPainter::drawMainCamera(QPainter& painter, const QPoint& offset)
{
    ++mainCalls;
    lastOffset = offset;
    // Fills from the offset with the paint device's size; without a device the size is empty and
    // nothing is filled.
    painter.fillRect(QRect(offset, painter.device() ? QSize(painter.device()->width(), painter.device()->height()) : QSize()),
                     mainColor);
}

void FlatCameraPainter::drawPip(QPainter& painter)
{
    painter.fillRect(pipRect, pipColor);
}

FlatPresenterTool::FlatPresenterTool(PresenterToolType type, QRect rect, QColor color)
    : PresenterInterface(type)
    , rect(rect)
    , color(color)
{
}

void FlatPresenterTool::drawOnFrame(QPainter& painter)
{
    // TimeStamp tools paint only in the record pass, and all other tools only in the on-frame
    // pass.
    if (type() != PresenterToolType::TimeStamp)
        painter.fillRect(rect, color);
}

void FlatPresenterTool::drawOnRecordFrame(QPainter& painter)
{
    if (type() == PresenterToolType::TimeStamp)
        painter.fillRect(rect, color);
}

}  // namespace testsupport
