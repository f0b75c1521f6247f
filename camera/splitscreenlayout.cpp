/*
 * Splits the picture into two integer halves chosen by rotation. Rotations 1 and 3 stack them top
 * and bottom, 0 and 2 put them side by side, and each opposite turn swaps live and frozen.
 */
#include "camera/splitscreenlayout.h"

SplitScreenLayout SplitScreenLayout::forPicture(const QSize& picture, int rotation)
{
    const int w = picture.width();
    const int h = picture.height();
    SplitScreenLayout layout;
    switch (rotation) {
    case 1:
        layout.live = QRect(0, h / 2, w, h / 2);
        layout.frozen = QRect(0, 0, w, h / 2);
        layout.divider = QLine(0, h / 2, w, h / 2);
        break;
    case 2:
        layout.live = QRect(w / 2, 0, w / 2, h);
        layout.frozen = QRect(0, 0, w / 2, h);
        layout.divider = QLine(w / 2, 0, w / 2, h);
        break;
    case 3:
        layout.live = QRect(0, 0, w, h / 2);
        layout.frozen = QRect(0, h / 2, w, h / 2);
        layout.divider = QLine(0, h / 2, w, h / 2);
        break;
    // Any rotation outside 1..3 lands here. An odd width such as 641 gives halves of 320, leaving
    // column 640 in neither half.
    default:
        layout.live = QRect(0, 0, w / 2, h);
        layout.frozen = QRect(w / 2, 0, w / 2, h);
        layout.divider = QLine(w / 2, 0, w / 2, h);
        break;
    }
    return layout;
}
