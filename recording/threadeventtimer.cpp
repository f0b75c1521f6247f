#include "recording/threadeventtimer.h"

#include "recording/recordinglog.h"
#include "recording/threadeventtimerprivate.h"

#include <QDebug>
#include <QThread>

#include <cmath>

ThreadEventTimer::ThreadEventTimer(QObject* parent)
    : QObject(parent)
{
}

ThreadEventTimer::~ThreadEventTimer()
{
    stop();
}

void ThreadEventTimer::init(int fps)
{
    if (fps < 1) {
        qCWarning(lcRecording) << "ThreadEventTimer::init: invalid frame rate" << fps;
        return;
    }
    const double periodUs = 1000.0 / static_cast<double>(static_cast<float>(fps)) * 1000.0;
    m_period = std::chrono::microseconds(static_cast<std::int64_t>(std::floor(periodUs + 0.5)));
}

std::chrono::microseconds ThreadEventTimer::currentPeriod() const
{
    return m_waiter ? m_waiter->period() : m_period;
}

void ThreadEventTimer::start()
{
    if (m_thread || m_period.count() <= 0 || !m_runLock.try_lock())
        return;
    qCDebug(lcRecording) << "ThreadEventTimer::start " << QThread::currentThreadId();
    m_waiter = new ThreadEventTimerPrivate;
    m_waiter->init(m_period, &m_runLock);
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Frame ticker"));
    m_waiter->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_waiter, &ThreadEventTimerPrivate::start);
    connect(m_waiter, &ThreadEventTimerPrivate::timeOut, this, &ThreadEventTimer::timeOut, Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

void ThreadEventTimer::stop()
{
    if (!m_thread)
        return;
    qCDebug(lcRecording) << "ThreadEventTimer::stop " << QThread::currentThreadId();
    disconnect(m_waiter, &ThreadEventTimerPrivate::timeOut, this, &ThreadEventTimer::timeOut);
    m_runLock.unlock();
    m_thread->quit();
    m_thread->wait();
    // The ticker's last step is releasing the run lock; taking it back orders that step before
    // the deletes below in a way ThreadSanitizer sees (QThread::wait uses a lock it cannot see).
    m_runLock.lock();
    m_runLock.unlock();
    // The thread has ended, so both objects can go at once rather than through deleteLater.
    delete m_waiter;
    m_waiter = nullptr;
    delete m_thread;
    m_thread = nullptr;
}

void ThreadEventTimer::setTimeCorrection(std::chrono::microseconds correction)
{
    if (!m_thread || !m_waiter || correction.count() == 0)
        return;
    m_waiter->setTimeCorrection(correction);
}
