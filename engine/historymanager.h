#pragma once

#include <QObject>

#include <memory>
#include <vector>

class SceneAction;

// Stand-in for the undo history: takes and keeps every entry the scene records; undo and redo
// restore nothing yet.
class HistoryManager : public QObject
{
    Q_OBJECT
public:
    explicit HistoryManager(QObject* parent = nullptr);
    ~HistoryManager() override;

    int entryCount() const { return static_cast<int>(m_entries.size()); }

public slots:
    // Takes ownership of `state`.
    void pushState(SceneAction* state, int screenId);
    void undoCommand(int screenId);
    void redoCommand(int screenId);

signals:
    // The entry to restore; valid only during the call.
    void applyState(const SceneAction& state, int screenId);

private:
    std::vector<std::unique_ptr<SceneAction>> m_entries;
};
