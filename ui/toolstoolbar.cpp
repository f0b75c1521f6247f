#include "ui/toolstoolbar.h"

#include "ui/expandwidget.h"
#include "ui/toolbarstate.h"

#include <QAction>
#include <QMainWindow>

ToolsToolbar::ToolsToolbar(QAction* displayAction, ExpandWidget* expander, QWidget* parent)
    : QToolBar(parent)
    , _displayAction(displayAction)
    , _expander(expander)
    , _state(nullptr)
{
    setAllowedAreas(Qt::TopToolBarArea);
    if (auto* window = qobject_cast<QMainWindow*>(parent))
        window->addToolBar(Qt::TopToolBarArea, this);
    connect(_displayAction, &QAction::toggled, this, &ToolsToolbar::syncUi);
    connect(this, &QWidget::windowTitleChanged, _expander, &ExpandWidget::setTitle);
    _state = new ToolBarState(this);
    syncUi();
}

void ToolsToolbar::hideToolButton(QObject* button)
{
    Q_UNUSED(button)
}

void ToolsToolbar::syncUi()
{
    setVisible(_displayAction->isChecked());
    _expander->setVisible(false);
}
