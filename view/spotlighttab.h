/*
 * Declares the spotlight tab, whose private slots are bound by object name to its colour button,
 * shape buttons and sliders, and pass their values on to the shared shape-tab handlers.
 */
#pragma once

#include "view/presentershapetab.h"

class SelectColorButton;
struct SpotLightProperties;

// The spotlight's options: shape, shade colour, hole size and shade opacity.
class SpotLightTab : public PresenterShapeTab
{
    Q_OBJECT

public:
    SpotLightTab(const UiServices& services, QWidget* parent = nullptr);

    SelectColorButton* colorButton() const { return _color; }
    // Opacity uses the base's fraction slider and label.
    QSlider* opacitySlider() const { return fractionSlider(); }
    QLabel* opacityLabel() const { return fractionLabel(); }

private slots:
    void on_spotlightColorButton_colorChanged();
    // The square button passes shape 0 and the circle button passes 1.
    void on_spotlightShapeSquareButton_toggled(bool checked) { shapeToggled(0, checked); }
    void on_spotlightShapeCircleButton_toggled(bool checked) { shapeToggled(1, checked); }
    void on_sliderSpotlightSize_valueChanged(int value) { sizeChanged(value); }
    void on_sliderSpotlightOpacity_valueChanged(int value) { fractionChanged(value); }

private:
    void send() override;
    void loadMore() override;

    // Points into the presenter control's record; it is null when no presenter control was given.
    SpotLightProperties* _record = nullptr;
    SelectColorButton* _color = nullptr;
};
