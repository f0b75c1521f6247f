#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPointF>

class DrawEngineScene;
class ItemInterface;

// The selection frame around the selected item. This holds what the scene's layers and input
// need of it: the target item, its outline and the two pens it is drawn with.
class AnnotTransformGridBox
{
public:
    explicit AnnotTransformGridBox(DrawEngineScene* scene);

    void setTargetItem(ItemInterface* item);
    ItemInterface* targetItem() const { return m_target; }
    bool hasTarget() const { return m_target != nullptr; }

    // The frame's outline in world coordinates.
    QPainterPath drawPath() const;
    QPen getBoundingSizeGripRectPen() const;
    QPen getBoundingSizeGripRectPenDOT() const;

    void hoverMoveForTransform(const QPointF& worldPos, bool pressed);
    void mouseMove(const QPointF& worldPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void setDefaultCursor();

private:
    DrawEngineScene* m_scene = nullptr;
    ItemInterface* m_target = nullptr;
};
