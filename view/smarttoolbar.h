#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QToolBar>

class FloatingBarSupport;
class QWindowStateChangeEvent;

namespace __internal_SmartToolBar {
class ParentWindowFilter;
class DragGuard;
}  // namespace __internal_SmartToolBar

// Base of every toolbar built from actions. A floating one is dragged by any free spot of its
// surface and hands the keyboard focus back to the main window after a click or a show. Each
// action's button carries the dynamic property "hasAction_<action name>" and is re-polished
// when the action toggles or changes, so class style sheets can give it an icon per state.
// Derived classes hook the parent window's state changes through parentWindowStateChnaged.
class SmartToolBar : public QToolBar
{
    Q_OBJECT
    Q_PROPERTY(bool disableClose READ disableClose WRITE setDisableClose)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    // parent is required: its window state changes are watched.
    explicit SmartToolBar(QWidget* parent);
    ~SmartToolBar() override;

    bool disableClose() const { return m_disableClose; }
    void setDisableClose(bool disable) { m_disableClose = disable; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    void updateMask();
    static void updateActionWidget(QWidget* widget);
    // Gives the activation back to the main window on the next turn of the event loop.
    void restoreAppFocus();

    // The window that gets the activation back; the parent's window unless set.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const;

    bool isSurfaceDragging() const;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void actionEvent(QActionEvent* e) override;
    void showEvent(QShowEvent* e) override;

    virtual void parentWindowStateChnaged(QWindowStateChangeEvent* e);
    // A true result consumes the event.
    virtual bool stb_mousePressEvent(QMouseEvent* e);
    virtual bool stb_mouseMoveEvent(QMouseEvent* e);
    virtual bool stb_mouseReleaseEvent(QMouseEvent* e);

private slots:
    void on_actionToggled(bool on);
    void on_actionChanged();

private:
    friend class __internal_SmartToolBar::ParentWindowFilter;

    // Ends an armed or running surface drag; pops the override cursor the drag pushed.
    void endSurfaceDrag();

    __internal_SmartToolBar::ParentWindowFilter* m_parentFilter;
    __internal_SmartToolBar::DragGuard* m_dragGuard;
    FloatingBarSupport* m_support;
    bool m_overrideCursorSet = false;
    double m_cornerRadius = 0;
    bool m_disableClose = false;
    QSize m_maskSize{-1, -1};
    int m_maskRadius = 0;
    QPointer<QWidget> m_mainWindow;
};
