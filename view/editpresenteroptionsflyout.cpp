/*
 * Builds the presenter options flyout as a frame holding a stack of three pages, spotlight,
 * magnifier and laser in that order, with a hidden close button beneath. setConfig turns the tool
 * into a page index and has that page's tab load its settings; the close button unchecks the
 * anchor action.
 */
#include "view/editpresenteroptionsflyout.h"

#include "view/lasertab.h"
#include "view/magnifytab.h"
#include "view/spotlighttab.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

EditPresenterOptionsFlyout::EditPresenterOptionsFlyout(const UiServices& services, QAction* anchor, QToolBar* toolbar)
    : ToolBarFlyout(anchor, toolbar)
    , WidgetHelper(this)
{
    setObjectName(QStringLiteral("EditPresenterOptionsFlyout"));
    resize(270, 154);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("mainFrame"));
    frame->setMinimumWidth(270);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 6, 0, 0);
    _stack = new QStackedWidget(frame);
    _stack->setObjectName(QStringLiteral("stackedWidget"));
    // Each page wraps one tab in a margin-free layout; the order of the calls below fixes the
    // indices 0, 1 and 2 that setConfig relies on.
    auto addPage = [this](const char* pageName, QWidget* tab, const char* tabName) {
        auto* page = new QWidget(_stack);
        page->setObjectName(QLatin1String(pageName));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        tab->setParent(page);
        tab->setObjectName(QLatin1String(tabName));
        layout->addWidget(tab);
        _stack->addWidget(page);
    };
    // The tabs start without a parent; addPage reparents each into its page, which the stack then
    // holds.
    _spotLight = new SpotLightTab(services);
    _magnify = new MagnifyTab(services);
    _laser = new LaserTab(services);
    addPage("spotLightTab", _spotLight, "spotLight");
    addPage("magnifyTab", _magnify, "magnify");
    addPage("laserTab", _laser, "laser");
    inner->addWidget(_stack);
    outer->addWidget(frame);

    auto* closeRow = new QHBoxLayout;
    closeRow->setObjectName(QStringLiteral("horizontalLayout"));
    _closeButton = new QPushButton(this);
    _closeButton->setObjectName(QStringLiteral("closeFlyoutButton"));
    _closeButton->setIconSize(QSize(19, 15));
    closeRow->addStretch();
    closeRow->addWidget(_closeButton);
    closeRow->addStretch();
    outer->addLayout(closeRow);
    // Connects on_closeFlyoutButton_clicked by the button's object name, so that name must be set
    // before this call.
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();

    // The spotlight page shows until the first setConfig.
    _stack->setCurrentIndex(0);
    adjustSize();
    // The user closes the flyout with the Options button again.
    _closeButton->hide();
}

void EditPresenterOptionsFlyout::setConfig(const PresenterControl::PresenterTool& tool)
{
    switch (int(tool)) {
    case PresenterControl::PresenterTool::SpotLight:
        _stack->setCurrentIndex(0);
        _spotLight->load();
        break;
    case PresenterControl::PresenterTool::Magnify:
        _stack->setCurrentIndex(1);
        _magnify->load();
        break;
    case PresenterControl::PresenterTool::Laser:
        _stack->setCurrentIndex(2);
        _laser->load();
        break;
    default:
        break;
    }
}

void EditPresenterOptionsFlyout::on_closeFlyoutButton_clicked()
{
    // Without an anchor action the click does nothing.
    if (QAction* action = anchorAction())
        action->setChecked(false);
}
