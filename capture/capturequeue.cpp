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
    // Pairs with the release at the end of run(): QThread::wait orders the thread's work before
    // the caller through a lock ThreadSanitizer cannot see, so the order is made visible here.
    m_ended.load(std::memory_order_acquire);
}

void CaptureQueue::run()
{
    while (!stopRequested()) {
        if (!m_step())
            break;
    }
    m_ended.store(true, std::memory_order_release);
}
