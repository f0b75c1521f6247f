#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// 0: text is written the ordinary way. 1: a new text block keeps the mirror state in which
// it was written.
struct TextMirrorWriteMode : IntValue {
    enum : int { Normal = 0, KeepMirrorState = 1 };
    using IntValue::IntValue;
};

Q_DECLARE_METATYPE(TextMirrorWriteMode)
