#pragma once

#include "view/presentercontrol.h"
#include "view/smarttoolbar.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QPointer>
#include <QRect>

class EditPresenterOptionsFlyout;
class QAction;

// The small toolbar beside the spotlight's hole or the magnifier's lens: Options opens the
// tool's option page, Exit switches the presenter tool off. It watches the main window and
// asks the viewport to close it when the window moves or changes state.
class EditPresenterToolBar : public SmartToolBar, public WidgetHelper
{
    Q_OBJECT

public:
    // window: the main window to watch; parent: the viewport, which owns the toolbar.
    EditPresenterToolBar(const UiServices& services, QWidget* window, QWidget* parent);
    ~EditPresenterToolBar() override;

    void setConfig(const PresenterControl::PresenterTool& tool);
    // The tool of the last setConfig.
    int tool() const { return m_tool; }
    // Both rectangles in global logical pixels: the hole or lens, and the view's area.
    void locate(const QRect& itemRect, const QRect& boundsRect);

    QAction* optionsAction() const { return m_options; }
    QAction* exitAction() const { return m_exit; }
    EditPresenterOptionsFlyout* optionsFlyout() const { return m_flyout; }

protected:
    virtual void postSetupUi();
    // A move or state change of the watched window asks the viewport to close the toolbar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_actionEditPresenter_Exit_triggered();

private:
    UiServices m_services;
    QPointer<QWidget> m_window;
    QAction* m_options = nullptr;
    QAction* m_exit = nullptr;
    EditPresenterOptionsFlyout* m_flyout = nullptr;
    int m_tool = 0;
};
