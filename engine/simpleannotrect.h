#pragma once

#include "engine/iteminterface.h"

// The rectangle annotation item (kind 2): the drag rectangle, outlined with the item's pen or
// filled with its brush.
class SimpleAnnotRect : public ItemInterface
{
public:
    explicit SimpleAnnotRect(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
