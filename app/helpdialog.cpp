#include "app/helpdialog.h"

HelpDialog::HelpDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("What's New"));
}
