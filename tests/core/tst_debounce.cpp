/*
 * Checks that Debounce emits timeout once per interval after being armed. startIfIdle arms it only
 * when nothing is pending, restart arms it again from the moment of the call, and cancel drops a
 * pending fire until the next start. Each test builds its own Debounce and records timeout with a
 * QSignalSpy, and the timing tests accept the early margin that earliestFire allows. Calls from
 * other threads run in a std::thread that is joined before the test thread goes on. An
 * EventCounter installed as event filter on the debounce counts the events of given types
 * delivered to it, so a test can check what a cross-thread call left behind.
 */
#include "core/debounce.h"

#include "support/testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <functional>
#include <thread>
#include <vector>

namespace {

// In milliseconds; after a fire, tests wait two more intervals to prove that no second timeout
// follows.
constexpr int Interval = 60;
// Coarse timers may fire up to 5 % early, and the clock is read a little after the start.
constexpr qint64 earliestFire(qint64 interval) { return interval * 90 / 100; }
// With the 60 ms interval this is 54 ms, the least elapsed time the timing checks accept.
constexpr qint64 EarliestFire = earliestFire(Interval);

// Joined rather than waited for with QThread::wait, whose order ThreadSanitizer cannot see: the
// thread's last touches of the debounce would look unordered with what this thread does later.
void inOtherThread(const std::function<void()>& work)
{
    // The lambda holds references into the caller's frame, which stay valid because join blocks
    // until it returns.
    std::thread(work).join();
}

// Counts the events delivered to the objects it filters, by type.
class EventCounter : public QObject {
public:
    // QHash::value gives 0 for a type never seen, so an absent type counts as zero.
    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        ++m_counts[event->type()];
        // Returning false lets every event go on to the debounce, so counting never changes its
        // behaviour.
        return false;
    }

private:
    QHash<QEvent::Type, int> m_counts;
};

}  // namespace

class TestDebounce : public QObject {
    Q_OBJECT

private slots:
    void burstOfStartsFiresOnceAfterTheFirst();
    void burstOfRestartsFiresOnceAfterTheLast();
    void cancelSuppressesUntilTheNextStart();
    void startFromAnotherThreadWhilePendingDoesNothing();
    void restartFromAnotherThreadAlwaysTakesEffect();
    void cancelFromAnotherThread();
    void manyThreadsStartingAtOnceFireOnce();
    void otherTimersOfTheObjectAreIgnored();
    void zeroIntervalFiresAtTheNextTurnOfTheLoop();
};

void TestDebounce::burstOfStartsFiresOnceAfterTheFirst()
{
    Debounce debounce(Interval);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    QElapsedTimer clock;
    clock.start();
    qint64 firedAt = -1;
    connect(&debounce, &Debounce::timeout, [&] { firedAt = clock.elapsed(); });
    // All ten calls happen before the event loop turns, so only the first may arm the timer and
    // the other nine must find it pending.
    for (int i = 0; i < 10; ++i)
        debounce.startIfIdle();
    QVERIFY(spy.wait());
    // The clock started before the first call, so a fire at 54 ms or later shows the wait ran from
    // that first call.
    QVERIFY2(firedAt >= EarliestFire, qPrintable(QString::number(firedAt)));
    QVERIFY(!debounce.isPending());
    // Two more intervals would catch a second timeout armed by any of the later calls.
    QTest::qWait(2 * Interval);
    QCOMPARE(spy.count(), 1);
}

void TestDebounce::burstOfRestartsFiresOnceAfterTheLast()
{
    // a longer interval, so that the gaps between the restarts stay well inside it
    const int interval = 200;
    Debounce debounce(interval);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    QElapsedTimer sinceLast;
    for (int i = 0; i < 10; ++i) {
        debounce.restart();
        // Restarted after every restart, so after the loop it measures from the last one.
        sinceLast.start();
        QTest::qWait(10);
    }
    qint64 firedAfter = -1;
    connect(&debounce, &Debounce::timeout, [&] { firedAfter = sinceLast.elapsed(); });
    QVERIFY(spy.wait());
    // For 200 ms this requires at least 180 ms after the last restart, not after the first.
    QVERIFY2(firedAfter >= earliestFire(interval), qPrintable(QString::number(firedAfter)));
    QTest::qWait(2 * interval);
    QCOMPARE(spy.count(), 1);
}

void TestDebounce::cancelSuppressesUntilTheNextStart()
{
    Debounce debounce(Interval);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    debounce.startIfIdle();
    debounce.cancel();
    QVERIFY(!debounce.isPending());
    QTest::qWait(2 * Interval);
    QCOMPARE(spy.count(), 0);

    // A start after a cancel must arm again and fire once, so cancel leaves the debounce usable.
    debounce.startIfIdle();
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
}

void TestDebounce::startFromAnotherThreadWhilePendingDoesNothing()
{
    Debounce debounce(Interval);
    EventCounter posted;
    debounce.installEventFilter(&posted);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    // Armed here first, so the other thread's call finds a fire already pending.
    debounce.startIfIdle();
    inOtherThread([&] { debounce.startIfIdle(); });
    QVERIFY(spy.wait());
    // No event of type 1001 reached the debounce for the cross-thread call made while pending.
    QCOMPARE(posted.count(QEvent::Type(1001)), 0);
    QTest::qWait(2 * Interval);
    QCOMPARE(spy.count(), 1);

    // from another thread while idle it starts the timer, in the object's own thread
    QThread* firedIn = nullptr;
    connect(&debounce, &Debounce::timeout, [&] { firedIn = QThread::currentThread(); });
    inOtherThread([&] { debounce.startIfIdle(); });
    // Checked right after the join, before this thread's event loop has run, so the pending state
    // is visible at once.
    QVERIFY(debounce.isPending());
    QVERIFY(spy.wait());
    // The cross-thread call made while idle delivered exactly one event of that type.
    QCOMPARE(posted.count(QEvent::Type(1001)), 1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(firedIn, QThread::currentThread());
}

void TestDebounce::restartFromAnotherThreadAlwaysTakesEffect()
{
    Debounce debounce(Interval);
    EventCounter posted;
    debounce.installEventFilter(&posted);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    debounce.startIfIdle();
    QElapsedTimer sinceRestart;
    inOtherThread([&] { debounce.restart(); });
    // Started only after the join returns, so the elapsed time is counted from after the restart
    // has finished.
    sinceRestart.start();
    qint64 firedAfter = -1;
    connect(&debounce, &Debounce::timeout, [&] { firedAfter = sinceRestart.elapsed(); });
    QVERIFY(spy.wait());
    QVERIFY2(firedAfter >= EarliestFire, qPrintable(QString::number(firedAfter)));
    // A cross-thread restart delivers one event of type 1002 even though a fire was already
    // pending.
    QCOMPARE(posted.count(QEvent::Type(1002)), 1);
    QTest::qWait(2 * Interval);
    QCOMPARE(spy.count(), 1);
}

void TestDebounce::cancelFromAnotherThread()
{
    Debounce debounce(Interval);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    debounce.startIfIdle();
    inOtherThread([&] { debounce.cancel(); });
    QTest::qWait(2 * Interval);
    QCOMPARE(spy.count(), 0);
    // The cross-thread cancel took effect without any event of the test's own causing a fire.
    QVERIFY(!debounce.isPending());

    // a cancel from another thread while idle posts nothing and breaks nothing
    inOtherThread([&] { debounce.cancel(); });
    // A start in this thread after that idle cancel must still lead to a fire.
    debounce.startIfIdle();
    QVERIFY(spy.wait());
}

void TestDebounce::manyThreadsStartingAtOnceFireOnce()
{
    Debounce debounce(Interval);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    std::vector<std::thread> threads;
    // Eight threads make 1600 calls to startIfIdle at once; exactly one timeout may follow.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                debounce.startIfIdle();
        });
    }
    for (auto& thread : threads)
        thread.join();
    QVERIFY(spy.wait());
    QTest::qWait(2 * Interval);
    QCOMPARE(spy.count(), 1);
}

void TestDebounce::otherTimersOfTheObjectAreIgnored()
{
    Debounce debounce(Interval);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    // A 1 ms timer on the debounce itself fires about twenty times in 20 ms; the debounce must not
    // mistake its timer events for its own.
    const int other = debounce.startTimer(1);
    QTest::qWait(20);
    debounce.killTimer(other);
    QCOMPARE(spy.count(), 0);
}

void TestDebounce::zeroIntervalFiresAtTheNextTurnOfTheLoop()
{
    Debounce debounce(0);
    QSignalSpy spy(&debounce, &Debounce::timeout);
    debounce.startIfIdle();
    // Even with a zero interval, nothing is emitted inside startIfIdle itself.
    QCOMPARE(spy.count(), 0);
    // Polls the event loop for up to a second until the single timeout arrives.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 1000);
}

LUMORA_TEST_MAIN(TestDebounce)
#include "tst_debounce.moc"
