#pragma once

#include <QMetaType>
#include <QPointF>

// The frame of a selected item or inset with the handle under the mouse, sent with a cursor
// request.
struct TransformParameter {
    int kind = 0;
    int index = 0;  // handle or corner, 0 to 3
    QPointF corners[4];  // top-left, top-right, bottom-right, bottom-left

    bool operator==(const TransformParameter& other) const;
    bool operator!=(const TransformParameter& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(TransformParameter)
