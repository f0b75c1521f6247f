#pragma once

#include <QLine>
#include <QRect>
#include <QSize>

// Where the live and the frozen halves of the split screen sit in the camera picture, so that
// once the picture is turned by `rotation` quarter turns the live half is on the left of the
// screen. Halves are integer halves of the picture.
struct SplitScreenLayout {
    QRect live;
    QRect frozen;
    QLine divider;

    static SplitScreenLayout forPicture(const QSize& picture, int rotation);
};
