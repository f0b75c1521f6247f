/*
 * Wraps the spotlight, magnify, mask and laser tabs in pages of one tab widget. Only the active
 * tab is loaded. It loads when it becomes active, once at construction, and on each show the
 * program makes. The close button unchecks the anchor action.
 */
#include "ui/presenteroptionsflyout.h"

#include "view/lasertab.h"
#include "view/magnifytab.h"
#include "view/masktab.h"
#include "view/spotlighttab.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

PresenterOptionsFlyout::PresenterOptionsFlyout(const UiServices& services, QAction* anchor, QToolBar* toolbar)
    : ToolBarFlyout(anchor, toolbar)
    , WidgetHelper(this)
{
    setObjectName(QStringLiteral("PresenterOptionsFlyout"));
    setWindowTitle(QStringLiteral("PresentOptions"));
    resize(287, 182);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(0);
    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("tabs"));
    _tabs->setToolTipDuration(8);
    // The tabs are created without a parent. addPage puts each one in a page, and addTab gives the
    // page to the tab widget.
    _spotLight = new SpotLightTab(services);
    _magnify = new MagnifyTab(services);
    _mask = new MaskTab(services.maskTool);
    _laser = new LaserTab(services);
    auto addPage = [this](const char* pageName, const QString& text, QWidget* tab, const char* tabName) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(pageName));
        auto* pageLayout = new QHBoxLayout(page);
        pageLayout->setSpacing(0);
        tab->setObjectName(QLatin1String(tabName));
        pageLayout->addWidget(tab);
        _tabs->addTab(page, text);
    };
    // Pages are added in the order of the Tab values, because on_tabs_currentChanged casts the
    // page index to Tab.
    addPage("tabSpotlight", tr("  Spotlight  "), _spotLight, "spotLightTab");
    addPage("tabMagnify", tr("  Magnify  "), _magnify, "magnifyTab");
    addPage("tabMask", tr("  Mask  "), _mask, "maskTab");
    addPage("tabLaser", tr("  Laser  "), _laser, "laserTab");
    layout->addWidget(_tabs);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeFlyoutButton"));
    close->setIconSize(QSize(19, 15));
    layout->addWidget(close, 0, Qt::AlignHCenter);
    // This connects on_tabs_currentChanged and on_closeFlyoutButton_clicked through the object
    // names "tabs" and "closeFlyoutButton", so renaming either breaks the connection. The change
    // signals fired while the pages were added came before it.
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();

    _tabs->setCurrentIndex(Spotlight);
    // Loads the active tab once, since no change signal has reached the slots yet.
    updateActiveTabData();
}

void PresenterOptionsFlyout::setActiveTab(const Tab& tab)
{
    // This guard ends the round trip: setCurrentIndex fires currentChanged, which calls back here
    // with the same tab.
    if (tab == _activeTab)
        return;
    _activeTab = tab;
    _tabs->setCurrentIndex(tab);
    updateActiveTabData();
}

void PresenterOptionsFlyout::updateActiveTabData()
{
    switch (_activeTab) {
    case Spotlight: _spotLight->load(); break;
    case Magnify: _magnify->load(); break;
    case Mask: _mask->load(); break;
    case Laser: _laser->load(); break;
    }
}

void PresenterOptionsFlyout::showEvent(QShowEvent* event)
{
    ToolBarFlyout::showEvent(event);
    if (!event->spontaneous())
        updateActiveTabData();
}

void PresenterOptionsFlyout::on_tabs_currentChanged(int index)
{
    // An index of -1, meaning no current page, or any other out-of-range index is ignored.
    if (index >= Spotlight && index <= Laser)
        setActiveTab(Tab(index));
}

void PresenterOptionsFlyout::on_closeFlyoutButton_clicked()
{
    // Without an anchor action, the click does nothing.
    if (QAction* action = anchorAction())
        action->setChecked(false);
}
