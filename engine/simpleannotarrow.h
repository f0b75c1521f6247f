#pragma once

#include "engine/iteminterface.h"

// Stand-in for the arrow annotation item (kind 6): its geometry follows the drag, drawn with
// the item's pen or filled with its brush.
class SimpleAnnotArrow : public ItemInterface
{
public:
    explicit SimpleAnnotArrow(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
