#include "ui/folderbrowser.h"

FolderBrowser::FolderBrowser(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("View Captured Files"));
}
