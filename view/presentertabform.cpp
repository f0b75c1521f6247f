#include "view/presentertabform.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace PresenterTabForm {

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

QSlider* sliderRow(QGridLayout* grid, int row, const SliderSpec& spec, QLabel** valueLabel)
{
    QWidget* parent = grid->parentWidget();
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(spec.sliderName));
    slider->setRange(spec.minimum, spec.maximum);
    QLabel* value = label(parent, spec.valueName, spec.valueText);
    value->setMinimumWidth(40);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label(parent, spec.captionName, spec.caption), row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(value, row, 2);
    *valueLabel = value;
    return slider;
}

}  // namespace PresenterTabForm
