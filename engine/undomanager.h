#pragma once

#include "core/applicaionmanagerbase.h"

// Stand-in for the undo manager the widgets call; it has no history yet.
class UndoManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    explicit UndoManager(QObject* parent = nullptr);

    void undoCommand(int screenId);
    void redoCommand(int screenId);
};
