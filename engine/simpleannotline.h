#pragma once

#include "engine/iteminterface.h"

// Stand-in for the line annotation item (kind 5): its geometry follows the drag, drawn with
// the item's pen or filled with its brush.
class SimpleAnnotLine : public ItemInterface
{
public:
    explicit SimpleAnnotLine(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
