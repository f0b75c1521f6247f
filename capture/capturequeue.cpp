#include "capture/capturequeue.h"

CaptureQueue::CaptureQueue(const QString& name, std::function<bool()> step, std::function<void()> wake)
    : m_step(std::move(step))
    , m_wake(std::move(wake))
{
    // Qt gives the system thread this name when it starts.
    setObjectName(name);
}

CaptureQueue::~CaptureQueue()
{
    stop();
}

void CaptureQueue::stop()
{
    m_stop.store(true, std::memory_order_release);
    if (m_wake)
        m_wake();
    wait();
}

void CaptureQueue::run()
{
    while (!stopRequested()) {
        if (!m_step())
            break;
    }
}
