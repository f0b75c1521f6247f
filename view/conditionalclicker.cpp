/*
 * The timer's timeout is connected to nothing here, so clicked() comes only from start() while the
 * timer is idle.
 */
#include "view/conditionalclicker.h"

ConditionalClicker::ConditionalClicker(int interval, QObject* parent)
    : QObject(parent)
    , m_interval(interval)
{
}

void ConditionalClicker::start()
{
    if (m_timer.isActive())
        return;
    m_timer.start(m_interval);
    emit clicked();
}

void ConditionalClicker::stop()
{
    m_timer.stop();
}
