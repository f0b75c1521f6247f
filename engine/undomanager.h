#pragma once

#include "core/applicaionmanagerbase.h"

#include <QPlainTextEdit>
#include <QPointer>

class EngineInterface;

// Where the widgets' undo and redo go: to the plain-text editor that has the keyboard focus,
// if any (typing in a text block), else to the engine's history through the bus.
class UndoManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    // `engine` is the bus end the widgets emit on (not owned); without it only an editor is served.
    explicit UndoManager(EngineInterface* engine = nullptr, QObject* parent = nullptr);
    ~UndoManager() override;

    void undoCommand(int screenId);
    void redoCommand(int screenId);
    QPlainTextEdit* focusedEditor() const { return focusedTextEdit.data(); }

protected:
    // Follows the keyboard focus of plain-text editors; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<EngineInterface> m_engine;
    QPointer<QPlainTextEdit> focusedTextEdit;
};
