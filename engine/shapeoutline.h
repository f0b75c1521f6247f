#pragma once

#include <QPainterPath>
#include <QPen>

// The painted area of a simple shape: its geometry itself when filled, else the geometry
// stroked with the item's pen.
class ShapeOutline
{
public:
    static QPainterPath painted(const QPainterPath& geometry, const QPen& pen);
};
