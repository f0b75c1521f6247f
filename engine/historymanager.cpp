#include "engine/historymanager.h"

#include "engine/sceneaction.h"

HistoryManager::HistoryManager(QObject* parent)
    : QObject(parent)
{
}

HistoryManager::~HistoryManager() = default;

void HistoryManager::pushState(SceneAction* state, int)
{
    if (state)
        m_entries.emplace_back(state);
}

void HistoryManager::undoCommand(int) {}

void HistoryManager::redoCommand(int) {}
