/*
 * Keeps one undo stack per screen id, created on the first push for that screen and seeded with a
 * base entry. pushState appends after the current position, dropping redo entries and the oldest
 * entry past the cap; undo and redo walk the position past skippable entries and emit applyState
 * with the entry reached. Pushes made while applyState runs are queued and recorded after it
 * returns.
 */
#include "engine/historymanager.h"

#include "engine/sceneaction.h"

#include <algorithm>
#include <utility>

HistoryManager::HistoryManager(QObject* parent)
    : QObject(parent)
{
}

HistoryManager::~HistoryManager() = default;

const HistoryManager::HistoryStack* HistoryManager::stack(int screenId) const
{
    // constFind avoids creating an empty stack, which operator[] on the map would do.
    const auto it = stacks.constFind(screenId);
    return it == stacks.constEnd() ? nullptr : &it.value();
}

int HistoryManager::entryCount(int screenId) const
{
    const HistoryStack* s = stack(screenId);
    return s ? s->entries.size() : 0;
}

int HistoryManager::position(int screenId) const
{
    const HistoryStack* s = stack(screenId);
    return s ? s->position : 0;
}

void HistoryManager::pushState(SceneAction* state, int screenId)
{
    if (!state)
        return;
    // Pushing during an apply would change the stack under the position being applied, so the push
    // waits in m_pendingPushes.
    if (m_applying) {
        m_pendingPushes.emplace_back(std::unique_ptr<SceneAction>(state), screenId);
        return;
    }
    QSharedPointer<SceneAction> entry(state);
    HistoryStack& s = stacks[screenId];
    // The base entry is the state before any change; undo never moves below it.
    if (s.entries.isEmpty()) {
        QSharedPointer<SceneAction> base(new SceneAction(SceneAction::SkipNone));
        base->actionType = SceneAction::ActionBase;
        record(s, base);
    }
    // A new change of the item whose "before" entry an undo has just landed on replaces that
    // entry instead of leaving two "before" entries in a row.
    if (s.position >= 2 && s.position < s.entries.size() &&
        s.entries[s.position]->itemId == s.entries[s.position - 1]->itemId) {
        // Example: entries [base, before, after] undone to position 2 and a new change of the same
        // item pushed: position becomes 1, the old "before" is removed, and the new entry is
        // recorded after base.
        --s.position;
        s.entries.remove(s.position);
    }
    record(s, entry);
}

void HistoryManager::record(HistoryStack& s, QSharedPointer<SceneAction> state)
{
    // Cutting to the position drops every entry a redo could still reach.
    s.entries.resize(s.position);
    // Example at the cap: 40 entries, position 40 → first removed → new one appended → 40 entries,
    // position min(41, 40) = 40.
    if (s.entries.size() >= MaxEntries)
        s.entries.removeFirst();
    s.entries.append(std::move(state));
    s.position = std::min(s.position + 1, int(s.entries.size()));
}

void HistoryManager::undoCommand(int screenId)
{
    if (m_applying || !stacks.contains(screenId))
        return;
    emit aboutToMove(screenId);
    HistoryStack& s = stacks[screenId];
    // Position 1 is the base entry alone; there is nothing to undo.
    if (s.position < 2)
        return;
    --s.position;
    QSharedPointer<SceneAction> candidate = s.entries[s.position - 1];
    // Entries marked to skip on undo are stepped over, but never past the base entry.
    while (candidate->skipMode == SceneAction::SkipOnUndo && s.position > 1) {
        --s.position;
        candidate = s.entries[s.position - 1];
    }
    apply(candidate, screenId);
}

void HistoryManager::redoCommand(int screenId)
{
    if (m_applying || !stacks.contains(screenId))
        return;
    emit aboutToMove(screenId);
    HistoryStack& s = stacks[screenId];
    // At the top of the stack redo does nothing.
    if (s.position >= s.entries.size())
        return;
    QSharedPointer<SceneAction> candidate = s.entries[s.position];
    ++s.position;
    while (candidate->skipMode == SceneAction::SkipOnRedo && s.position < s.entries.size()) {
        candidate = s.entries[s.position];
        ++s.position;
    }
    apply(candidate, screenId);
}

void HistoryManager::apply(const QSharedPointer<SceneAction>& state, int screenId)
{
    // `state` keeps the entry alive even if the apply's own pushes drop it from the stack.
    m_applying = true;
    emit applyState(*state, screenId);
    m_applying = false;
    // Moving out the queue before replaying it lets pushState, now with m_applying false, record
    // each push in the order it came.
    auto pending = std::move(m_pendingPushes);
    m_pendingPushes.clear();
    for (auto& push : pending)
        pushState(push.first.release(), push.second);
}
