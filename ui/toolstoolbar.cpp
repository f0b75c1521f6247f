/*
 * A tool toolbar docked in the main window's top area or floating as its own window. syncUi()
 * works out its visibility from the display action, the collapsed flag, the presenter-tool flag
 * and whether the main window is shown, and shows the expander instead while collapsed. An event
 * filter on the toolbar and on the main window runs only while it floats: moves and state changes
 * of the window, or the toolbar being shown, pull it to the window's screen at the same relative
 * place, and a move of its own only pulls it back when it lies off every screen. The ToolBarState
 * is owned here.
 */
#include "ui/toolstoolbar.h"

#include "ui/expandwidget.h"
#include "ui/toolbarstate.h"
#include "ui/uilog.h"
#include "view/widgethelper.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaEnum>
#include <QScreen>

namespace {

// The screen showing most of rect; null when rect lies off every screen.
QScreen* screenShowing(const QRect& rect)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(rect))
            return screen;
    }
    return nullptr;
}

QRect virtualDesktop()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the desktop is an empty rect.
    return primary ? primary->virtualGeometry() : QRect();
}

}  // namespace

ToolsToolbar::ToolsToolbar(QAction* displayAction, ExpandWidget* expander, QWidget* parent)
    : SmartToolBar(parent)
    , _displayAction(displayAction)
    , _expander(expander)
    , _state(nullptr)
{
    // Added to the window only when the parent really is a QMainWindow.
    setAllowedAreas(Qt::TopToolBarArea);
    if (auto* window = qobject_cast<QMainWindow*>(parent))
        window->addToolBar(Qt::TopToolBarArea, this);
    patchFlags4Floating();
    setMovable(true);
    setFloatable(true);

    connect(this, &QWidget::windowTitleChanged, this, &ToolsToolbar::on_windowTitleChanged);
    connect(_displayAction, &QAction::toggled, this, &ToolsToolbar::visibilityToggled);
    connect(_expander, &ExpandWidget::expandClicked, this, &ToolsToolbar::expand);
    connect(this, &QToolBar::topLevelChanged, this, &ToolsToolbar::on_topLevelChanged);

    // Owned by this toolbar and deleted in the destructor.
    _state = new ToolBarState(this);
    // Watching the parent is what lets the toolbar follow the main window's moves and state
    // changes.
    if (parent)
        parent->installEventFilter(this);
    installEventFilter(this);
    // Sets the first visibility from the display action before any toggle arrives.
    syncUi();
}

ToolsToolbar::~ToolsToolbar()
{
    delete _state;
}

void ToolsToolbar::setPresenterControl(PresenterControl* control)
{
    // The same control again does nothing; an old one is fully disconnected so its tool changes
    // stop reaching this toolbar.
    if (control == _presenterControl)
        return;
    if (_presenterControl)
        disconnect(_presenterControl, nullptr, this, nullptr);
    _presenterControl = control;
    if (control) {
        connect(control, &PresenterControl::presenterToolChanged, this, &ToolsToolbar::on_presenterToolChange);
        // Applying the current tool at once matches the state without waiting for a change.
        PresenterControl::PresenterTool tool = control->presenterTool();
        on_presenterToolChange(tool);
    }
}

void ToolsToolbar::patchFlags4Floating()
{
    WidgetHelper::setupFloatingWindow(this);
}

QAction* ToolsToolbar::addToolAction(const char* name, const QString& text, const QString& toolTip, const QIcon& icon,
    bool checkable, bool visible)
{
    auto* action = new QAction(icon, text, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(toolTip);
    action->setCheckable(checkable);
    action->setVisible(visible);
    addAction(action);
    return action;
}

void ToolsToolbar::hideToolButton(QObject* button)
{
    Q_UNUSED(button)
}

void ToolsToolbar::postSetupUi()
{
    adjustSize();
}

void ToolsToolbar::collapse()
{
    _collapsed = true;
    syncUi();
}

void ToolsToolbar::visibilityToggled(bool on)
{
    // When this came from the action's own toggled signal the value is already set, so setChecked
    // emits nothing more and there is no loop.
    _displayAction->setChecked(on);
    syncUi();
}

void ToolsToolbar::syncUi()
{
    QWidget* window = parentWidget();
    // A maximised or full-screen window keeps that flag while it is minimised.
    const bool windowShown = window && window->isVisible() && !window->isMinimized();
    // For example, with the action checked and not collapsed, a minimised window still hides the
    // toolbar.
    setVisible(_displayAction->isChecked() && !_collapsed && !_hiddenForPresenterTool && windowShown);
    // The expander ignores the window's state: it shows whenever the action is checked and the
    // toolbar collapsed.
    _expander->setVisible(_displayAction->isChecked() && _collapsed);
    // The panel holding the expander is refitted after it showed or hid.
    if (QWidget* panel = _expander->parentWidget())
        panel->adjustSize();
}

void ToolsToolbar::expand()
{
    _collapsed = false;
    syncUi();
}

void ToolsToolbar::setCollapsed(bool value)
{
    // Goes through collapse(), which a derived toolbar may override, rather than setting the flag.
    if (value == _collapsed)
        return;
    if (value)
        collapse();
    else
        expand();
}

void ToolsToolbar::updateTitle()
{
    _expander->setTitle(windowTitle());
}

void ToolsToolbar::on_windowTitleChanged(const QString&)
{
    updateTitle();
}

void ToolsToolbar::on_collapseClicked()
{
    // The signal is sent even when the toolbar was already collapsed.
    if (!_collapsed)
        collapse();
    emit collapseClicked();
}

void ToolsToolbar::on_presenterToolChange(PresenterControl::PresenterTool& tool)
{
    // Only a floating toolbar hides for spotlight or magnifier; a docked one stays.
    _hiddenForPresenterTool = isFloating()
        && (tool == PresenterControl::PresenterTool::SpotLight || tool == PresenterControl::PresenterTool::Magnify);
    syncUi();
}

void ToolsToolbar::on_topLevelChanged(bool value)
{
    // Translucent only while floating, on its own window.
    setAttribute(Qt::WA_TranslucentBackground, value);
}

void ToolsToolbar::parentWindowStateChnaged(QWindowStateChangeEvent*)
{
    syncUi();
}

void ToolsToolbar::mouseDoubleClickEvent(QMouseEvent*)
{
    // A double click flips between collapsed and expanded.
    if (_collapsed)
        expand();
    else
        collapse();
}

bool ToolsToolbar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowStateChange) {
        qCDebug(lcUi).noquote() << "event->type()"
                                << QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    }
    // While docked nothing is moved; every event is passed on in all cases.
    if (!isFloating())
        return false;
    // The window's own moves and state changes, and the toolbar's show, follow the window's
    // screen; a move of the toolbar while visible only rescues it from lying off every screen.
    if (watched == parentWidget() && (type == QEvent::Move || type == QEvent::WindowStateChange))
        keepOnMainWindowScreen(true);
    else if (watched == this && type == QEvent::Show)
        keepOnMainWindowScreen(true);
    else if (watched == this && type == QEvent::Move && isVisible())
        keepOnMainWindowScreen(false);
    return false;
}

void ToolsToolbar::keepOnMainWindowScreen(bool followWindow)
{
    QWidget* window = parentWidget();
    // No parent or no screen for it: the toolbar stays put.
    QScreen* target = window ? window->screen() : nullptr;
    if (!target)
        return;
    QScreen* current = screenShowing(QRect(pos(), size()));
    if (!current) {
        // Off every screen (a monitor unplugged since the place was saved): bring it back.
        move(clampedInto(pos(), size(), target->availableGeometry()));
    } else if (followWindow && current != target) {
        // The target is passed as its index in QGuiApplication::screens().
        move(getNewPosToolBar(QGuiApplication::screens().indexOf(target)));
    }
}

QPoint ToolsToolbar::getNewPosToolBar(int screen) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* from = screenShowing(QRect(pos(), size()));
    // Lying off every screen, it counts as on the widget's own screen.
    if (!from)
        from = this->screen();
    // A bad index, or no screen at all, leaves the position unchanged.
    if (screen < 0 || screen >= screens.size() || !from)
        return pos();
    return relocatedPosition(pos(), size(), from->geometry(), screens.at(screen)->geometry(), virtualDesktop());
}

QPoint ToolsToolbar::relocatedPosition(const QPoint& position, const QSize& size, const QRect& fromScreen,
    const QRect& toScreen, const QRect& desktop)
{
    // An empty source screen gives no proportion, so the position is only clamped into the
    // desktop.
    if (fromScreen.isEmpty())
        return clampedInto(position, size, desktop);
    // E.g. from (0,0,1920,1080) at (960,540) to (1920,0,2560,1440): fx = fy = 0.5, so x = 1920 +
    // 1280 = 3200 and y = 720.
    const double fx = double(position.x() - fromScreen.x()) / fromScreen.width();
    const double fy = double(position.y() - fromScreen.y()) / fromScreen.height();
    double x = toScreen.x() + toScreen.width() * fx;
    double y = toScreen.y() + toScreen.height() * fy;
    // Kept inside the desktop: with a desktop (0,0,4480,1440) and a 400×50 toolbar, x lies in
    // 0..4080 and y in 0..1390, so (3200,720) stands.
    x = qMin(qMax(x, double(desktop.left())), double(desktop.left() + desktop.width() - size.width()));
    y = qMin(qMax(y, double(desktop.top())), double(desktop.top() + desktop.height() - size.height()));
    // The cast drops the fraction, toward zero.
    return QPoint(int(x), int(y));
}

QPoint ToolsToolbar::clampedInto(const QPoint& position, const QSize& size, const QRect& area)
{
    const int x = qMin(qMax(position.x(), area.left()), area.left() + area.width() - size.width());
    const int y = qMin(qMax(position.y(), area.top()), area.top() + area.height() - size.height());
    // A toolbar larger than the area would get a coordinate left of or above it; the last qMax
    // puts its top-left corner back on the area. E.g. area (0,0,800,600), size 1000×50 at
    // (100,100): x = min(100, -200) = -200, then 0; y stays 100.
    return QPoint(qMax(x, area.left()), qMax(y, area.top()));
}
