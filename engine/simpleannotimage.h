#pragma once

#include "engine/iteminterface.h"

#include <QSizeF>

// A picture on the annotation layer, drawn through its transform (picture pixels to world)
// with its own opacity. Placed by a click at its natural size as far as the view allows, or
// stretched over a dragged rectangle.
class SimpleAnnotImage : public ItemInterface
{
public:
    static constexpr double MinimumSide = 25 * 5.0;

    explicit SimpleAnnotImage(DrawEngineScene* scene = nullptr, int id = -1);

    void setImage(const QImage& image);
    QImage image() const;
    double width() const;
    double height() const;
    // Placement by a click or a paste: `viewSize` in device pixels, `offset` the free room
    // already taken from the top-left corner.
    void setViewSize(const QSize& viewSize, QPointF offset);
    QSizeF viewSize() const { return m_viewSize; }

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QTransform& transform) const override;
    void beginDrawByMouse(const QPointF& point) override;
    void continueDrawByMouse(const QPointF& point, bool square) override;
    void continueDrawByMouse(const QVector<QPointF>& points, bool square) override;
    void endDrawByMouse(const QPointF& point) override;
    bool isEmpty() const override;
    int defaultOpacity() const override;
    void setDefaultOpacity(double percent) override;
    void setMirror(bool mirror, QSizeF area) override;
    void setTransformItem(const QTransform& transform) override;
    void erasePath(const QPainterPath& eraser) override;
    void setPos(const QPointF& offset) override;
    QSizeF minBoundingRect() const override;
    bool selectAfterCreate() const override;
    void setFontItem(const QFont& font) override;
    void setDefaultSize(int size) override;
    void update(const QRectF& rect) override;
    void recalcPath() override;

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
    void serialiseChild(QDataStream& out) const override;
    bool deserializeChild(ItemStreamReader& in, ItemMemento& record) override;

private:
    int sceneRotation() const;
    // The picture repainted through `map` into a transparent picture of `size`.
    QImage repainted(const QTransform& map, const QSize& size) const;
    QTransform stretchFromPress(const QPointF& scale) const;

    QSizeF m_viewSize{-1, -1};
};
