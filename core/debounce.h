#pragma once

#include <QObject>

#include <atomic>

// A one-shot timer that collapses bursts of requests into one timeout(). Its operations may be
// called from any thread: from another thread they are posted to the object's own thread, so
// timers are started and killed, and timeout() is emitted, only there.
class Debounce : public QObject {
    Q_OBJECT

public:
    Debounce(int interval, QObject* parent = nullptr);

    int interval() const { return _interval.load(); }
    // Takes effect at the next start; a pending timer keeps its deadline.
    void setInterval(int interval) { _interval.store(interval); }
    bool isPending() const { return _timerId.load() != 0; }

public slots:
    // Starts the timer unless one is pending; a pending one keeps running.
    void startIfIdle();
    // Starts the timer anew, dropping a pending one.
    void restart();
    // Drops a pending timer.
    void cancel();

signals:
    void timeout();

protected:
    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    enum EventType { StartIfIdleEvent = 1001, RestartEvent = 1002, CancelEvent = 1003 };

    bool inOwnThread() const;
    void post(EventType type);
    void startTimerNow();

    // 0 idle; > 0 the pending QObject timer; -1 a start posted from another thread is on its
    // way. Written in the own thread, read and set to -1 from others.
    std::atomic<int> _timerId{0};
    std::atomic<int> _interval;  // milliseconds
};
