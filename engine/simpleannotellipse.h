#pragma once

#include "engine/iteminterface.h"

// The ellipse annotation item (kind 7): the ellipse inscribed in the drag rectangle, outlined
// with the item's pen or filled with its brush.
class SimpleAnnotEllipse : public ItemInterface
{
public:
    explicit SimpleAnnotEllipse(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
