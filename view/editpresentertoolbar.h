#pragma once

#include "view/presentercontrol.h"

#include <QPointer>
#include <QRect>
#include <QToolBar>

// Stand-in for the presenter edit toolbar shown next to the spotlight's hole or the
// magnifier's lens: placement, the tool it is for, and the window watch that closes it.
class GuiServer;

class EditPresenterToolBar : public QToolBar
{
    Q_OBJECT

public:
    // A move or state change of `window` asks, on `gui`, for the toolbar to close.
    EditPresenterToolBar(GuiServer* gui, QWidget* window, QWidget* parent);

    void setConfig(const PresenterControl::PresenterTool& tool);
    int tool() const { return m_tool; }
    // Both rectangles in global logical pixels: the hole or lens, and the view's area.
    void locate(const QRect& itemRect, const QRect& boundsRect);

protected:
    // A move or state change of the watched window asks the viewport to close the toolbar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<GuiServer> m_gui;
    int m_tool = 0;
};
