#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// The type tag of a presenter tool.
struct PresenterToolType : IntValue {
    enum : int { TimeStamp = 1, Magnify = 2, SpotLight = 3, Laser = 4 };
    using IntValue::IntValue;
};

Q_DECLARE_METATYPE(PresenterToolType)
