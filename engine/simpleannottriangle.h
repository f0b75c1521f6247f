#pragma once

#include "engine/iteminterface.h"

// Stand-in for the triangle annotation item (kind 1): its geometry follows the drag, drawn with
// the item's pen or filled with its brush.
class SimpleAnnotTriangle : public ItemInterface
{
public:
    explicit SimpleAnnotTriangle(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
