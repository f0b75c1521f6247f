#pragma once

#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QSlider;
class SelectColorButton;
struct SpotLightProperties;

// The spotlight's options: shape, shade colour, hole size and shade opacity. Each change
// edits PresenterControl's record in place, is stored and sends the whole record.
class SpotLightTab : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    SpotLightTab(const UiServices& services, QWidget* parent = nullptr);

    // Fills the controls from the record; writes and sends nothing but a changed shape.
    void load();

    QRadioButton* circleButton() const { return _circle; }
    QRadioButton* squareButton() const { return _square; }
    SelectColorButton* colorButton() const { return _color; }
    QSlider* sizeSlider() const { return _size; }
    QSlider* opacitySlider() const { return _opacity; }
    QLabel* sizeLabel() const { return _sizeLabel; }
    QLabel* opacityLabel() const { return _opacityLabel; }

private slots:
    void on_spotlightColorButton_colorChanged();
    void on_spotlightShapeSquareButton_toggled(bool checked);
    void on_spotlightShapeCircleButton_toggled(bool checked);
    void on_sliderSpotlightSize_valueChanged(int value);
    void on_sliderSpotlightOpacity_valueChanged(int value);

private:
    void store(const QString& key, const QVariant& value);
    void send();

    UiServices _services;
    SpotLightProperties* _record = nullptr;
    bool _loading = false;
    QButtonGroup* _shapeGroup = nullptr;
    QRadioButton* _circle = nullptr;
    QRadioButton* _square = nullptr;
    SelectColorButton* _color = nullptr;
    QSlider* _size = nullptr;
    QSlider* _opacity = nullptr;
    QLabel* _sizeLabel = nullptr;
    QLabel* _opacityLabel = nullptr;
};
