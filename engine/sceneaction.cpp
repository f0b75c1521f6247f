/*
 * Builds undo-history entries, each owning a fresh empty memento and, for group changes, one
 * snapshot per item.
 */
#include "engine/sceneaction.h"

#include "engine/iteminterface.h"
#include "engine/itemmemento.h"

SceneAction::SceneAction(SkipActionMode skip)
    : memento(std::make_unique<ItemMemento>())
    , skipMode(skip)
{
}

SceneAction::~SceneAction() = default;

void SceneAction::setItemIds(const QSet<int>& ids)
{
    itemIds = ids;
}

void SceneAction::setGroupEntries(const QVector<ItemInterface*>& items)
{
    groupEntries.clear();
    groupEntries.reserve(items.size());
    // Null items are skipped, so the list can be shorter than items; an item without a record gets
    // a null memento.
    for (const ItemInterface* item : items) {
        if (!item)
            continue;
        GroupEntry entry;
        entry.id = item->id();
        entry.type = item->typeItem();
        if (const ItemMemento* record = item->getMemento())
            entry.memento = std::make_shared<ItemMemento>(*record);
        groupEntries.append(entry);
    }
}
