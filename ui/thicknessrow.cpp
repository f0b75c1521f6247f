/*
 * Builds a thickness caption, slider and value label into a caller's vertical layout and returns
 * their pointers in a plain struct. The widgets are owned by `parent`, and show keeps the label
 * and slider in agreement.
 */
#include "ui/thicknessrow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

ThicknessRow ThicknessRow::create(QWidget* parent, QVBoxLayout* layout, int maximum)
{
    ThicknessRow row;
    row.caption = new QLabel(QCoreApplication::translate("ThicknessRow", "Thickness"), parent);
    row.caption->setObjectName(QStringLiteral("labelPenSize"));
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setObjectName(QStringLiteral("horizontalLayout"));
    sliderRow->setSpacing(10);
    sliderRow->setContentsMargins(0, 0, 0, 0);
    row.slider = new QSlider(Qt::Horizontal, parent);
    row.slider->setObjectName(QStringLiteral("sizeSlider"));
    // Page step 3 and start value 2 match the initial "2 pt" label. A maximum below 2 makes the
    // slider clamp that start value.
    row.slider->setRange(1, maximum);
    row.slider->setPageStep(3);
    row.slider->setValue(2);
    row.label = new QLabel(QStringLiteral("2 pt"), parent);
    row.label->setObjectName(QStringLiteral("sizeLabel"));
    row.label->setMinimumWidth(30);
    sliderRow->addWidget(row.slider);
    sliderRow->addWidget(row.label);
    layout->addWidget(row.caption);
    layout->addLayout(sliderRow);
    return row;
}

void ThicknessRow::show(int size) const
{
    // The label shows the size as given, while the slider clamps it into 1 to maximum. For
    // example, show(0) writes "0 pt", moves the slider to 1 and hides all three widgets.
    label->setText(QCoreApplication::translate("ThicknessRow", "%1 pt").arg(size));
    slider->setValue(size);
    const bool shown = size != 0;
    label->setVisible(shown);
    slider->setVisible(shown);
    caption->setVisible(shown);
}
