#pragma once

#include "view/laseroptions.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QWidget>

class QLabel;
class QSlider;
class SelectColorButton;

// The laser pointer's options in the presenter flyouts: dot colour and size. Each change
// edits PresenterControl's record in place, is stored and sends the whole record.
class LaserTab : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    LaserTab(const UiServices& services, QWidget* parent = nullptr);

    // Reads the "laser" settings into the record, then fills the controls; sends nothing.
    void load();

    SelectColorButton* colorButton() const { return _color; }
    QSlider* sizeSlider() const { return _size; }
    QLabel* sizeLabel() const { return _sizeLabel; }

private slots:
    void on_laserColorButton_colorChanged();
    void on_sliderLaserSize_valueChanged(int value);

private:
    LaserOptions _options;
    bool _loading = false;
    SelectColorButton* _color = nullptr;
    QSlider* _size = nullptr;
    QLabel* _sizeLabel = nullptr;
};
