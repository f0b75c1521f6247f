/*
 * Filters key presses for undo, redo and Escape on the main window, its scene viewport, the main
 * toolbar and any tool bar, and hands them to overridable handlers. Only those three keys are
 * consumed; every other key, and every other object, passes through unchanged.
 */
#include "ui/eschandler.h"

#include "engine/undomanager.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "ui/uilog.h"
#include "view/sceneviewport.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMainWindow>
#include <QToolBar>

namespace __internal {

EscHandler::EscHandler(MainWindow* window, UndoManager* undo)
    : QObject(window)
    , _window(window)
    , _undo(undo)
{
}

bool EscHandler::handlesKeysOf(QObject* watched) const
{
    return qobject_cast<QMainWindow*>(watched) || qobject_cast<QToolBar*>(watched)
        || watched == _window->sceneViewport() || watched == _window->mainToolBar();
}

bool EscHandler::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets Qt deliver the event to its target as usual.
    if (event->type() != QEvent::KeyPress || !handlesKeysOf(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo)) {
        undo();
    } else if (key->matches(QKeySequence::Redo)) {
        redo();
    } else if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
        qCDebug(lcUi, "Restoring application from fullscreen mode");
        leaveFullScreen();
    } else {
        return false;
    }
    event->accept();
    return true;
}

void EscHandler::undo()
{
    // With no undo manager the key is still consumed but does nothing.
    if (_undo)
        _undo->undoCommand(0);
}

void EscHandler::redo()
{
    if (_undo)
        _undo->redoCommand(0);
}

void EscHandler::leaveFullScreen()
{
    _window->setFullScreenMode(false);
}

}  // namespace __internal
