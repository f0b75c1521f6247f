/*
 * Implements a one-shot debounce timer whose slots may be called from any thread. A call from
 * another thread becomes a custom event posted to the object, and event() replays it in the
 * object's own thread, so QObject timers are started, killed and fired only there. The atomic
 * timer id is the shared state: 0 idle, a positive QObject timer id while pending, -1 while a
 * start posted from another thread is still queued.
 */
#include "core/debounce.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>

Debounce::Debounce(int interval, QObject* parent)
    : QObject(parent)
    , _interval(interval)
{
}

void Debounce::startIfIdle()
{
    if (inOwnThread()) {
        // Here -1 counts as idle: the timer starts at once, and the queued start event later finds
        // it pending and does nothing.
        if (_timerId.load() < 1)
            startTimerNow();
        return;
    }
    int idle = 0;
    // Only the caller that turns 0 into -1 posts a start, so a burst of calls from other threads
    // queues a single event; if the id is already -1 or a timer, nothing is posted.
    if (_timerId.compare_exchange_strong(idle, -1))
        post(StartIfIdleEvent);
}

void Debounce::restart()
{
    if (!inOwnThread()) {
        post(RestartEvent);
        return;
    }
    const int id = _timerId.load();
    if (id > 0)
        killTimer(id);
    startTimerNow();
}

void Debounce::cancel()
{
    if (!inOwnThread()) {
        if (_timerId.load() != 0)
            post(CancelEvent);
        return;
    }
    const int id = _timerId.exchange(0);
    if (id > 0)
        killTimer(id);
}

bool Debounce::event(QEvent* e)
{
    switch (int(e->type())) {
    case StartIfIdleEvent:
        startIfIdle();
        return true;
    case RestartEvent:
        restart();
        return true;
    case CancelEvent:
        cancel();
        return true;
    default:
        return QObject::event(e);
    }
}

void Debounce::timerEvent(QTimerEvent* e)
{
    // A timer that was killed or replaced after this event was queued no longer matches the stored
    // id and is ignored.
    if (e->timerId() != _timerId.load())
        return;
    killTimer(e->timerId());
    _timerId.store(0);
    emit timeout();
}

bool Debounce::inOwnThread() const
{
    return QThread::currentThread() == thread();
}

void Debounce::post(EventType type)
{
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(type)));
}

void Debounce::startTimerNow()
{
    _timerId.store(startTimer(_interval.load(), Qt::CoarseTimer));
}
