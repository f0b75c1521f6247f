/*
 * Equal when kind, handle index and all four corners, taken in order, match.
 */
#include "core/transformparameter.h"

#include <algorithm>
#include <iterator>

bool TransformParameter::operator==(const TransformParameter& other) const
{
    return kind == other.kind && index == other.index
        && std::equal(std::begin(corners), std::end(corners), std::begin(other.corners));
}
