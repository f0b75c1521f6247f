#include "engine/undomanager.h"

UndoManager::UndoManager(QObject* parent)
    : ApplicaionManagerBase(parent)
{
}

void UndoManager::undoCommand(int screenId)
{
    Q_UNUSED(screenId)
}

void UndoManager::redoCommand(int screenId)
{
    Q_UNUSED(screenId)
}
