#pragma once

class QLabel;
class QSlider;
class QVBoxLayout;
class QWidget;

// The "Thickness" caption with its slider and value label, as the tool option flyouts show it.
struct ThicknessRow
{
    QLabel* caption = nullptr;
    QSlider* slider = nullptr;
    QLabel* label = nullptr;

    // Adds the caption and the slider row to `layout`; the slider runs from 1 to `maximum`.
    static ThicknessRow create(QWidget* parent, QVBoxLayout* layout, int maximum);
    // Shows size in the label and the slider; size 0 hides the whole row.
    void show(int size) const;
};
