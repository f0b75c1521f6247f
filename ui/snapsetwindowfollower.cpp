#include "ui/snapsetwindowfollower.h"

#include <QWidget>

SnapSetWindowFollower::SnapSetWindowFollower(QWidget* window)
    : m_window(window)
{
}

void SnapSetWindowFollower::followMainWindow(bool mainWindowMinimised)
{
    m_following = true;
    if (mainWindowMinimised && m_window->isVisible()) {
        m_window->hide();
        m_hiddenWithMainWindow = true;
    } else if (!mainWindowMinimised && m_hiddenWithMainWindow) {
        m_hiddenWithMainWindow = false;
        if (!m_closed)
            m_window->show();
    }
    m_following = false;
}

void SnapSetWindowFollower::visibilityChanging(bool visible)
{
    if (m_following)
        return;
    // The set shows its window when it starts and hides it when it ends.
    m_closed = !visible;
    m_hiddenWithMainWindow = false;
}
