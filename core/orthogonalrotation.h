#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// A rotation of the view in 90° steps, clockwise on screen: 0 to 3.
struct OrthogonalRotation : IntValue {
    enum : int { Rotate0 = 0, Rotate90 = 1, Rotate180 = 2, Rotate270 = 3 };
    using IntValue::IntValue;
};

Q_DECLARE_METATYPE(OrthogonalRotation)
