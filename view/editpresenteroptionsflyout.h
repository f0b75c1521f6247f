#pragma once

#include "view/presentercontrol.h"
#include "view/toolbarflyout.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

class LaserTab;
class MagnifyTab;
class QPushButton;
class QStackedWidget;
class SpotLightTab;

// The options beside the presenter edit toolbar's Options button: the page of the tool the
// toolbar was shown for (spotlight, magnifier or laser).
class EditPresenterOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    EditPresenterOptionsFlyout(const UiServices& services, QAction* anchor, QToolBar* toolbar);

    // Brings the tool's page forward and loads it; other tools change nothing.
    void setConfig(const PresenterControl::PresenterTool& tool);

    QStackedWidget* stackedWidget() const { return _stack; }
    SpotLightTab* spotLightTab() const { return _spotLight; }
    MagnifyTab* magnifyTab() const { return _magnify; }
    LaserTab* laserTab() const { return _laser; }

private slots:
    void on_closeFlyoutButton_clicked();

private:
    QStackedWidget* _stack = nullptr;
    SpotLightTab* _spotLight = nullptr;
    MagnifyTab* _magnify = nullptr;
    LaserTab* _laser = nullptr;
    QPushButton* _closeButton = nullptr;
};
