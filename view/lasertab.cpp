#include "view/lasertab.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "view/presentercontrol.h"
#include "view/presentertabform.h"
#include "view/selectcolorbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int SizeMin = 1, SizeMax = 40;
}

LaserTab::LaserTab(const UiServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _services(services)
{
    if (_services.presenterControl)
        _record = _services.presenterControl->laserProperties();
    setObjectName(QStringLiteral("LaserTab"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(20);
    auto* colorColumn = new QVBoxLayout;
    colorColumn->addWidget(PresenterTabForm::label(this, "labelColorLaser", tr("Color")), 0, Qt::AlignHCenter);
    _color = new SelectColorButton(this);
    _color->setObjectName(QStringLiteral("laserColorButton"));
    colorColumn->addWidget(_color, 0, Qt::AlignHCenter);
    layout->addLayout(colorColumn);

    auto* sizeColumn = new QVBoxLayout;
    sizeColumn->addWidget(PresenterTabForm::label(this, "labelSize3", tr("Size")));
    auto* sizeRow = new QHBoxLayout;
    _size = new QSlider(Qt::Horizontal, this);
    _size->setObjectName(QStringLiteral("sliderLaserSize"));
    _size->setRange(SizeMin, SizeMax);
    _sizeLabel = PresenterTabForm::label(this, "labelLaserSize", QStringLiteral("40 pt"));
    _sizeLabel->setMinimumWidth(40);
    sizeRow->addWidget(_size);
    sizeRow->addWidget(_sizeLabel);
    sizeColumn->addLayout(sizeRow);
    layout->addLayout(sizeColumn);
    QMetaObject::connectSlotsByName(this);
}

void LaserTab::load()
{
    if (!_record)
        return;
    _loading = true;
    if (QSettings* settings = _services.settings ? _services.settings->settings() : nullptr) {
        settings->beginGroup(SGroup::Laser);
        // A hand-edited size outside the slider's range must not reach the engine.
        _record->size = std::clamp(settings->value(SKey::Size).toInt(), SizeMin, SizeMax);
        const QVariant color = settings->value(SKey::Color);
        _record->color = color.canConvert<QColor>() ? color.value<QColor>() : QColor();
        settings->endGroup();
    }
    _size->setValue(_record->size);
    _sizeLabel->setText(QStringLiteral("%1pt").arg(_record->size));
    _color->setColor(_record->color);
    _loading = false;
}

void LaserTab::store(const QString& key, const QVariant& value)
{
    if (!_services.settings || !_services.settings->settings())
        return;
    _services.settings->settings()->setValue(SGroup::Laser + QLatin1Char('/') + key, value);
}

void LaserTab::send()
{
    if (_services.bus.engineClient && _record)
        emit _services.bus.engineClient->setLaserProperties(*_record);
}

void LaserTab::on_laserColorButton_colorChanged()
{
    if (_loading || !_record)
        return;
    _record->color = _color->color();
    store(SKey::Color, QVariant::fromValue(_record->color));
    send();
}

void LaserTab::on_sliderLaserSize_valueChanged(int value)
{
    if (_loading || !_record)
        return;
    _record->size = value;
    store(SKey::Size, value);
    _sizeLabel->setText(QStringLiteral("%1pt").arg(value));
    send();
}
