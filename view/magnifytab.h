/*
 * Declares the magnifier tab, whose slots forward its controls' signals to the shared shape-tab
 * handlers.
 */
#pragma once

#include "view/presentershapetab.h"

struct MagnifyProperties;

// The magnifier's options: lens shape, size and zoom.
class MagnifyTab : public PresenterShapeTab
{
    Q_OBJECT

public:
    MagnifyTab(const UiServices& services, QWidget* parent = nullptr);

    QSlider* zoomSlider() const { return fractionSlider(); }
    QLabel* zoomLabel() const { return fractionLabel(); }

private slots:
    // Square passes shape 0 and circle passes 1, the numbering PresenterControl gives the stored
    // flag.
    void on_magnifyShapeSquareButton_toggled(bool checked) { shapeToggled(0, checked); }
    void on_magnifyShapeCircleButton_toggled(bool checked) { shapeToggled(1, checked); }
    // Slot names must match the object names given in the constructor.
    void on_sliderMagnifySize_valueChanged(int value) { sizeChanged(value); }
    void on_sliderZoom_valueChanged(int value) { fractionChanged(value); }

private:
    void send() override;

    MagnifyProperties* _record = nullptr;
};
