/*
 * Computes, in frame pixels, a colour band along one view edge and the frame area left beside it,
 * and says whether the band is painted. recalc must run again after any change of the frame size,
 * its mapping to the view or the view size; isShown only reads the rectangles recalc left.
 */
#include "engine/edgemask.h"

void EdgeMask::recalc(const QSize& frameSize, const QTransform& frameToView, const QSize& viewSize)
{
    // A size above 1 would reach past the far edge of the view, so it is treated like a disabled
    // mask.
    if (!enabled || size > 1.0) {
        maskRect = QRectF(0, 0, 0, 0);
        clipRect = QRectF(0, 0, 0, 0);
        return;
    }
    const double fw = frameSize.width();
    const double fh = frameSize.height();
    const QRect picture = frameToView.mapRect(QRect(0, 0, frameSize.width(), frameSize.height()));
    auto band = [&](double viewLength, double pictureStart, double pictureLength, double frameLength) {
        // The band ends size × view length from the view's edge; subtracting where the picture
        // starts and scaling by frame over picture length gives frame pixels. Example: view 1000,
        // size 0.1, picture top 50, picture height 900, frame 1080 gives int(1080 × 50 / 900) =
        // 60.
        const double t = viewLength * size - pictureStart;
        return pictureLength > 0 ? static_cast<int>(frameLength * (t / pictureLength)) : 0;
    };
    if (edges == Qt::TopEdge || edges == Qt::BottomEdge) {
        const int d = band(viewSize.height(), picture.top(), picture.height(), fh);
        if (edges == Qt::TopEdge) {
            maskRect = QRectF(0, 0, fw, d);
            clipRect = QRectF(0, d, fw, fh - d);
        } else {
            maskRect = QRectF(0, fh - d, fw, d);
            clipRect = QRectF(0, 0, fw, fh - d);
        }
    } else if (edges == Qt::LeftEdge || edges == Qt::RightEdge) {
        const int d = band(viewSize.width(), picture.left(), picture.width(), fw);
        if (edges == Qt::LeftEdge) {
            maskRect = QRectF(0, 0, d, fh);
            clipRect = QRectF(d, 0, fw - d, fh);
        } else {
            maskRect = QRectF(fw - d, 0, d, fh);
            clipRect = QRectF(0, 0, fw - d, fh);
        }
    } else {
        // Anything but one single edge, a combination of flags included, gets a negative mask, so
        // isShown is false.
        maskRect = QRectF(0, 0, -1, -1);
        clipRect = QRectF(0, 0, 0.1, 0.1);
    }
    // The clip keeps a tiny positive extent when the band covers the whole frame.
    if (clipRect.width() <= 0)
        clipRect.setWidth(0.1);
    if (clipRect.height() <= 0)
        clipRect.setHeight(0.1);
}

bool EdgeMask::isShown() const
{
    return enabled && maskRect.width() > 0 && maskRect.height() > 0 && clipRect.width() > 0 && clipRect.height() > 0;
}
