#pragma once

#include "view/presentertabform.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QSlider;
class QVBoxLayout;

// What the spotlight and magnifier tabs share: a circle or square shape, a size slider and a
// percentage slider (shade opacity, zoom) over a fraction in the record. Each change edits
// PresenterControl's record in place, is stored in the tool's group and sends the whole record.
class PresenterShapeTab : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    // Fills the controls from the record; writes and sends nothing but a changed shape.
    void load();

    QRadioButton* circleButton() const { return _circle; }
    QRadioButton* squareButton() const { return _square; }
    QSlider* sizeSlider() const { return _size; }
    QLabel* sizeLabel() const { return _sizeLabel; }

protected:
    // The record's fields the shared controls edit; all null without a presenter control.
    struct Fields {
        int* shape = nullptr;
        int* size = nullptr;
        double* fraction = nullptr;
    };

    // group: the tool's settings group; fractionKey: the key of the percentage slider.
    PresenterShapeTab(const QString& group, const QString& fractionKey, const UiServices& services, QWidget* parent);

    // The form, top to bottom: the shape row, whatever the subclass adds between, then
    // separator and slider grid. The subclass connects its slots by name afterwards.
    void addShapeRow(const char* captionName, Qt::Alignment captionAlignment, const char* circleName,
        const char* squareName);
    void addSliderGrid(const char* gridName, const PresenterTabForm::SliderRowSetup& size,
        const PresenterTabForm::SliderRowSetup& fraction);

    void setFields(const Fields& fields) { _fields = fields; }
    bool hasRecord() const { return _fields.size != nullptr; }
    bool loading() const { return _loading; }
    QVBoxLayout* formLayout() const { return _layout; }
    QSlider* fractionSlider() const { return _fraction; }
    QLabel* fractionLabel() const { return _fractionLabel; }

    // The stored "squareShape" is true for the circle (shape 1).
    void shapeToggled(int shape, bool checked);
    void sizeChanged(int value);
    void fractionChanged(int value);

    void store(const QString& key, const QVariant& value);
    // Emits the tool's whole record.
    virtual void send() = 0;
    // Fills what the subclass adds; runs inside load() under the loading flag.
    virtual void loadMore() {}

    UiServices _services;

private:
    QString _group;
    QString _fractionKey;
    Fields _fields;
    bool _loading = false;
    QVBoxLayout* _layout = nullptr;
    QButtonGroup* _shapeGroup = nullptr;
    QRadioButton* _circle = nullptr;
    QRadioButton* _square = nullptr;
    QSlider* _size = nullptr;
    QSlider* _fraction = nullptr;
    QLabel* _sizeLabel = nullptr;
    QLabel* _fractionLabel = nullptr;
};
