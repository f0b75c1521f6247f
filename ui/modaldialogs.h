#pragma once

#include <QtGlobal>

class QObject;

// The program's modal dialogs, menus and drags as a close of the main window sees them. A close
// that comes while one is open must not run its questions inside that dialog's (or drag's) event
// loop, whose caller still holds what the close would end: it ends them first, as if cancelled,
// and closes once they have returned. A question can tell by the count of endings whether it was
// answered.
class ModalDialogs
{
public:
    // Whether a modal dialog or a popup menu of the program is open, or a drag out of the live
    // view or the media list runs.
    static bool anyOpen();
    // Ends every open modal dialog and popup menu, topmost first, as their cancel or escape
    // answer would, and a running drag as Escape would; the callers see their dialogs and drags
    // return once this returns to the event loop.
    static void endAllUnanswered();
    // How often endAllUnanswered() ran: a question open while this changed was not answered.
    static quint64 endings();

    // The program ends without asking anybody: while `owner` lives, every modal dialog and popup
    // menu ends unanswered as soon as it shows, and the program's own questions are not put at all.
    static void refuseNew(QObject* owner);
    static bool refusingNew();
};
