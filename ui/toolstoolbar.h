#pragma once

#include "view/presentercontrol.h"
#include "view/smarttoolbar.h"

#include <QPointer>

class ExpandWidget;
class ToolBarState;

// Base of the floating tool toolbars (annotation, presenter). The toolbar is shown while its
// display action is checked, it is not collapsed, no spotlight or magnifier runs and the main
// window is shown and not minimised; while collapsed its ExpandWidget stands in for it in the
// main window. A double click on the free surface collapses it, the expander brings it back.
// It follows the main window to another screen and never stays off every screen. A derived
// toolbar builds its actions, sets its window title and calls postSetupUi().
class ToolsToolbar : public SmartToolBar
{
    Q_OBJECT

public:
    // parent must be the main window.
    ToolsToolbar(QAction* displayAction, ExpandWidget* expander, QWidget* parent);
    ~ToolsToolbar() override;

    QAction* displayAction() const { return _displayAction; }
    ExpandWidget* expander() const { return _expander; }
    ToolBarState* toolBarState() const { return _state; }
    bool isCollapsed() const { return _collapsed; }
    bool isHiddenForPresenterTool() const { return _hiddenForPresenterTool; }

    // Spotlight and magnifier hide the floating toolbar while they run.
    void setPresenterControl(PresenterControl* control);

    void setCollapsed(bool value);
    void updateTitle();
    void patchFlags4Floating();
    // The toolbar's top-left corner on screen number screen, at the same relative place as
    // on its current screen and inside the virtual desktop.
    QPoint getNewPosToolBar(int screen) const;
    // The same from plain rectangles: the toolbar's position and size, the screen it is on,
    // the target screen and the whole virtual desktop (whose origin need not be zero).
    static QPoint relocatedPosition(const QPoint& position, const QSize& size, const QRect& fromScreen,
        const QRect& toScreen, const QRect& desktop);
    // A position that keeps a toolbar of this size inside area.
    static QPoint clampedInto(const QPoint& position, const QSize& size, const QRect& area);

    Q_INVOKABLE virtual void hideToolButton(QObject* button);
    virtual void postSetupUi();
    virtual void collapse();
    virtual void visibilityToggled(bool on);

signals:
    void collapseClicked();

public slots:
    void syncUi();
    void expand();

protected:
    // A new action of this toolbar, added to it; name is the object name its slots are
    // connected by.
    QAction* addToolAction(const char* name, const QString& text, const QString& toolTip, const QIcon& icon,
        bool checkable, bool visible);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void parentWindowStateChnaged(QWindowStateChangeEvent* e) override;

private slots:
    void on_windowTitleChanged(const QString& title);
    void on_collapseClicked();
    void on_presenterToolChange(PresenterControl::PresenterTool& tool);
    void on_topLevelChanged(bool value);

private:
    // Brings the toolbar back onto the main window's screen when it lies off every screen, and
    // with followWindow also when it is on another screen than the window.
    void keepOnMainWindowScreen(bool followWindow);

    bool _collapsed = false;
    bool _hiddenForPresenterTool = false;
    QAction* _displayAction;
    ExpandWidget* _expander;
    ToolBarState* _state;
    QPointer<PresenterControl> _presenterControl;
};
