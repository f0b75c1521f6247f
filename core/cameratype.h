#pragma once

#include "core/intvalue.h"

#include <QMetaType>

namespace nsVideoLM {

// The role of a camera in a camera request.
struct CameraType : IntValue {
    enum : int { Main = 0, Pip = 1 };
    using IntValue::IntValue;
};

}  // namespace nsVideoLM

Q_DECLARE_METATYPE(nsVideoLM::CameraType)
