#pragma once

#include <QSet>
#include <QVector>

#include <memory>

class ItemInterface;
class ItemMemento;

// One entry of the undo history: which items existed and the state of the changed item(s).
// Entries come in pairs around a change: a "before" entry that redo passes over and an "after"
// entry that undo passes over.
class SceneAction
{
public:
    enum ActionType {
        ActionNone = 0,
        ActionBase = 1,
        ActionAdd = 2,
        ActionRemove = 3,
        ActionChange = 4,
        ActionClear = 5,
        ActionWholeScene = 6,
        ActionChangeGroup = 7,
    };
    enum SkipActionMode { SkipNone = 0, SkipOnRedo = 1, SkipOnUndo = 2 };

    struct GroupEntry
    {
        int id = -1;
        int type = -1;
        std::shared_ptr<ItemMemento> memento;
    };

    explicit SceneAction(SkipActionMode skip);
    SceneAction(const SceneAction&) = delete;
    SceneAction& operator=(const SceneAction&) = delete;
    ~SceneAction();

    void setItemIds(const QSet<int>& ids);
    // One entry per item, in the vector's order, each with a copy of the item's record.
    void setGroupEntries(const QVector<ItemInterface*>& items);

    int actionType = ActionNone;
    int itemId = -1;
    int itemType = -1;
    std::unique_ptr<ItemMemento> memento;
    QSet<int> itemIds;
    int skipMode = SkipNone;
    QVector<GroupEntry> groupEntries;
};
