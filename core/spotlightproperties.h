#pragma once

#include <QColor>
#include <QMetaType>

// Options of the spotlight.
struct SpotLightProperties {
    int shape = 1;  // 1 circle, 0 square
    QColor color{Qt::yellow};  // the shade around the hole
    int size = 10;  // hole size in percent of the smaller side of the view
    double opacity = 0.5;  // of the shade, 0..1

    bool operator==(const SpotLightProperties& other) const;
    bool operator!=(const SpotLightProperties& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(SpotLightProperties)
