/*
 * Rebuilds the path from its element points as one moveTo and straight lineTo segments, treating
 * every element, control points included, as a plain point.
 */
#include "engine/paththinning.h"

#include <QtGlobal>

QPainterPath PathThinning::thinned(const QPainterPath& line, double minDistance)
{
    const int count = line.elementCount();
    if (count == 0)
        return QPainterPath();
    QPainterPath result;
    QPainterPath::Element kept = line.elementAt(0);
    result.moveTo(kept.x, kept.y);
    for (int i = 1; i < count - 1; ++i) {
        const QPainterPath::Element e = line.elementAt(i);
        // Manhattan distance; for example, with minDistance 3 a step of (1, 1) is dropped and a
        // step of (2, 1) is kept.
        if (qAbs(e.x - kept.x) + qAbs(e.y - kept.y) < minDistance)
            continue;
        result.lineTo(e.x, e.y);
        kept = e;
    }
    // Added without a test, so a one-element path gets a zero-length segment.
    result.lineTo(line.currentPosition());
    return result;
}
