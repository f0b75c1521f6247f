#include "app/ufdebugconsole.h"

UfDebugConsole::UfDebugConsole(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UfDebugConsole"));
    resize(750, 564);
    setWindowTitle(tr("Dialog"));
}
