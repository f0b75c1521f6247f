/*
 * Supplies the base stroke source, whose constructor ignores the widget, whose handlesPoint always
 * answers false and whose setActive has no effect.
 */
#include "view/strokeinputbase.h"

StrokeInputBase::StrokeInputBase(QWidget* widget)
    : QObject(nullptr)
{
    Q_UNUSED(widget)
}

StrokeInputBase* StrokeInputBase::getStrokeInputInstance(QWidget* widget)
{
    return new StrokeInputBase(widget);
}

bool StrokeInputBase::handlesPoint(const QPointF& point)
{
    Q_UNUSED(point)
    return false;
}

void StrokeInputBase::setActive(const bool& on)
{
    Q_UNUSED(on)
}
