#pragma once

#include "engine/simpleannotline.h"

// The arrow annotation item (kind 6): a line with two barbs at its end point. The barbs keep
// their length in drawing units whatever the arrow's length or pen width.
class SimpleAnnotArrow : public SimpleAnnotLine
{
public:
    static constexpr double ARROW_OFFSET_DEGREE = 35.0;
    static const double COS_V;
    static const double SIN_V;
    // Barb length in drawing units (26 x the pen width multiplier).
    static const double DIRECT_LINE_SIZE;

    explicit SimpleAnnotArrow(DrawEngineScene* scene = nullptr, int id = -1);

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
