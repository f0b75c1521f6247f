#pragma once

#include "engine/iteminterface.h"

// The straight line annotation item (kind 5), always drawn with a pen. Its end point is kept
// in the record's `endPoint`; with the square constraint it lies on the 45 degree diagonal.
class SimpleAnnotLine : public ItemInterface
{
public:
    explicit SimpleAnnotLine(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
