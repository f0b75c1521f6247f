#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// How the capture worker rotates: 0 the capture delivers rotated pictures; any other value
// (default 1) delivers them unrotated and the view transform rotates.
struct VideoRotationMode : IntValue {
    enum : int { RotateInCapture = 0, Unrotated = 1 };
    constexpr VideoRotationMode(int value = Unrotated) noexcept
        : IntValue(value)
    {
    }
};

Q_DECLARE_METATYPE(VideoRotationMode)
