/*
 * Builds the laser flyout's colour button and size slider and routes their changes through
 * LaserOptions, which edits PresenterControl's record, stores the value and sends the record. load
 * fills the controls from the settings, and _loading keeps that fill from being stored or sent
 * back.
 */
#include "view/lasertab.h"

#include "core/appsettings.h"
#include "view/presentercontrol.h"
#include "view/presentertabform.h"
#include "view/selectcolorbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

// Without a PresenterControl the options get no record, so load does nothing and the setters are
// ignored.
LaserTab::LaserTab(const UiServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _options(services.presenterControl ? services.presenterControl->laserProperties() : nullptr,
          services.settings ? services.settings->settings() : nullptr, services.bus.engineClient)
{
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
    // Uses LaserOptions' bounds, 1 to 40.
    _size->setRange(LaserOptions::SizeMinimum, LaserOptions::SizeMaximum);
    _sizeLabel = PresenterTabForm::label(this, "labelLaserSize", QStringLiteral("40 pt"));
    _sizeLabel->setMinimumWidth(40);
    sizeRow->addWidget(_size);
    sizeRow->addWidget(_sizeLabel);
    sizeColumn->addLayout(sizeRow);
    layout->addLayout(sizeColumn);
    // Wires the on_<objectName>_<signal> slots by the object names set above; renaming a control
    // cuts it off from its slot.
    QMetaObject::connectSlotsByName(this);
}

void LaserTab::load()
{
    const LaserProperties* record = _options.record();
    if (!record)
        return;
    // While this is set, the change signals that the slider and button raise for the values below
    // are not stored or sent.
    _loading = true;
    _options.load();
    _size->setValue(record->size);
    _sizeLabel->setText(QStringLiteral("%1pt").arg(record->size));
    _color->setColor(record->color);
    _loading = false;
}

void LaserTab::on_laserColorButton_colorChanged()
{
    if (!_loading)
        _options.setColor(_color->color());
}

void LaserTab::on_sliderLaserSize_valueChanged(int value)
{
    if (_loading)
        return;
    // The label follows the slider only here and in load; for example, 12 shows "12pt".
    _sizeLabel->setText(QStringLiteral("%1pt").arg(value));
    _options.setSize(value);
}
