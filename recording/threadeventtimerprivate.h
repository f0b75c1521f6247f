#pragma once

#include <QObject>

#include <atomic>
#include <chrono>

class TimedMutex;

// The waiting half of ThreadEventTimer. Lives in the ticker thread: waits on the owner's run
// lock until the next deadline, one period after the previous one, and emits timeOut() after
// each wait that ran out.
class ThreadEventTimerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit ThreadEventTimerPrivate(QObject* parent = nullptr);

    void init(const std::chrono::microseconds& period, TimedMutex* lock);
    // Adds the correction to the current period; a period that would not stay positive
    // goes back to the one given to init(). Called from the owner's thread.
    void setTimeCorrection(const std::chrono::microseconds& correction);
    std::chrono::microseconds period() const;

signals:
    void timeOut();

public slots:
    // The tick loop; returns once the owner releases the run lock.
    void start();

private:
    // Written by the owner's thread, read by the ticker thread at each wait.
    std::atomic<std::int64_t> m_periodUs{0};
    std::chrono::microseconds m_basePeriod{0};
    TimedMutex* m_runLock = nullptr;
};
