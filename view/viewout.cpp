#include "view/viewout.h"

#include <QPainter>

ViewOut::ViewOut(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ViewOut::isPreview() const
{
    return _preview;
}

void ViewOut::setPreview(bool preview)
{
    _preview = preview;
}

void ViewOut::repaintPartial(const QRect& rect)
{
    update(rect);
}

void ViewOut::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
