#pragma once

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;

// The opacity and thickness sliders with their captions and value labels, in two grid rows, as
// the pen tab and the pen options flyout show them under their palette.
struct PenStyleGrid
{
    QGridLayout* layout = nullptr;
    QLabel* opacityCaption = nullptr;
    QSlider* opacitySlider = nullptr;
    QLabel* opacityLabel = nullptr;
    QLabel* sizeCaption = nullptr;
    QSlider* sizeSlider = nullptr;
    QLabel* sizeLabel = nullptr;

    // The controls as children of parent, in a layout the caller places and spaces.
    static PenStyleGrid create(QWidget* parent);
    // "n%" in the label and n in the slider.
    void showOpacity(int n) const;
    // "n pt" in the label and n in the slider; n 0 hides the thickness row.
    void showSize(int n) const;
};
