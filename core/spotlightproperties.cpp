/*
 * Two spotlight settings are equal when shape, color, size and opacity all match.
 */
#include "core/spotlightproperties.h"

bool SpotLightProperties::operator==(const SpotLightProperties& other) const
{
    return shape == other.shape && color == other.color && size == other.size && opacity == other.opacity;
}
