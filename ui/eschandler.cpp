#include "ui/eschandler.h"

#include "app/corvantaapplication.h"
#include "engine/undomanager.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "view/sceneviewport.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMainWindow>
#include <QToolBar>

namespace __internal {

EscHandler::EscHandler(MainWindow* window)
    : QObject(window)
    , _window(window)
{
}

bool EscHandler::handlesKeysOf(QObject* watched) const
{
    return qobject_cast<QMainWindow*>(watched) || qobject_cast<QToolBar*>(watched)
        || watched == _window->sceneViewport() || watched == _window->mainToolBar();
}

bool EscHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !handlesKeysOf(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo)) {
        undo();
    } else if (key->matches(QKeySequence::Redo)) {
        redo();
    } else if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
        qDebug("Restoring application from fullscreen mode");
        leaveFullScreen();
    } else {
        return false;
    }
    event->accept();
    return true;
}

void EscHandler::undo()
{
    auto* app = CorvantaApplication::instance();
    if (app && app->_undoManager)
        app->_undoManager->undoCommand(0);
}

void EscHandler::redo()
{
    auto* app = CorvantaApplication::instance();
    if (app && app->_undoManager)
        app->_undoManager->redoCommand(0);
}

void EscHandler::leaveFullScreen()
{
    _window->setFullScreenMode(false);
}

}  // namespace __internal
