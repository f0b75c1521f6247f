/*
 * Tests a frame ticker built from three pieces: ThreadEventTimer, which turns a frame rate into a
 * tick period and emits timeOut; its private waiter, whose period absorbs time corrections; and
 * VideoFpsTimeCorrection, which measures each run of ticks against a clock and reports how far to
 * shorten or lengthen the period. The correction tests inject a FakeClock through a callable and
 * move it by hand, so they are deterministic. Only tickerTicksInOwnerThreadAndStops runs on real
 * time and waits on the event loop.
 */
#include "support/testmain.h"

#include "core/timedmutex.h"
#include "recording/threadeventtimer.h"
#include "recording/threadeventtimerprivate.h"
#include "recording/videofpstimecorrection.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {
// A steady clock the test moves by hand.
struct FakeClock
{
    // Starts an hour past the clock's epoch; the tests only ever move it forward.
    steady_clock::time_point now{steady_clock::time_point{} + 1h};
    VideoFpsTimeCorrection::Clock function()
    {
        // The lambda captures this, so the clock must outlive any correction built from it, and
        // every call sees later changes to now.
        return [this] { return now; };
    }
};

// Runs `ticks` ticks, the whole run lasting `run`, and returns the last result and correction.
bool runInterval(VideoFpsTimeCorrection& correction, FakeClock& clock, int ticks, microseconds run,
                 microseconds& result)
{
    bool corrected = false;
    for (int i = 0; i < ticks; ++i) {
        // Integer division drops the remainder, so the last tick gets it and the ticks add up to
        // exactly run: 1000011us over 25 ticks is 24 steps of 40000us and a last step of 40011us.
        clock.now += run / ticks;
        if (i == ticks - 1)
            clock.now += run % ticks;
        corrected = correction.checkNeedCorrection(result);
    }
    // Earlier ticks' results are overwritten; only the last tick's flag and result survive.
    return corrected;
}
}  // namespace

class TestFrameTicker : public QObject
{
    Q_OBJECT
private slots:
    void periodFromRate_data();
    void periodFromRate();
    void correctionAdjustsWaiterPeriod_data();
    void correctionAdjustsWaiterPeriod();
    void correctionIgnoredWhileIdle();
    void tickerTicksInOwnerThreadAndStops();
    void correctionPerInterval_data();
    void correctionPerInterval();
    void correctionInactiveUntilCleared();
    void recordedTimeTruncatesToSeconds();
};

void TestFrameTicker::periodFromRate_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("periodUs");
    QTest::newRow("25") << 25 << qint64(40000);
    // The period rounds to the nearest microsecond: 1000000 / 30 is 33333.3, giving 33333, and
    // 1000000 / 24 is 41666.7, giving 41667.
    QTest::newRow("30 rounds") << 30 << qint64(33333);
    QTest::newRow("24 rounds up") << 24 << qint64(41667);
    QTest::newRow("0 ignored") << 0 << qint64(0);
    QTest::newRow("negative ignored") << -5 << qint64(0);
}

void TestFrameTicker::periodFromRate()
{
    QFETCH(int, fps);
    QFETCH(qint64, periodUs);
    ThreadEventTimer timer;
    timer.init(fps);
    QCOMPARE(qint64(timer.period().count()), periodUs);
}

void TestFrameTicker::correctionAdjustsWaiterPeriod_data()
{
    QTest::addColumn<QList<qint64>>("corrections");
    QTest::addColumn<qint64>("periodUs");
    QTest::newRow("shorter") << QList<qint64>{-1600} << qint64(38400);
    // Corrections add up: 40000 - 1600 - 1600 + 40 = 36840.
    QTest::newRow("accumulates") << QList<qint64>{-1600, -1600, 40} << qint64(36840);
    QTest::newRow("negative result restores base") << QList<qint64>{-50000} << qint64(40000);
    QTest::newRow("zero result restores base") << QList<qint64>{-40000} << qint64(40000);
    // The corrections add up to -49900 here, which would make the period negative, so the base
    // 40000 is used.
    QTest::newRow("restore after drift") << QList<qint64>{100, -50000} << qint64(40000);
}

void TestFrameTicker::correctionAdjustsWaiterPeriod()
{
    QFETCH(QList<qint64>, corrections);
    QFETCH(qint64, periodUs);
    ThreadEventTimerPrivate waiter;
    TimedMutex lock;
    waiter.init(40000us, &lock);
    for (qint64 c : corrections)
        waiter.setTimeCorrection(microseconds(c));
    QCOMPARE(qint64(waiter.period().count()), periodUs);
}

void TestFrameTicker::correctionIgnoredWhileIdle()
{
    ThreadEventTimer timer;
    timer.init(25);
    // Before start the correction is dropped and the period stays at the base.
    timer.setTimeCorrection(-1000us);
    QCOMPARE(timer.currentPeriod(), 40000us);
    timer.stop();  // idle: nothing to stop
    QVERIFY(!timer.isRunning());

    timer.start();
    QVERIFY(timer.isRunning());
    timer.setTimeCorrection(0us);
    QCOMPARE(timer.currentPeriod(), 40000us);
    timer.setTimeCorrection(-1000us);
    // While running the same correction applies: 40000 - 1000 = 39000.
    QCOMPARE(timer.currentPeriod(), 39000us);
    timer.stop();
    timer.setTimeCorrection(-1000us);
    // After stop the period reads the base again and a new correction is dropped.
    QCOMPARE(timer.currentPeriod(), 40000us);
}

void TestFrameTicker::tickerTicksInOwnerThreadAndStops()
{
    ThreadEventTimer timer;
    timer.init(100);
    QThread* owner = QThread::currentThread();
    int ticks = 0;
    bool inOwnerThread = true;
    connect(&timer, &ThreadEventTimer::timeOut, this, [&] {
        ++ticks;
        inOwnerThread = inOwnerThread && QThread::currentThread() == owner;
    });
    QElapsedTimer clock;
    clock.start();
    timer.start();
    timer.start();  // a second start must not add a second ticker thread
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 2000);
    timer.stop();
    QVERIFY(inOwnerThread);
    // Ten 10 ms periods cannot come faster than 100 ms; two tickers would tick twice as fast.
    QVERIFY2(clock.elapsed() >= 90, qPrintable(QString::number(clock.elapsed())));
    // Delivers any tick already posted to the owner thread before stop, so a late one cannot raise
    // ticks during the wait below.
    QCoreApplication::processEvents();
    const int afterStop = ticks;
    QTest::qWait(50);
    QCOMPARE(ticks, afterStop);

    timer.start();  // restartable after a stop
    QVERIFY(timer.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(ticks > afterStop, 2000);
}

void TestFrameTicker::correctionPerInterval_data()
{
    QTest::addColumn<qint64>("intervalUs");
    QTest::addColumn<qint64>("correctionUs");
    QTest::newRow("exact second") << qint64(1000000) << qint64(0);
    QTest::newRow("10 us off is noise") << qint64(1000010) << qint64(0);
    QTest::newRow("11 us slow") << qint64(1000011) << qint64(0);  // -11 / 25 truncates to 0
    // 40000us too slow divided over 25 ticks gives -1600us per tick; the fast rows work the same
    // way: 1000 / 25 = 40 and 300 / 25 = 12.
    QTest::newRow("slow 40 ms") << qint64(1040000) << qint64(-1600);
    QTest::newRow("fast 1 ms") << qint64(999000) << qint64(40);
    QTest::newRow("fast 300 us") << qint64(999700) << qint64(12);
}

void TestFrameTicker::correctionPerInterval()
{
    QFETCH(qint64, intervalUs);
    QFETCH(qint64, correctionUs);
    FakeClock clock;
    VideoFpsTimeCorrection correction(clock.function());
    // After this the 25th tick closes an interval that is measured against one second.
    correction.clear(25, 1);

    // A value that is not 0 shows that the silent ticks overwrite the result with 0.
    microseconds result(-999);
    // Ticks 1 to 24 report nothing and give 0.
    for (int i = 0; i < 24; ++i) {
        QVERIFY(!correction.checkNeedCorrection(result));
        QCOMPARE(result, 0us);
    }
    // The first 24 ticks happen at the same instant; the whole interval elapses just before the
    // 25th.
    clock.now += microseconds(intervalUs);
    QVERIFY(correction.checkNeedCorrection(result));
    QCOMPARE(qint64(result.count()), correctionUs);
    QCOMPARE(qint64(correction.lastCorrection()), correctionUs);

    // The next interval is measured from the 25th tick, not from clear().
    QVERIFY(runInterval(correction, clock, 25, 1s, result));
    QCOMPARE(result, 0us);
}

void TestFrameTicker::correctionInactiveUntilCleared()
{
    FakeClock clock;
    VideoFpsTimeCorrection correction(clock.function());
    microseconds result(123);
    for (int i = 0; i < 30; ++i)
        QVERIFY(!correction.checkNeedCorrection(result));
    QCOMPARE(result, 123us);
}

void TestFrameTicker::recordedTimeTruncatesToSeconds()
{
    FakeClock clock;
    VideoFpsTimeCorrection correction(clock.function());
    clock.now += 30s;
    // Time before clear() is not counted, so the 30s already on the clock do not show.
    correction.clear(25, 1);
    QCOMPARE(correction.recordedTime(), QTime(0, 0, 0));
    clock.now += 59900ms;
    // 59.9s reads as 59s: the time is truncated, not rounded.
    QCOMPARE(correction.recordedTime(), QTime(0, 0, 59));
    QCOMPARE(correction.elapsed(), 59900ms);
    clock.now += 3600s;
    // 3659.9s since clear() truncates to 1:00:59.
    QCOMPARE(correction.recordedTime(), QTime(1, 0, 59));
}

LUMORA_TEST_MAIN(TestFrameTicker)
#include "tst_frameticker.moc"
