#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

namespace Imaging {

// The picture letter-boxed into a transparent canvas of `size`: scaled smoothly to touch two
// opposite edges, keeping its aspect ratio, and centred. The QImage form is safe on any thread.
QPixmap scaleAndFitIn(const QPixmap& pixmap, const QSize& size);
QImage scaleAndFitIn(const QImage& image, const QSize& size);

}  // namespace Imaging
