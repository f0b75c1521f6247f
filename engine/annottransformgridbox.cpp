#include "engine/annottransformgridbox.h"

#include "engine/iteminterface.h"

AnnotTransformGridBox::AnnotTransformGridBox(DrawEngineScene* scene)
    : m_scene(scene)
{
}

void AnnotTransformGridBox::setTargetItem(ItemInterface* item)
{
    m_target = item;
}

QPainterPath AnnotTransformGridBox::drawPath() const
{
    QPainterPath path;
    if (m_target)
        path.addRect(m_target->boundingRect());
    return path;
}

QPen AnnotTransformGridBox::getBoundingSizeGripRectPen() const
{
    return QPen(QColor(255, 255, 255), 1.0);
}

QPen AnnotTransformGridBox::getBoundingSizeGripRectPenDOT() const
{
    QPen pen(QColor(0, 0, 0), 1.0);
    pen.setStyle(Qt::DotLine);
    return pen;
}

void AnnotTransformGridBox::hoverMoveForTransform(const QPointF&, bool) {}

void AnnotTransformGridBox::mouseMove(const QPointF&, Qt::MouseButtons, Qt::KeyboardModifiers) {}

void AnnotTransformGridBox::setDefaultCursor() {}
