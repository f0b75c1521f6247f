/*
 * Gives a floating bar two helpers: a focus hand-back, deferred through a zero-delay Debounce so
 * that it runs after the current event, and a press-move-release drag state. The object is a child
 * of the bar and is deleted with it.
 */
#include "view/floatingbarsupport.h"

#include "core/debounce.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace {

QPoint roundedLocalPos(const QMouseEvent* e)
{
    return QPoint(int(std::lround(e->localPos().x())), int(std::lround(e->localPos().y())));
}

}  // namespace

FloatingBarSupport::FloatingBarSupport(QWidget* bar, std::function<QWidget*()> mainWindow)
    : QObject(bar)
    , m_bar(bar)
    , m_mainWindow(std::move(mainWindow))
    , m_focusRestore(new Debounce(0, this))
{
    connect(m_focusRestore, &Debounce::timeout, this, &FloatingBarSupport::activateMainWindow);
}

void FloatingBarSupport::restoreAppFocus()
{
    m_focusRestore->startIfIdle();
}

void FloatingBarSupport::activateMainWindow()
{
    QWidget* window = m_mainWindow ? m_mainWindow() : nullptr;
    if (!window)
        return;
    // Activation is skipped when the window already has it, is disabled, or a modal widget is up.
    if (!window->isActiveWindow() && window->isEnabled() && !QApplication::activeModalWidget())
        window->activateWindow();
}

void FloatingBarSupport::armDrag(const QMouseEvent* press)
{
    m_pressed = true;
    m_pressPoint = roundedLocalPos(press);
}

bool FloatingBarSupport::followDrag(const QMouseEvent* move, const std::function<void()>& onStart)
{
    if (!m_pressed)
        return false;
    const QPoint position = roundedLocalPos(move);
    if (!m_dragging) {
        // Up to the drag distance the move is left to the bar; only past it does onStart run.
        if ((position - m_pressPoint).manhattanLength() <= QApplication::startDragDistance())
            return false;
        onStart();
        m_dragging = true;
    }
    m_bar->move(m_bar->pos() + (position - m_pressPoint));
    return true;
}

void FloatingBarSupport::endDrag()
{
    m_dragging = false;
    m_pressed = false;
}
