#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// Which picture a frame processor produces: the main camera's output frame, or the
// picture-in-picture inset (no freeze or split screen there).
struct VideoScaleMode : IntValue {
    enum : int { MainCamera = 0, PictureInPicture = 1 };
    using IntValue::IntValue;
};

Q_DECLARE_METATYPE(VideoScaleMode)
