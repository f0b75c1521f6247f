#include "view/cursormanager.h"

CursorManager::CursorManager(QObject* parent)
    : CursorManagerBase(parent)
{
}
