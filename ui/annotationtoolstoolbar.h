#pragma once

#include "ui/toolstoolbar.h"

// Stand-in for the floating annotation tools toolbar.
class AnnotationToolsToolBar : public ToolsToolbar
{
    Q_OBJECT

public:
    AnnotationToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent);
};
