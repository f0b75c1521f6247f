#include "view/magnifytab.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "view/presentercontrol.h"
#include "view/presentertabform.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

MagnifyTab::MagnifyTab(const UiServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _services(services)
{
    if (_services.presenterControl)
        _record = _services.presenterControl->magnifyProperties();
    setObjectName(QStringLiteral("MagnifyTab"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);

    auto* layout = new QVBoxLayout(this);
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(PresenterTabForm::label(this, "labelShapeMagnify", tr("Shape")));
    shapeRow->addStretch();
    _circle = new QRadioButton(this);
    _circle->setObjectName(QStringLiteral("magnifyShapeCircleButton"));
    _square = new QRadioButton(this);
    _square->setObjectName(QStringLiteral("magnifyShapeSquareButton"));
    shapeRow->addWidget(_circle);
    shapeRow->addWidget(_square);
    layout->addLayout(shapeRow);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    layout->addLayout(grid);
    _size = PresenterTabForm::sliderRow(grid, 0, "labelSize", tr("Size"), "sliderMagnifySize", 15, 50,
        "labelMagnifySize", QStringLiteral("50%"), &_sizeLabel);
    _zoom = PresenterTabForm::sliderRow(grid, 1, "labelZoom", tr("Zoom"), "sliderZoom", 100, 500,
        "labelMagnifyZoom", QStringLiteral("500%"), &_zoomLabel);
    QMetaObject::connectSlotsByName(this);

    _shapeGroup = new QButtonGroup(this);
    _shapeGroup->addButton(_circle);
    _shapeGroup->addButton(_square);
}

void MagnifyTab::load()
{
    if (!_record)
        return;
    _loading = true;
    _size->setValue(_record->size);
    _sizeLabel->setText(QStringLiteral("%1%").arg(_record->size));
    _zoom->setValue(int(std::lround(_record->zoom * 100)));
    _zoomLabel->setText(QStringLiteral("%1%").arg(_record->zoom * 100, 0, 'g', 6));
    (_record->shape != 0 ? _circle : _square)->setChecked(true);
    _loading = false;
}

void MagnifyTab::store(const QString& key, const QVariant& value)
{
    if (!_services.settings || !_services.settings->settings())
        return;
    _services.settings->settings()->setValue(SGroup::Magnify + QLatin1Char('/') + key, value);
}

void MagnifyTab::send()
{
    if (_services.bus.engineClient && _record)
        emit _services.bus.engineClient->setMagnifyProperties(*_record);
}

// The stored "squareShape" is true for the circle.
void MagnifyTab::on_magnifyShapeSquareButton_toggled(bool checked)
{
    if (!checked || !_record)
        return;
    _record->shape = 0;
    store(SKey::SquareShape, false);
    send();
}

void MagnifyTab::on_magnifyShapeCircleButton_toggled(bool checked)
{
    if (!checked || !_record)
        return;
    _record->shape = 1;
    store(SKey::SquareShape, true);
    send();
}

void MagnifyTab::on_sliderMagnifySize_valueChanged(int value)
{
    if (_loading || !_record)
        return;
    _record->size = value;
    store(SKey::Size, value);
    _sizeLabel->setText(QStringLiteral("%1%").arg(value));
    send();
}

void MagnifyTab::on_sliderZoom_valueChanged(int value)
{
    if (_loading || !_record)
        return;
    _record->zoom = value / 100.0;
    store(SKey::Zoom, value);
    _zoomLabel->setText(QStringLiteral("%1%").arg(value));
    send();
}
