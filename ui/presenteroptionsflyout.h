#pragma once

#include "view/toolbarflyout.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

class LaserTab;
class MagnifyTab;
class MaskTab;
class QTabWidget;
class SpotLightTab;

// All four presenter option tabs, anchored on the presenter toolbar's hidden Options action.
// The toolbar brings the tab of the tool it switches on forward, which loads it.
class PresenterOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    enum Tab : int { Spotlight = 0, Magnify = 1, Mask = 2, Laser = 3 };

    PresenterOptionsFlyout(const UiServices& services, QAction* anchor, QToolBar* toolbar);

    Tab activeTab() const { return _activeTab; }
    void setActiveTab(const Tab& tab);
    void updateActiveTabData();

    QTabWidget* tabs() const { return _tabs; }
    SpotLightTab* spotLightTab() const { return _spotLight; }
    MagnifyTab* magnifyTab() const { return _magnify; }
    MaskTab* maskTab() const { return _mask; }
    LaserTab* laserTab() const { return _laser; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_tabs_currentChanged(int index);
    void on_closeFlyoutButton_clicked();

private:
    QTabWidget* _tabs = nullptr;
    SpotLightTab* _spotLight = nullptr;
    MagnifyTab* _magnify = nullptr;
    MaskTab* _mask = nullptr;
    LaserTab* _laser = nullptr;
    Tab _activeTab = Spotlight;
};
