/*
 * Builds and drives the shared shape form. The subclass calls addShapeRow, adds its own rows, then
 * calls addSliderGrid and installs the record pointers with setFields. load copies the record into
 * the controls under the loading flag. The slots write a user's change back through those
 * pointers, store it under the tool's settings group and call send.
 */
#include "view/presentershapetab.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

PresenterShapeTab::PresenterShapeTab(
    const QString& group, const QString& fractionKey, const UiServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _services(services)
    , _group(group)
    , _fractionKey(fractionKey)
{
    setWindowTitle(QStringLiteral("Form"));
    // Every later row is appended to this layout, so the order of the add calls sets the order on
    // screen.
    _layout = new QVBoxLayout(this);
}

void PresenterShapeTab::addShapeRow(
    const char* captionName, Qt::Alignment captionAlignment, const char* circleName, const char* squareName)
{
    auto* row = new QHBoxLayout;
    row->addWidget(PresenterTabForm::label(this, captionName, tr("Shape")), 0, captionAlignment);
    row->addStretch();
    _circle = new QRadioButton(this);
    _circle->setObjectName(QLatin1String(circleName));
    _square = new QRadioButton(this);
    _square->setObjectName(QLatin1String(squareName));
    row->addWidget(_circle);
    row->addWidget(_square);
    _layout->addLayout(row);
    // The group makes the two buttons exclusive, so checking one unchecks the other.
    _shapeGroup = new QButtonGroup(this);
    _shapeGroup->addButton(_circle);
    _shapeGroup->addButton(_square);
}

void PresenterShapeTab::addSliderGrid(
    const char* gridName, const PresenterTabForm::SliderRowSetup& size, const PresenterTabForm::SliderRowSetup& fraction)
{
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    _layout->addWidget(separator);
    auto* grid = new QGridLayout;
    grid->setObjectName(QLatin1String(gridName));
    // The grid joins the form before its rows are built, so sliderRow finds the tab as the parent
    // for its widgets.
    _layout->addLayout(grid);
    _size = PresenterTabForm::sliderRow(grid, 0, size, &_sizeLabel);
    _fraction = PresenterTabForm::sliderRow(grid, 1, fraction, &_fractionLabel);
}

void PresenterShapeTab::load()
{
    // Without a record there is nothing to show, and the controls keep their current values.
    if (!hasRecord())
        return;
    // The flag makes sizeChanged and fractionChanged return early when setValue fires them, so a
    // fill neither stores nor sends.
    _loading = true;
    _size->setValue(*_fields.size);
    _sizeLabel->setText(QStringLiteral("%1%").arg(*_fields.size));
    // The fraction is shown in percent: 0.375 sets the slider to 38 (lround) but the label to
    // 37.5%.
    _fraction->setValue(int(std::lround(*_fields.fraction * 100)));
    _fractionLabel->setText(QStringLiteral("%1%").arg(*_fields.fraction * 100, 0, 'g', 6));
    loadMore();
    (*_fields.shape != 0 ? _circle : _square)->setChecked(true);
    _loading = false;
}

void PresenterShapeTab::store(const QString& key, const QVariant& value)
{
    // Writes to group/key only when both the settings service and its QSettings exist; otherwise
    // the change lives in the record alone.
    if (_services.settings && _services.settings->settings())
        _services.settings->settings()->setValue(_group + QLatin1Char('/') + key, value);
}

// No loading guard: a load that checks the other shape stores and sends that shape once.
void PresenterShapeTab::shapeToggled(int shape, bool checked)
{
    if (!checked || !hasRecord())
        return;
    *_fields.shape = shape;
    store(SKey::SquareShape, shape != 0);
    send();
}

void PresenterShapeTab::sizeChanged(int value)
{
    if (_loading || !hasRecord())
        return;
    *_fields.size = value;
    store(SKey::Size, value);
    _sizeLabel->setText(QStringLiteral("%1%").arg(value));
    send();
}

void PresenterShapeTab::fractionChanged(int value)
{
    if (_loading || !hasRecord())
        return;
    *_fields.fraction = value / 100.0;
    // The slider's percent becomes the record's fraction but is stored as the integer: 45 puts
    // 0.45 in the record and 45 in settings.
    store(_fractionKey, value);
    _fractionLabel->setText(QStringLiteral("%1%").arg(value));
    send();
}
