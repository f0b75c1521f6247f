#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;

// Builders shared by the presenter option tabs' forms.
namespace PresenterTabForm {

// One slider row: caption, slider with its range, value label with its first text.
struct SliderRowSetup {
    const char* captionName;
    QString caption;
    const char* sliderName;
    int minimum;
    int maximum;
    const char* valueName;
    QString valueText;
};

QLabel* label(QWidget* parent, const char* name, const QString& text);
// A horizontal slider in row `row` of `grid`: caption, slider, value label (right aligned,
// at least 40 wide).
QSlider* sliderRow(QGridLayout* grid, int row, const SliderRowSetup& setup, QLabel** valueLabel);

}  // namespace PresenterTabForm
