#include "view/cursormanagerbase.h"

#include "view/viewout.h"

CursorManagerBase::CursorManagerBase(QObject* parent)
    : ApplicaionManagerBase(parent)
{
}

void CursorManagerBase::setView(ViewOut* view)
{
    _view = view;
}

ViewOut* CursorManagerBase::view() const
{
    return _view;
}
