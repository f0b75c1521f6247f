#include "app/ufdebugconsole.h"

UfDebugConsole::UfDebugConsole(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UfDebugConsole"));
    resize(750, 564);
    setWindowTitle(tr("Dialog"));
    // A window without a parent keeps the event loop running while it shows: the program ends
    // with its main window, the console or not.
    setAttribute(Qt::WA_QuitOnClose, false);
}
