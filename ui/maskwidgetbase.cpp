#include "ui/maskwidgetbase.h"

MaskWidgetBase::MaskWidgetBase(QWidget* parent)
    : QWidget(parent)
{
    hide();
}

void MaskWidgetBase::setSceneSize(const QSize& size)
{
    _sceneSize = size;
}
