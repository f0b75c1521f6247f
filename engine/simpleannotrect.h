#pragma once

#include "engine/iteminterface.h"

// Stand-in for the rectangle annotation item (kind 2): its geometry follows the drag, drawn with
// the item's pen or filled with its brush.
class SimpleAnnotRect : public ItemInterface
{
public:
    explicit SimpleAnnotRect(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
