#pragma once

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QTransform>

// The band of solid colour along one edge of the composed frame. Both rectangles are in frame
// pixels: `maskRect` is the band, `clipRect` the rest of the frame.
class EdgeMask
{
public:
    // `frameToView` maps frame pixels to view device pixels; `viewSize` is in device pixels too,
    // so the band is measured from the view's edge in one unit whatever the pixel ratio.
    void recalc(const QSize& frameSize, const QTransform& frameToView, const QSize& viewSize);
    // True when the band is painted: enabled and both rectangles have an area.
    bool isShown() const;

    bool enabled = false;
    Qt::Edges edges = Qt::LeftEdge;
    QColor color = Qt::black;
    double size = 0.1;
    double minSizePx = 1.0;
    QRectF maskRect;
    QRectF clipRect;
};
