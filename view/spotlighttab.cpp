/*
 * Builds the spotlight options tab and sends edited spotlight properties to the engine. The tab
 * edits the presenter control's spotlight record in place: shape, size and opacity go through the
 * shared shape-tab handlers, and the colour goes through this file's own slot. Widgets are bound
 * to slots by object name, so each name set here must match a slot declared in the header. Every
 * change ends in send, which emits the whole record to the engine client.
 */
#include "view/spotlighttab.h"

#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "view/presentercontrol.h"
#include "view/selectcolorbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SpotLightTab::SpotLightTab(const UiServices& services, QWidget* parent)
    : PresenterShapeTab(SGroup::Spotlight, SKey::Opacity, services, parent)
{
    // Without a presenter control, _record stays null and no fields are handed to the base, so
    // send and the colour slot do nothing.
    if (services.presenterControl) {
        _record = services.presenterControl->spotLightProperties();
        setFields({&_record->shape, &_record->size, &_record->opacity});
    }
    setObjectName(QStringLiteral("SpotLightTab"));
    resize(248, 186);
    formLayout()->setObjectName(QStringLiteral("verticalLayout"));
    // The two object names must match the shape slots in the header for connectSlotsByName to bind
    // them.
    addShapeRow("labelShape", Qt::AlignCenter, "spotlightShapeCircleButton", "spotlightShapeSquareButton");

    auto* colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 5, 0);
    colorRow->addWidget(PresenterTabForm::label(this, "labelColor", tr("Color")));
    colorRow->addStretch();
    _color = new SelectColorButton(this);
    _color->setObjectName(QStringLiteral("spotlightColorButton"));
    colorRow->addWidget(_color);
    formLayout()->addLayout(colorRow);

    // Size runs from 5 to 90 and opacity from 10 to 100; the value labels start at each range's
    // maximum.
    addSliderGrid("gridLayout_2",
        {"labelSize", tr("Size"), "sliderSpotlightSize", 5, 90, "labelSpotlightSize", QStringLiteral("90%")},
        {"labelOpacity", tr("Opacity"), "sliderSpotlightOpacity", 10, 100, "labelSpotlightOpacity",
            QStringLiteral("100%")});
    // Connects every on_<objectName>_<signal> slot to the child with that object name, so it must
    // run after all the children above exist and are named.
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();
}

void SpotLightTab::loadMore()
{
    // Called by the base when it loads; only the colour needs handling here, since the other
    // fields were handed to the base.
    _color->setColor(_record->color);
}

void SpotLightTab::send()
{
    // Both an engine client and a record are needed; the full record is sent each time, not just
    // the changed field.
    if (_services.bus.engineClient && _record)
        emit _services.bus.engineClient->setSpotLightProperties(*_record);
}

void SpotLightTab::on_spotlightColorButton_colorChanged()
{
    // While loading, setColor would fire this slot; returning early stops the loaded colour from
    // being stored and sent back.
    if (loading() || !_record)
        return;
    _record->color = _color->color();
    // Stored under the tab's settings group as a QVariant holding the QColor.
    store(SKey::Color, QVariant::fromValue(_record->color));
    send();
}
