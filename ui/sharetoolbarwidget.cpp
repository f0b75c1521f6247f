#include "ui/sharetoolbarwidget.h"

ShareToolBarWidget::ShareToolBarWidget(QWidget* parent)
    : QWidget(parent)
{
    hide();
}
