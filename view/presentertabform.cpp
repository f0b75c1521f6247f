/*
 * Creates the named labels and slider rows that the presenter option tabs lay out. Each widget
 * takes its object name from the setup, so tabs can connect slots by name.
 */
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

QSlider* sliderRow(QGridLayout* grid, int row, const SliderRowSetup& setup, QLabel** valueLabel)
{
    // The parent is the widget that owns the grid, so the caller adds the grid to a widget's
    // layout first, as addSliderGrid does.
    QWidget* parent = grid->parentWidget();
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(setup.sliderName));
    slider->setRange(setup.minimum, setup.maximum);
    QLabel* value = label(parent, setup.valueName, setup.valueText);
    value->setMinimumWidth(40);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label(parent, setup.captionName, setup.caption), row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(value, row, 2);
    *valueLabel = value;
    return slider;
}

}  // namespace PresenterTabForm
