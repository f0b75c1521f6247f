#include "view/spotlighttab.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "view/presentercontrol.h"
#include "view/presentertabform.h"
#include "view/selectcolorbutton.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using PresenterTabForm::label;

SpotLightTab::SpotLightTab(const UiServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _services(services)
{
    if (_services.presenterControl)
        _record = _services.presenterControl->spotLightProperties();
    setObjectName(QStringLiteral("SpotLightTab"));
    setWindowTitle(QStringLiteral("Form"));
    resize(248, 186);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(label(this, "labelShape", tr("Shape")), 0, Qt::AlignCenter);
    shapeRow->addStretch();
    _circle = new QRadioButton(this);
    _circle->setObjectName(QStringLiteral("spotlightShapeCircleButton"));
    _square = new QRadioButton(this);
    _square->setObjectName(QStringLiteral("spotlightShapeSquareButton"));
    shapeRow->addWidget(_circle);
    shapeRow->addWidget(_square);
    layout->addLayout(shapeRow);

    auto* colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 5, 0);
    colorRow->addWidget(label(this, "labelColor", tr("Color")));
    colorRow->addStretch();
    _color = new SelectColorButton(this);
    _color->setObjectName(QStringLiteral("spotlightColorButton"));
    colorRow->addWidget(_color);
    layout->addLayout(colorRow);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    layout->addLayout(grid);
    _size = PresenterTabForm::sliderRow(grid, 0, "labelSize", tr("Size"), "sliderSpotlightSize", 5, 90,
        "labelSpotlightSize", QStringLiteral("90%"), &_sizeLabel);
    _opacity = PresenterTabForm::sliderRow(grid, 1, "labelOpacity", tr("Opacity"), "sliderSpotlightOpacity", 10, 100,
        "labelSpotlightOpacity", QStringLiteral("100%"), &_opacityLabel);
    QMetaObject::connectSlotsByName(this);

    _shapeGroup = new QButtonGroup(this);
    _shapeGroup->addButton(_circle);
    _shapeGroup->addButton(_square);
}

void SpotLightTab::load()
{
    if (!_record)
        return;
    _loading = true;
    _size->setValue(_record->size);
    _sizeLabel->setText(QStringLiteral("%1%").arg(_record->size));
    _opacity->setValue(int(std::lround(_record->opacity * 100)));
    _opacityLabel->setText(QStringLiteral("%1%").arg(_record->opacity * 100, 0, 'g', 6));
    _color->setColor(_record->color);
    (_record->shape != 0 ? _circle : _square)->setChecked(true);
    _loading = false;
}

void SpotLightTab::store(const QString& key, const QVariant& value)
{
    if (!_services.settings || !_services.settings->settings())
        return;
    _services.settings->settings()->setValue(SGroup::Spotlight + QLatin1Char('/') + key, value);
}

void SpotLightTab::send()
{
    if (_services.bus.engineClient && _record)
        emit _services.bus.engineClient->setSpotLightProperties(*_record);
}

void SpotLightTab::on_spotlightColorButton_colorChanged()
{
    if (_loading || !_record)
        return;
    _record->color = _color->color();
    store(SKey::Color, QVariant::fromValue(_record->color));
    send();
}

// The stored "squareShape" is true for the circle.
void SpotLightTab::on_spotlightShapeSquareButton_toggled(bool checked)
{
    if (!checked || !_record)
        return;
    _record->shape = 0;
    store(SKey::SquareShape, false);
    send();
}

void SpotLightTab::on_spotlightShapeCircleButton_toggled(bool checked)
{
    if (!checked || !_record)
        return;
    _record->shape = 1;
    store(SKey::SquareShape, true);
    send();
}

void SpotLightTab::on_sliderSpotlightSize_valueChanged(int value)
{
    if (_loading || !_record)
        return;
    _record->size = value;
    store(SKey::Size, value);
    _sizeLabel->setText(QStringLiteral("%1%").arg(value));
    send();
}

void SpotLightTab::on_sliderSpotlightOpacity_valueChanged(int value)
{
    if (_loading || !_record)
        return;
    _record->opacity = value / 100.0;
    store(SKey::Opacity, value);
    _opacityLabel->setText(QStringLiteral("%1%").arg(value));
    send();
}
