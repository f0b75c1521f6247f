#pragma once

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <memory>
#include <vector>

class SceneAction;

// The undo history: one bounded stack of entries per screen id. Entries come in pairs around a
// change ("before", passed over by redo; "after", passed over by undo); undo and redo move a
// position through the stack and hand the entry they land on to the scene. Main thread only.
class HistoryManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxEntries = 40;

    struct HistoryStack
    {
        QVector<QSharedPointer<SceneAction>> entries;
        // The number of entries in effect: entries[position - 1] is the current state.
        int position = 0;
    };

    explicit HistoryManager(QObject* parent = nullptr);
    ~HistoryManager() override;

    // Null when the screen has no history yet.
    const HistoryStack* stack(int screenId = 0) const;
    int entryCount(int screenId = 0) const;
    int position(int screenId = 0) const;

public slots:
    // Takes ownership of `state`. A push made while an entry is being applied is recorded once
    // that apply has ended.
    void pushState(SceneAction* state, int screenId = 0);
    void undoCommand(int screenId = 0);
    void redoCommand(int screenId = 0);

signals:
    // The entry to restore; valid only during the call.
    void applyState(const SceneAction& state, int screenId);
    // Before undo or redo moves: an open text editor commits first, outside the apply.
    void aboutToMove(int screenId);

private:
    void record(HistoryStack& stack, QSharedPointer<SceneAction> state);
    void apply(const QSharedPointer<SceneAction>& state, int screenId);

    QMap<int, HistoryStack> stacks;
    bool m_applying = false;
    std::vector<std::pair<std::unique_ptr<SceneAction>, int>> m_pendingPushes;
};
