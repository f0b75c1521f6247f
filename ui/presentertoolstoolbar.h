#pragma once

#include "ui/toolstoolbar.h"

// Stand-in for the floating presenter/effects tools toolbar.
class PresenterToolsToolBar : public ToolsToolbar
{
    Q_OBJECT

public:
    PresenterToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent);
};
