#pragma once

#include "core/intvalue.h"

#include <QMetaType>

// The cursor kind asked of the cursor manager. Hidden and Arrow stay until a Restore comes;
// Restore brings back the last tool cursor.
struct CursorTypes : IntValue {
    enum : int {
        Hidden = 0,
        Arrow = 1,
        Restore = 2,
        Select = 3,
        Resize = 4,
        Move = 5,
        Drag = 6,
        Pan = 7,
        Pen = 8,
        Eraser = 9,
        Image = 10,
        Text = 11,
        SnapRect = 12,
        SnapFree = 13,
    };
    using IntValue::IntValue;
};

Q_DECLARE_METATYPE(CursorTypes)
