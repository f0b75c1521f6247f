/*
 * Routes undo and redo: an application-wide event filter tracks which QPlainTextEdit has the
 * focus, and undoCommand and redoCommand apply the step to that editor or, when none has it, emit
 * it on the engine with the screen id.
 */
#include "engine/undomanager.h"

#include "core/engineinterface.h"

#include <QCoreApplication>
#include <QEvent>

UndoManager::UndoManager(EngineInterface* engine, QObject* parent)
    : ApplicaionManagerBase(parent)
    , m_engine(engine)
{
    // On the application the filter sees focus events of every object; the destructor removes it.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

UndoManager::~UndoManager()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool UndoManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* editor = qobject_cast<QPlainTextEdit*>(watched);
        // A focus-out clears only the tracked editor, so a late focus-out from another editor
        // keeps the current one.
        if (editor && event->type() == QEvent::FocusIn)
            focusedTextEdit = editor;
        else if (editor && editor == focusedTextEdit)
            focusedTextEdit = nullptr;
    }
    return false;
}

void UndoManager::undoCommand(int screenId)
{
    if (focusedTextEdit)
        focusedTextEdit->undo();
    else if (m_engine)
        emit m_engine->undoCommand(screenId);
}

void UndoManager::redoCommand(int screenId)
{
    if (focusedTextEdit)
        focusedTextEdit->redo();
    else if (m_engine)
        emit m_engine->redoCommand(screenId);
}
