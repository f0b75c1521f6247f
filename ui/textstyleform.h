#pragma once

class QFontComboBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;
class SelectColorButton;

// The controls of a text style panel: colour, bold, italic, underline and family in a row,
// then size and opacity sliders. Shared by the text tab and the text options flyout.
struct TextStyleForm
{
    SelectColorButton* fontColorSelect = nullptr;
    QToolButton* boldButton = nullptr;
    QToolButton* italicButton = nullptr;
    QToolButton* underlineButton = nullptr;
    QFontComboBox* fontFamilyCombo = nullptr;
    QLabel* labelTextSize = nullptr;
    QSlider* fontSizeSlider = nullptr;
    QLabel* sizeLabel = nullptr;
    QLabel* topOpacityLabel = nullptr;
    QSlider* opacitySlider = nullptr;
    QLabel* opacityLabel = nullptr;

    // Builds the controls into `widget`, with `margin` added around the form's own margins.
    void setupUi(QWidget* widget, int margin = 0);
    // Range of the size slider from Qt's standard font sizes; the slider clamps its value.
    void useStandardSizes() const;
    // "%1" of n in the size label and the slider; n 0 hides the size row.
    void showSize(int n) const;
    void showOpacity(int n) const;
};
