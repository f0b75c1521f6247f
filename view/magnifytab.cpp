/*
 * Sets up the magnifier's option tab on the shared shape-and-sliders base and sends
 * PresenterControl's magnify record to the engine.
 */
#include "view/magnifytab.h"

#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "view/presentercontrol.h"

MagnifyTab::MagnifyTab(const UiServices& services, QWidget* parent)
    : PresenterShapeTab(SGroup::Magnify, SKey::Zoom, services, parent)
{
    if (services.presenterControl) {
        _record = services.presenterControl->magnifyProperties();
        // The base edits these record fields in place; without a PresenterControl, _record stays
        // null and send does nothing.
        setFields({&_record->shape, &_record->size, &_record->zoom});
    }
    setObjectName(QStringLiteral("MagnifyTab"));
    resize(400, 300);
    addShapeRow("labelShapeMagnify", Qt::Alignment(), "magnifyShapeCircleButton", "magnifyShapeSquareButton");
    // Zoom is a percent: PresenterControl reads a stored 250 as 2.5.
    addSliderGrid("gridLayout",
        {"labelSize", tr("Size"), "sliderMagnifySize", 15, 50, "labelMagnifySize", QStringLiteral("50%")},
        {"labelZoom", tr("Zoom"), "sliderZoom", 100, 500, "labelMagnifyZoom", QStringLiteral("500%")});
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();
}

void MagnifyTab::send()
{
    if (_services.bus.engineClient && _record)
        emit _services.bus.engineClient->setMagnifyProperties(*_record);
}
