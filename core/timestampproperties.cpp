/*
 * Two time stamp settings are equal when show mode, font string and format string match.
 */
#include "core/timestampproperties.h"

bool TimeStampProperties::operator==(const TimeStampProperties& other) const
{
    return state == other.state && font == other.font && format == other.format;
}
