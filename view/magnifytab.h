#pragma once

#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QSlider;
struct MagnifyProperties;

// The magnifier's options: lens shape, size and zoom. Each change edits PresenterControl's
// record in place, is stored and sends the whole record.
class MagnifyTab : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    MagnifyTab(const UiServices& services, QWidget* parent = nullptr);

    // Fills the controls from the record; writes and sends nothing but a changed shape.
    void load();

    QRadioButton* circleButton() const { return _circle; }
    QRadioButton* squareButton() const { return _square; }
    QSlider* sizeSlider() const { return _size; }
    QSlider* zoomSlider() const { return _zoom; }
    QLabel* sizeLabel() const { return _sizeLabel; }
    QLabel* zoomLabel() const { return _zoomLabel; }

private slots:
    void on_magnifyShapeSquareButton_toggled(bool checked);
    void on_magnifyShapeCircleButton_toggled(bool checked);
    void on_sliderMagnifySize_valueChanged(int value);
    void on_sliderZoom_valueChanged(int value);

private:
    void store(const QString& key, const QVariant& value);
    void send();

    UiServices _services;
    MagnifyProperties* _record = nullptr;
    bool _loading = false;
    QButtonGroup* _shapeGroup = nullptr;
    QRadioButton* _circle = nullptr;
    QRadioButton* _square = nullptr;
    QSlider* _size = nullptr;
    QSlider* _zoom = nullptr;
    QLabel* _sizeLabel = nullptr;
    QLabel* _zoomLabel = nullptr;
};
