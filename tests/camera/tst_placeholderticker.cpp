/*
 * Tests FakeCamera as the placeholder ticker: init sets the period and stops it, delayedStart arms
 * one pending start that then emits update periodically, and stop cancels both the pending start
 * and the ticking. Timing checks compare wall time against coarseTimerEarliestMs, because the
 * delay runs on a coarse timer and may fire somewhat early.
 */
#include "camera/fakecamera.h"

#include "support/coarsetimer.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

class TestPlaceholderTicker : public QObject
{
    Q_OBJECT

private slots:
    void ticksAfterTheDelay();
    void pendingStartIsNotPushedBack();
    void negativeDelayKeepsTheLastOne();
    void stopCancelsPendingStart();
    void startingTwiceTicksOnce_data();
    void startingTwiceTicksOnce();
    void initStopsAndSetsPeriod();
};

void TestPlaceholderTicker::ticksAfterTheDelay()
{
    FakeCamera ticker;
    ticker.init(100, QSize(), FakeCamera::FillFrameKind::Solid);
    QSignalSpy ticks(&ticker, &FakeCamera::update);
    QElapsedTimer clock;
    clock.start();
    // After the call a start is pending but no ticks arrive yet, which is the state between the
    // two checks below.
    ticker.delayedStart(60);
    QVERIFY(ticker.isStartPending());
    QVERIFY(!ticker.isTicking());
    QVERIFY(ticks.wait(2000));
    QVERIFY(clock.elapsed() >= testsupport::coarseTimerEarliestMs(60));  // the delay is a coarse timer
    QVERIFY(ticker.isTicking());
    QVERIFY(ticks.wait(2000));  // and goes on ticking
}

void TestPlaceholderTicker::pendingStartIsNotPushedBack()
{
    // A reference timer of half the first delay, started with it, fires before the first delay
    // ends however late the event loop runs: timers that are due fire in the order of their deadlines.
    FakeCamera ticker;
    ticker.init(100, QSize(), FakeCamera::FillFrameKind::Solid);
    QSignalSpy ticks(&ticker, &FakeCamera::update);
    QTimer halfway;
    halfway.setSingleShot(true);
    halfway.setTimerType(Qt::PreciseTimer);
    bool tickingHalfway = false;
    connect(&halfway, &QTimer::timeout, this, [&]() { tickingHalfway = ticker.isTicking(); });
    QSignalSpy halfwayPassed(&halfway, &QTimer::timeout);

    QElapsedTimer clock;
    clock.start();
    // The first delay of 600 is armed at the same time as the 300 reference timer.
    ticker.delayedStart(600);
    halfway.start(300);
    QTest::qWait(20);
    // A second request while a start is pending does not reschedule it, even with a shorter delay.
    ticker.delayedStart(10);
    QVERIFY(ticks.wait(5000));
    QCOMPARE(halfwayPassed.count(), 1);
    QVERIFY2(!tickingHalfway, "the later, shorter delay started the ticking");
    QVERIFY2(clock.elapsed() >= testsupport::coarseTimerEarliestMs(600), "the first delay holds");

    // The shorter delay applies to the next start: the ticking starts before half the old delay.
    ticker.stop();
    // A negative delay reuses the last one given, which is now 10, so ticking starts before the
    // 300 reference fires.
    ticker.delayedStart(-1);
    halfway.start(300);
    QVERIFY(halfwayPassed.wait(5000));
    QVERIFY2(tickingHalfway, "the next start kept the old delay");
    QVERIFY(ticks.wait(5000));
}

void TestPlaceholderTicker::negativeDelayKeepsTheLastOne()
{
    FakeCamera ticker;
    ticker.init(100, QSize(), FakeCamera::FillFrameKind::Solid);
    QSignalSpy ticks(&ticker, &FakeCamera::update);
    // The delay of 200 is remembered even though stop cancels this start.
    ticker.delayedStart(200);
    ticker.stop();
    QElapsedTimer clock;
    clock.start();
    // The negative delay reuses the remembered 200, so the first tick cannot come sooner than
    // that.
    ticker.delayedStart(-1);
    QVERIFY(ticks.wait(2000));
    QVERIFY(clock.elapsed() >= testsupport::coarseTimerEarliestMs(200));
}

void TestPlaceholderTicker::stopCancelsPendingStart()
{
    FakeCamera ticker;
    ticker.init(100, QSize(), FakeCamera::FillFrameKind::Solid);
    QSignalSpy ticks(&ticker, &FakeCamera::update);
    ticker.delayedStart(20);
    ticker.stop();
    // Stopping clears the pending flag, and the wait below shows that no tick follows.
    QVERIFY(!ticker.isStartPending());
    QTest::qWait(100);
    QCOMPARE(ticks.count(), 0);
    QVERIFY(!ticker.isTicking());
}

void TestPlaceholderTicker::startingTwiceTicksOnce_data()
{
    QTest::addColumn<bool>("delayed");
    QTest::newRow("start, start") << false;
    QTest::newRow("delayed start, start") << true;
}

void TestPlaceholderTicker::startingTwiceTicksOnce()
{
    QFETCH(bool, delayed);
    FakeCamera ticker;
    ticker.init(100, QSize(), FakeCamera::FillFrameKind::Solid);
    int ticks = 0;
    int ticksPerTimeout = 0;
    connect(&ticker, &FakeCamera::update, this, [&] { ++ticks; });
    // Starting again, after a start or a pending delayed start, must not add a second timer
    // connection.
    ticker.start();
    if (delayed) {
        ticker.delayedStart(0);
        QTest::qWait(30);
    }
    ticker.start();
    // One timer timeout must give one tick, however often the ticker was started.
    QSignalSpy spy(&ticker, &FakeCamera::update);
    QVERIFY(spy.wait(2000));
    ticksPerTimeout = spy.count();
    // A second connection would give two update emissions for one timeout and make this count 2.
    QCOMPARE(ticksPerTimeout, 1);
    ticker.stop();
    const int stoppedAt = ticks;
    QTest::qWait(50);
    // No further ticks arrive after stop.
    QCOMPARE(ticks, stoppedAt);
}

void TestPlaceholderTicker::initStopsAndSetsPeriod()
{
    FakeCamera ticker;
    // A fresh ticker's period is 66 before any init.
    QCOMPARE(ticker.period(), 66);
    ticker.start();
    // init stops the running ticker, and 25 gives a period of 40, which is 1000 / 25.
    ticker.init(25, QSize(640, 480), FakeCamera::FillFrameKind::Solid);
    QVERIFY(!ticker.isTicking());
    QCOMPARE(ticker.period(), 40);
}

LUMORA_TEST_MAIN(TestPlaceholderTicker)
#include "tst_placeholderticker.moc"
