#pragma once

#include "engine/iteminterface.h"

#include <QSize>

// Stand-in for the picture annotation item (kind 9): shows its picture in the rectangle it
// was dragged to, or at its natural size where it was placed by a click.
class SimpleAnnotImage : public ItemInterface
{
public:
    explicit SimpleAnnotImage(DrawEngineScene* scene = nullptr, int id = -1);

    void setImage(const QImage& image);
    QImage image() const;
    // Placement by a click: the view size (pixels) and the click point in frame pixels.
    void setViewSize(const QSize& viewSize, QPointF offset);
    QSize viewSize() const { return m_viewSize; }
    QPointF placeOffset() const { return m_offset; }

    void draw(QPainter* painter, const QTransform& transform) const override;
    QRectF boundingRect() const override;

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;

private:
    QSize m_viewSize{-1, -1};
    QPointF m_offset;
};
