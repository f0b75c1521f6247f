#include "engine/simpleannotimage.h"

#include <QPainter>

SimpleAnnotImage::SimpleAnnotImage(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = ImageKind;
    m_typeOpt = PictureOptions;
    m_typeName = QStringLiteral("SIMPLE_IMAGE");
    memento->pen = QPen(Qt::NoPen);
}

void SimpleAnnotImage::setImage(const QImage& image)
{
    memento->image = image;
    m_dragRect = QRectF(QPointF(0, 0), image.size());
}

QImage SimpleAnnotImage::image() const
{
    return memento->image;
}

void SimpleAnnotImage::setViewSize(const QSize& viewSize, QPointF offset)
{
    m_viewSize = viewSize;
    m_offset = offset;
    if (m_drawType != PlacedByClick || memento->image.isNull())
        return;
    QPainterPath area;
    area.addRect(QRectF(m_pressPoint, memento->image.size()));
    memento->drawPath = area;
}

void SimpleAnnotImage::draw(QPainter* painter, const QTransform& transform) const
{
    if (!painter || memento->image.isNull() || memento->drawPath.isEmpty())
        return;
    painter->save();
    painter->setTransform(transform, true);
    painter->drawImage(memento->drawPath.boundingRect(), memento->image);
    painter->restore();
}

QRectF SimpleAnnotImage::boundingRect() const
{
    return memento->drawPath.boundingRect();
}

ItemInterface* SimpleAnnotImage::cloneItem() const
{
    auto* copy = new SimpleAnnotImage(m_scene);
    copy->setImage(memento->image);
    copy->m_viewSize = m_viewSize;
    return copy;
}

void SimpleAnnotImage::fillPathByMouseMove(const QPointF&, bool)
{
    QPainterPath area;
    area.addRect(m_dragRect);
    memento->drawPath = area;
}
