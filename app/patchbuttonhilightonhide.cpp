/*
 * Filters every event of the application and acts on a few of them by class name: leaves and hides
 * of tool bars and flyouts, action changes and window-state changes. To clear a hover highlight,
 * it sends a synthetic Leave to each direct child widget. Giving activation back to the main
 * window runs later, through the Debounce _restoreFocus, and only when nothing else should hold
 * the activation. The filter is owned by the application object it is installed on.
 */
#include "app/patchbuttonhilightonhide.h"

#include "app/corvantaapplication.h"
#include "core/debounce.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QToolButton>
#include <QWidget>

bool PatchButtonHilightOnHide::_installed = false;

namespace {

constexpr int RestoreFocusDelayMs = 5;

void sendLeaveToChildren(QObject* parent)
{
    // Only direct children get the Leave; widgets deeper in the tree get none.
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        if (child->isWidgetType()) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(child, &leave);
        }
    }
}

QWidget* mainWindow()
{
    auto* app = CorvantaApplication::instance();
    // Callers must handle a null result, either because there is no application object or because
    // it has no main window.
    return app ? app->_mainWindow.get() : nullptr;
}

}  // namespace

PatchButtonHilightOnHide::PatchButtonHilightOnHide(QObject* parent)
    : QObject(parent)
    , _restoreFocus(new Debounce(RestoreFocusDelayMs, this))
{
    connect(_restoreFocus, &Debounce::timeout, this, &PatchButtonHilightOnHide::restoreAppFocusCore);
}

void PatchButtonHilightOnHide::install()
{
    if (_installed)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Parented to the application, which deletes the filter along with itself.
    app->installEventFilter(new PatchButtonHilightOnHide(app));
    _installed = true;
}

bool PatchButtonHilightOnHide::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionChanged:
        if (auto* action = qobject_cast<QAction*>(watched)) {
            // An action whose parent is a MainWindow does not trigger a focus restore; any other
            // action change does, including a change to an action with no parent.
            if (!action->parent() || !action->parent()->inherits("MainWindow"))
                _restoreFocus->startIfIdle();
        }
        break;
    case QEvent::Leave:
        // Leaving a tool bar clears its buttons' highlight, while leaving a flyout schedules the
        // return of activation instead.
        if (watched->inherits("SmartToolBar") || watched->inherits("ToolBarWidgetBase"))
            sendLeaveToChildren(watched);
        else if (watched->inherits("ToolBarFlyout"))
            _restoreFocus->startIfIdle();
        break;
    case QEvent::WindowStateChange:
        // A window-state change of any widget, not only of the main window, makes the snap-set
        // dialogs follow the main window.
        showSnapSetControlDialogWithMainWindow();
        break;
    case QEvent::Hide:
        if (watched->inherits("ToolBarFlyout"))
            sendLeaveToChildren(watched);
        if (watched->inherits("SmartToolBar"))
            sendLeaveToChildren(watched);
        if (qobject_cast<QToolButton*>(watched) && watched->parent() && watched->parent()->inherits("ToolsToolbar")) {
            // The floating tool bars declare hideToolButton invokable; calling it by name
            // keeps this filter free of the tool bar headers.
            QMetaObject::invokeMethod(watched->parent(), "hideToolButton", Qt::DirectConnection,
                Q_ARG(QObject*, watched));
        }
        break;
    default:
        break;
    }
    // Always returns false, so every event still reaches its target.
    return false;
}

void PatchButtonHilightOnHide::patchToolBar(QWidget* widget)
{
    sendLeaveToChildren(widget);
}

void PatchButtonHilightOnHide::patchHidedFlyout(QWidget* widget)
{
    sendLeaveToChildren(widget);
}

void PatchButtonHilightOnHide::showSnapSetControlDialogWithMainWindow()
{
    QWidget* window = mainWindow();
    // A maximised or full-screen window keeps that flag while it is minimised.
    const bool minimised = window && window->isMinimized();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        // The window itself knows whether its set still runs: one hidden by the end of its
        // set stays hidden, while its deletion waits for an error box to close.
        if (widget->inherits("TimerSnapSetControlDialog") || widget->inherits("ManualSnapSetControlDialog"))
            QMetaObject::invokeMethod(widget, "followMainWindow", Qt::DirectConnection, Q_ARG(bool, minimised));
    }
}

void PatchButtonHilightOnHide::restoreAppFocusCore()
{
    QWidget* window = mainWindow();
    // Nothing is done when there is no window, when it is already active, or while it is disabled.
    if (!window || window->isActiveWindow() || !window->isEnabled())
        return;
    // A modal widget, an open popup or an active dialog keeps the activation.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    if (qobject_cast<QDialog*>(QApplication::activeWindow()))
        return;
    window->activateWindow();
}
