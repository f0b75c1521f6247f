#include "ui/presentertoolstoolbar.h"

PresenterToolsToolBar::PresenterToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent)
    : ToolsToolbar(displayAction, expander, parent)
{
    setWindowTitle(tr("Presenter/Effects Tools"));
}
