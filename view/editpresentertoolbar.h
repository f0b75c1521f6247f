#pragma once

#include "view/presentercontrol.h"

#include <QRect>
#include <QToolBar>

// Stand-in for the presenter edit toolbar shown next to the spotlight's hole or the
// magnifier's lens: placement, the tool it is for, and the main-window watch that closes it.
class EditPresenterToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit EditPresenterToolBar(QWidget* parent);

    void setConfig(const PresenterControl::PresenterTool& tool);
    int tool() const { return m_tool; }
    // Both rectangles in global logical pixels: the hole or lens, and the view's area.
    void locate(const QRect& itemRect, const QRect& boundsRect);

protected:
    // A move or state change of the main window asks the viewport to close the toolbar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_tool = 0;
};
