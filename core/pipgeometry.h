#pragma once

#include <QMetaType>
#include <QPointF>

namespace nsVideoLM {

// Where the picture-in-picture inset sits in the output frame.
struct PipGeometry {
    enum Position : int { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3, Floating = 4 };

    int position = TopLeft;
    QPointF floatingPosition;  // carried, not used for placement
    double size = 0.3;  // inset width as a fraction of the main camera picture's width
    bool showOnTop = true;  // drawn over the annotations

    bool operator==(const PipGeometry& other) const;
    bool operator!=(const PipGeometry& other) const { return !(*this == other); }
};

}  // namespace nsVideoLM

Q_DECLARE_METATYPE(nsVideoLM::PipGeometry)
