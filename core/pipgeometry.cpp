/*
 * Two inset placements are equal only when all four fields match, floatingPosition included.
 */
#include "core/pipgeometry.h"

namespace nsVideoLM {

bool PipGeometry::operator==(const PipGeometry& other) const
{
    return position == other.position && floatingPosition == other.floatingPosition && size == other.size
        && showOnTop == other.showOnTop;
}

}  // namespace nsVideoLM
