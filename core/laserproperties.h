#pragma once

#include <QColor>
#include <QMetaType>

// Options of the laser pointer.
struct LaserProperties {
    QColor color{Qt::yellow};
    int size = 10;  // radius of the dot in view device pixels

    bool operator==(const LaserProperties& other) const { return color == other.color && size == other.size; }
    bool operator!=(const LaserProperties& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(LaserProperties)
