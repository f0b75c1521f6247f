#pragma once

#include "core/timedmutex.h"

#include <QObject>

#include <chrono>

class QThread;
class ThreadEventTimerPrivate;

// A ticker that does not depend on the load of its owner's event loop: a thread of its own
// waits one period at a time and each tick reaches the owner's thread as a queued timeOut().
// start() and stop() must be called from the same thread (the owner of the run lock).
class ThreadEventTimer : public QObject
{
    Q_OBJECT
public:
    explicit ThreadEventTimer(QObject* parent = nullptr);
    ~ThreadEventTimer() override;

    // Period of 1/fps seconds, rounded to the microsecond; a rate below 1 is ignored.
    void init(int fps);
    std::chrono::microseconds period() const { return m_period; }
    // The period the ticker thread waits now (corrections included); the base period while idle.
    std::chrono::microseconds currentPeriod() const;
    bool isRunning() const { return m_thread != nullptr; }

signals:
    void timeOut();

public slots:
    void start();
    void stop();
    void setTimeCorrection(std::chrono::microseconds correction);

private:
    ThreadEventTimerPrivate* m_waiter = nullptr;
    std::chrono::microseconds m_period{0};
    // Held from start() to stop(); the ticker thread's wait on it ends when it is released.
    TimedMutex m_runLock;
    QThread* m_thread = nullptr;
};
