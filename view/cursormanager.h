#pragma once

#include "view/cursormanagerbase.h"

// Stand-in for the cursor manager; created with the main window's scene viewport as parent.
class CursorManager : public CursorManagerBase
{
    Q_OBJECT

public:
    explicit CursorManager(QObject* parent);
};
