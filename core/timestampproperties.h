/*
 * Holds how the time stamp is drawn: a show mode, a font in string form and a date-time format,
 * compared field by field.
 */
#pragma once

#include "core/intvalue.h"

#include <QMetaType>
#include <QString>

// How the time stamp is drawn.
struct TimeStampProperties {
    struct ShowMode : IntValue {
        enum : int { WhiteText = 0, BlackText = 1, Hidden = 2 };
        // A default ShowMode is Hidden, so a default TimeStampProperties draws no time stamp.
        constexpr ShowMode(int value = Hidden) noexcept
            : IntValue(value)
        {
        }
    };

    ShowMode state;
    QString font;  // QFont::toString() form
    QString format;  // QDateTime::toString() format

    bool operator==(const TimeStampProperties& other) const;
    bool operator!=(const TimeStampProperties& other) const { return !(*this == other); }
};

// Registered so both types can be carried in a QVariant.
Q_DECLARE_METATYPE(TimeStampProperties)
Q_DECLARE_METATYPE(TimeStampProperties::ShowMode)
