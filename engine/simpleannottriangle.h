#pragma once

#include "engine/iteminterface.h"

// The triangle annotation item (kind 1): an isosceles triangle in the drag rectangle whose apex
// lies on the press point's edge, outlined with the item's pen or filled with its brush.
class SimpleAnnotTriangle : public ItemInterface
{
public:
    explicit SimpleAnnotTriangle(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
