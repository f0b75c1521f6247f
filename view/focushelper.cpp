/*
 * Returns true from eventFilter for every event, so watched objects receive none.
 */
#include "view/focushelper.h"

FocusHelper::FocusHelper(QObject* parent)
    : QObject(parent)
{
}

bool FocusHelper::eventFilter(QObject*, QEvent*)
{
    return true;
}
