#pragma once

#include <QMetaType>

// Options of the magnifier.
struct MagnifyProperties {
    int shape = 1;  // 1 circle, 0 square
    int size = 10;  // lens size in percent of the smaller side of the view
    double zoom = 3.0;  // magnification factor, 1.0..5.0

    bool operator==(const MagnifyProperties& other) const
    {
        return shape == other.shape && size == other.size && zoom == other.zoom;
    }
    bool operator!=(const MagnifyProperties& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(MagnifyProperties)
