#pragma once

#include "core/intvalue.h"

#include <QMetaType>

namespace record {

// The recording state reported to the widgets. Other values carry no meaning of their own.
struct RecordStatus : IntValue {
    enum : int { Countdown = 1, Recording = 2, Stopped = 3, StartFailed = 4 };
    using IntValue::IntValue;
};

}  // namespace record

Q_DECLARE_METATYPE(record::RecordStatus)
