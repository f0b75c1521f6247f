/*
 * Extends QToolBar with a rounded mask that is rebuilt only when the size or rounded radius
 * changes, with re-polishing of an action's button whenever the action toggles or changes, and
 * with dragging a floating bar by its surface. Mouse events are offered first to the stb_ hooks
 * through FloatingBarSupport::routeToMouseHooks, and a true result ends event(). A press off the
 * handle arms the drag in FloatingBarSupport and activates DragGuard. A release, a hide, a lost
 * mouse grab or a lost release seen by DragGuard ends the drag through endSurfaceDrag.
 * ParentWindowFilter passes the parent's window-state changes on to parentWindowStateChnaged.
 */
#include "view/smarttoolbar.h"

#include "view/floatingbarsupport.h"
#include "view/widgethelper.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <functional>

namespace __internal_SmartToolBar {

class ParentWindowFilter : public QObject
{
public:
    explicit ParentWindowFilter(SmartToolBar* toolbar)
        : QObject(toolbar)
        , m_toolbar(toolbar)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only window-state changes are passed on; returning false lets the parent get every event
        // as usual.
        if (e->type() == QEvent::WindowStateChange)
            m_toolbar->parentWindowStateChnaged(static_cast<QWindowStateChangeEvent*>(e));
        return false;
    }

private:
    SmartToolBar* m_toolbar;
};

// Watches the whole application while a surface drag runs: the release may land on another
// widget, or be lost, when a popup or another window took the mouse meanwhile. A move without
// the left button held shows such a lost release.
class DragGuard : public QObject
{
public:
    DragGuard(QObject* parent, std::function<void()> onEnd)
        : QObject(parent)
        , m_onEnd(std::move(onEnd))
    {
    }

    void setActive(bool active)
    {
        // Only a real change installs or removes the application-wide filter, so switching it on
        // twice does nothing.
        if (active == m_active)
            return;
        m_active = active;
        if (active)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Any release anywhere, or a move with the left button up, ends the drag; no event is
        // consumed.
        if (e->type() == QEvent::MouseButtonRelease
            || (e->type() == QEvent::MouseMove && !(static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)))
            m_onEnd();
        return false;
    }

private:
    std::function<void()> m_onEnd;
    bool m_active = false;
};

}  // namespace __internal_SmartToolBar

using namespace __internal_SmartToolBar;

SmartToolBar::SmartToolBar(QWidget* parent)
    : QToolBar(parent)
    , m_parentFilter(new ParentWindowFilter(this))
    , m_dragGuard(new DragGuard(this, [this] { endSurfaceDrag(); }))
    , m_support(new FloatingBarSupport(this, [this] { return mainWindow(); }))
{
    setFocusPolicy(Qt::NoFocus);
    if (parent)
        parent->installEventFilter(m_parentFilter);
}

SmartToolBar::~SmartToolBar()
{
    // Pops an override cursor and removes the application filter that a running drag left behind.
    endSurfaceDrag();
    if (QWidget* parent = parentWidget())
        parent->removeEventFilter(m_parentFilter);
}

void SmartToolBar::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    updateMask();
}

void SmartToolBar::updateMask()
{
    // The radius is rounded to whole pixels, so 2.4 and 2.6 give 2 and 3. Going from 2.4 to 2.2
    // keeps 2, and at the same size nothing is rebuilt.
    const int radius = int(std::lround(m_cornerRadius));
    // m_maskSize starts at -1x-1, which no widget size matches, so the first call always builds
    // the shape.
    if (radius == m_maskRadius && size() == m_maskSize)
        return;
    m_maskRadius = radius;
    m_maskSize = size();
    WidgetHelper::updateFloatingShape(this, radius);
}

void SmartToolBar::updateActionWidget(QWidget* widget)
{
    if (!widget)
        return;
    // Unpolish then polish makes the style sheet match the button's current properties and state
    // again.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void SmartToolBar::restoreAppFocus()
{
    if (isFloating())
        m_support->restoreAppFocus();
}

QWidget* SmartToolBar::mainWindow() const
{
    // Because m_mainWindow is a QPointer, a destroyed window becomes null and the parent's window
    // is used instead.
    if (m_mainWindow)
        return m_mainWindow;
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool SmartToolBar::isSurfaceDragging() const
{
    return m_support->isDragging();
}

bool SmartToolBar::event(QEvent* e)
{
    if (FloatingBarSupport::routeToMouseHooks(this, e, &SmartToolBar::stb_mousePressEvent,
            &SmartToolBar::stb_mouseMoveEvent, &SmartToolBar::stb_mouseReleaseEvent))
        return true;
    // A hide or a lost mouse grab can arrive without any release, so either one ends the drag too.
    if (e->type() == QEvent::Hide || e->type() == QEvent::UngrabMouse)
        endSurfaceDrag();
    const bool handled = QToolBar::event(e);
    if (e->type() == QEvent::MouseButtonRelease && handled)
        restoreAppFocus();
    return handled;
}

void SmartToolBar::resizeEvent(QResizeEvent*)
{
    updateMask();
}

void SmartToolBar::closeEvent(QCloseEvent* e)
{
    if (m_disableClose) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void SmartToolBar::actionEvent(QActionEvent* e)
{
    QAction* action = e->action();
    // This runs before QToolBar drops the action's widget, so widgetForAction still finds the
    // button whose property is cleared.
    if (e->type() == QEvent::ActionRemoved) {
        disconnect(action, &QAction::toggled, this, &SmartToolBar::on_actionToggled);
        disconnect(action, &QAction::changed, this, &SmartToolBar::on_actionChanged);
        QWidget* widget = widgetForAction(action);
        // For an action named "bold", the button gets "hasAction_bold" set to true on add; on
        // removal, an empty QVariant deletes that property.
        if (widget && !action->objectName().isEmpty())
            widget->setProperty(("hasAction_" + action->objectName()).toUtf8().constData(), QVariant());
    }
    QToolBar::actionEvent(e);
    // The button exists only after QToolBar::actionEvent, hence this order; UniqueConnection keeps
    // a re-added action from connecting twice.
    if (e->type() == QEvent::ActionAdded) {
        connect(action, &QAction::toggled, this, &SmartToolBar::on_actionToggled, Qt::UniqueConnection);
        connect(action, &QAction::changed, this, &SmartToolBar::on_actionChanged, Qt::UniqueConnection);
        QWidget* widget = widgetForAction(action);
        if (widget && !action->objectName().isEmpty())
            widget->setProperty(("hasAction_" + action->objectName()).toUtf8().constData(), true);
    }
}

void SmartToolBar::showEvent(QShowEvent* e)
{
    QToolBar::showEvent(e);
    updateMask();
    restoreAppFocus();
}

void SmartToolBar::parentWindowStateChnaged(QWindowStateChangeEvent*)
{
}

bool SmartToolBar::stb_mousePressEvent(QMouseEvent* e)
{
    // Only a movable, floatable, floating bar is dragged, and only with the left button.
    if (!isMovable() || !isFloatable() || !isFloating() || e->button() != Qt::LeftButton)
        return false;
    QStyleOptionToolBar option;
    initStyleOption(&option);
    const QRect handle = style()->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
    // A press on the handle is left to QToolBar; anywhere else it arms the surface drag. Returning
    // false still lets QToolBar see the press.
    if (!handle.contains(e->localPos().toPoint())) {
        m_support->armDrag(e);
        m_dragGuard->setActive(true);
    }
    return false;
}

bool SmartToolBar::stb_mouseMoveEvent(QMouseEvent* e)
{
    // The callback pushes the size-all cursor and records that, so endSurfaceDrag pops it once.
    return m_support->followDrag(e, [this] {
        QApplication::setOverrideCursor(Qt::SizeAllCursor);
        m_overrideCursorSet = true;
    });
}

bool SmartToolBar::stb_mouseReleaseEvent(QMouseEvent*)
{
    endSurfaceDrag();
    return false;
}

void SmartToolBar::endSurfaceDrag()
{
    // The flag pairs each pushed cursor with exactly one restore, so a release with no drag pops
    // nothing.
    if (m_overrideCursorSet) {
        m_overrideCursorSet = false;
        QApplication::restoreOverrideCursor();
    }
    m_support->endDrag();
    m_dragGuard->setActive(false);
}

void SmartToolBar::on_actionToggled(bool)
{
    // sender() is the action that toggled; its button is re-polished.
    if (auto* action = qobject_cast<QAction*>(sender()))
        updateActionWidget(widgetForAction(action));
}

void SmartToolBar::on_actionChanged()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        updateActionWidget(widgetForAction(action));
}
