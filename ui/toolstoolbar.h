#pragma once

#include <QToolBar>

class ExpandWidget;
class ToolBarState;

// Stand-in for the base of the floating tool toolbars: shown while its display action is
// checked, with its stored state.
class ToolsToolbar : public QToolBar
{
    Q_OBJECT

public:
    // parent must be the main window.
    ToolsToolbar(QAction* displayAction, ExpandWidget* expander, QWidget* parent);

    QAction* displayAction() const { return _displayAction; }
    ExpandWidget* expander() const { return _expander; }
    ToolBarState* toolBarState() const { return _state; }

    Q_INVOKABLE virtual void hideToolButton(QObject* button);

public slots:
    void syncUi();

private:
    QAction* _displayAction;
    ExpandWidget* _expander;
    ToolBarState* _state;
};
