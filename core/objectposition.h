#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// Where an inserted item is placed; any other value leaves it where it is.
struct ObjectPosition : IntValue {
    enum : int { ViewCenter = 0, DropPoint = 2 };
    using IntValue::IntValue;
};

Q_DECLARE_METATYPE(ObjectPosition)
