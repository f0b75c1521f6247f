#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// The kind of area snapshot.
struct SnapShotProperties : IntValue {
    enum : int { Document = 0, Rectangle = 1, FreeShape = 2 };
    using IntValue::IntValue;
};

Q_DECLARE_METATYPE(SnapShotProperties)
