#include "ui/annotationtoolstoolbar.h"

AnnotationToolsToolBar::AnnotationToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent)
    : ToolsToolbar(displayAction, expander, parent)
{
    setWindowTitle(tr("Annotation Tools"));
}
