/*
 * Two styles are equal only when colour, opacity, size and font string all match.
 */
#include "core/annotationtextproperties.h"

bool AnnotationTextProperties::operator==(const AnnotationTextProperties& other) const
{
    return color == other.color && opacity == other.opacity && size == other.size && font == other.font;
}
