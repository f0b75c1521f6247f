#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QTransform>

class QImage;

// One eraser drag: its path in view pixels, the preview it cuts into the annotation picture and
// the outline it finally cuts out of the items.
class SceneEraser
{
public:
    static constexpr double MinPointDistance = 5.0;

    // `actual` is the eraser pen of the settings, in stored units (user size x 5).
    static QPen viewPen(const QPen& actual);

    void begin(const QPointF& pos, const QPen& actual);
    void extendTo(const QPointF& pos);
    // A click without movement still erases a dot.
    void finishDrag();
    void reset();
    // Removes the segment from the last point to `pos` from the picture (the preview).
    void paintPreview(QImage* annotation, const QTransform& viewToFrame, const QPointF& drawOffset,
                      const QPointF& pos) const;
    // The area to cut, in world coordinates.
    QPainterPath worldOutline(const QPen& actual, const QTransform& viewToWorld) const;

    bool erasing() const { return m_erasing; }
    const QPainterPath& path() const { return m_path; }

private:
    QPen m_pen;
    QPainterPath m_path;
    QPointF m_lastPoint;
    bool m_erasing = false;
};
