#pragma once

#include <QPainterPath>

// Thins a polyline: keeps the first point, drops every point closer than `minDistance`
// (as |dx| + |dy|) to the last kept one, and always keeps the last point.
class PathThinning
{
public:
    static QPainterPath thinned(const QPainterPath& line, double minDistance);
};
