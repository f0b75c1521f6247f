#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QPoint>

#include <functional>

class Debounce;
class QWidget;

// What the bars floating over the main window share, whether built from actions or from plain
// widgets: their mouse hooks, the drag by the bar's surface, and the hand-back of the
// activation to the main window on the next turn of the event loop.
class FloatingBarSupport : public QObject
{
public:
    // mainWindow names the window that gets the activation back; it may give none.
    FloatingBarSupport(QWidget* bar, std::function<QWidget*()> mainWindow);

    void restoreAppFocus();

    // A surface drag starts once the pointer has gone past the drag distance from the press,
    // then keeps the pressed spot under the pointer.
    void armDrag(const QMouseEvent* press);
    // Moves the bar along an armed drag; onStart runs once, as the drag starts. True while the
    // bar follows the pointer.
    bool followDrag(const QMouseEvent* move, const std::function<void()>& onStart);
    void endDrag();
    bool isDragging() const { return m_dragging; }

    // Hands a press, move or release to the bar's matching hook; true when the hook consumed it.
    template <class Bar>
    static bool routeToMouseHooks(Bar* bar, QEvent* e, bool (Bar::*press)(QMouseEvent*),
        bool (Bar::*move)(QMouseEvent*), bool (Bar::*release)(QMouseEvent*))
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: return (bar->*press)(static_cast<QMouseEvent*>(e));
        case QEvent::MouseMove: return (bar->*move)(static_cast<QMouseEvent*>(e));
        case QEvent::MouseButtonRelease: return (bar->*release)(static_cast<QMouseEvent*>(e));
        default: return false;
        }
    }

private:
    void activateMainWindow();

    QWidget* m_bar;
    std::function<QWidget*()> m_mainWindow;
    Debounce* m_focusRestore;
    bool m_pressed = false;
    QPoint m_pressPoint;  // in the bar's coordinates
    bool m_dragging = false;
};
