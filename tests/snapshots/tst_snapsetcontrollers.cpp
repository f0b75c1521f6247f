/*
 * Tests the interval units and the two snap set controllers against fake windows that keep
 * whatever a controller last pushed to them. The timer controller gets a clock function that
 * returns m_now, so a test moves time by adding to m_now and calling on_snapshotTimer_timeout
 * itself instead of waiting for a timer. Every test starts from a fresh INI file in a temporary
 * directory. init writes default session values there: a 1 s interval, counter mode with 5 pages,
 * and a 10 s duration. A test overrides them with session() before it builds its controller, since
 * the window already shows the delay and duration right after construction. The manual controller
 * tests emit the window's and the manager's signals and check the counts and the allowed flags
 * that come back.
 */
#include "snapshots/intervalunit.h"
#include "snapshots/manualsnapsetcontroller.h"
#include "snapshots/snapsetcontrols.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/timersnapsetcontroller.h"

#include "core/settingskeys.h"

#include "support/testmain.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Records the last value of each setter; count stays -1 until the controller first sets it, and
// the manual test expects 0 right after construction.
struct FakeManualControl : ManualSnapSetControl {
    int count = -1;
    bool actions = true;
    bool scan = true;
    void setSnapshotsCount(const int& value) override { count = value; }
    void setActionAllowed(const bool& allowed) override { actions = allowed; }
    void setScanDocumentAllowed(const bool& allowed) override { scan = allowed; }
};

// isPaused starts true and count at -1, so a test can see that run() or the constructor really
// pushed a value to the window.
struct FakeTimerControl : TimerSnapSetControl {
    bool isPaused = true;
    int count = -1;
    qint64 delayMs = -1;
    qint64 durationMs = -1;
    QString delayUnit;
    QString durationUnit;
    void setPaused(bool paused) override { isPaused = paused; }
    void setSnapshotsCount(int value) override { count = value; }
    // Keeps only the unit's id, so tests compare units as plain strings such as "seconds".
    void setDelay(int ms, const IntervalUnit& unit) override
    {
        delayMs = ms;
        delayUnit = unit.id();
    }
    // Duration arrives as qint64 milliseconds; counter mode also sets it, from the quantity and
    // the interval.
    void setDuration(qint64 ms, const IntervalUnit& unit) override
    {
        durationMs = ms;
        durationUnit = unit.id();
    }
};

}  // namespace

class TestSnapSetControllers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void intervalUnits();
    void intervalMilliseconds_data();
    void intervalMilliseconds();

    void counterModeTakesQuantityPages_data();
    void counterModeTakesQuantityPages();
    void durationModePageCount_data();
    void durationModePageCount();
    void pausedTimeDoesNotCount_data();
    void pausedTimeDoesNotCount();
    void pauseHoldsTheEndOfAFinishedSet_data();
    void pauseHoldsTheEndOfAFinishedSet();
    void windowButtonsEndTheSet_data();
    void windowButtonsEndTheSet();

    void manualPagesAndScans();
    void recordingRefusesScans();

private:
    // Builds the fake window with new and hands it back through the out-parameter so the test can
    // read what the controller set on it.
    std::unique_ptr<TimerSnapSetController> timerController(FakeTimerControl** window);
    // Writes one key under the snap set session group, for example the group, a slash, then the
    // interval key.
    void session(const QString& key, const QVariant& value)
    {
        m_settings->setValue(SGroup::SnapSetSession + QLatin1Char('/') + key, value);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    // Fake clock in milliseconds, read by the controller through the lambda in timerController;
    // time only moves when a test adds to it.
    qint64 m_now = 0;
};

void TestSnapSetControllers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A new settings file in a new temporary directory for each test, so no values carry over from
    // one test to the next.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
    session(SKey::Interval, 1);
    session(SKey::IntervalUnit, QStringLiteral("seconds"));
    session(SKey::UseCounter, true);
    session(SKey::Quantity, 5);
    session(SKey::Duration, 10);
    session(SKey::DurationUnit, QStringLiteral("seconds"));
    // The clock restarts at 1,000,000 ms in every test.
    m_now = 1000000;
}

void TestSnapSetControllers::cleanup()
{
    // The settings go before the directory that holds their file.
    m_settings.reset();
    m_dir.reset();
}

std::unique_ptr<TimerSnapSetController> TestSnapSetControllers::timerController(FakeTimerControl** window)
{
    *window = new FakeTimerControl;
    // The lambda captures this, so the controller must not outlive the test object; it reads m_now
    // whenever it needs the time.
    return std::make_unique<TimerSnapSetController>(nullptr, m_settings.get(), *window, [this] { return m_now; });
}

void TestSnapSetControllers::intervalUnits()
{
    // One minute is 60,000,000,000 ns.
    QCOMPARE(intervalUnitFromId(QStringLiteral("minutes")).nanoseconds(), 60000000000LL);
    QCOMPARE(intervalUnitFromVariant(QStringLiteral("seconds")), IntervalUnit::Seconds);
    // An unknown id gives back an undefined unit with zero nanoseconds, not an error.
    const IntervalUnit& unknown = intervalUnitFromId(QStringLiteral("hours"));
    QVERIFY(unknown.isUndefined());
    QCOMPARE(unknown.nanoseconds(), 0);

    // Registering an id again keeps what was handed out valid and shows the new value there.
    const IntervalUnit& before = IntervalUnit::Minutes;
    registerIntervalUnit(IntervalUnit(QStringLiteral("minutes"), QStringLiteral("Minutes"), 60000000000LL));
    // The lookup returns the very object that IntervalUnit::Minutes names, so references taken
    // before the new registration still point to a live unit.
    QCOMPARE(&intervalUnitFromId(QStringLiteral("minutes")), &before);
}

void TestSnapSetControllers::intervalMilliseconds_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("seconds") << qint64(3) << "seconds" << qint64(3000);
    QTest::newRow("minutes") << qint64(2) << "minutes" << qint64(120000);
    // An unknown unit counts as seconds: 5 fortnights gives 5 × 1000 = 5000 ms.
    QTest::newRow("unknown unit counts as seconds") << qint64(5) << "fortnights" << qint64(5000);
    QTest::newRow("zero is one second") << qint64(0) << "seconds" << qint64(1000);
    // A count below one is treated as one: -4 minutes gives 1 × 60000 = 60000 ms.
    QTest::newRow("negative is one second") << qint64(-4) << "minutes" << qint64(60000);
}

void TestSnapSetControllers::intervalMilliseconds()
{
    QFETCH(qint64, count);
    QFETCH(QString, unit);
    QFETCH(qint64, ms);
    QCOMPARE(IntervalUnit::milliseconds(count, intervalUnitFromId(unit)), ms);
}

void TestSnapSetControllers::counterModeTakesQuantityPages_data()
{
    QTest::addColumn<int>("quantity");
    QTest::newRow("one page") << 1;
    QTest::newRow("five pages") << 5;
}

// With a 1 s interval and quantity N, the first page comes from run() and N - 1 timeouts follow,
// so the window shows a duration of (N - 1) × 1000 ms; for 5 pages that is 4000 ms.
void TestSnapSetControllers::counterModeTakesQuantityPages()
{
    QFETCH(int, quantity);
    session(SKey::Quantity, quantity);
    FakeTimerControl* window = nullptr;
    auto controller = timerController(&window);
    QCOMPARE(window->delayMs, 1000);
    QCOMPARE(window->durationMs, (quantity - 1) * 1000);
    QSignalSpy pages(controller.get(), &SnapSetController::snapshotRequired);
    QSignalSpy accepted(controller.get(), &SnapSetController::accepted);

    controller->run();
    // run() unpauses the window, which starts out paused in the fake.
    QVERIFY(!window->isPaused);
    // Each timeout moves the clock by exactly one interval; the set must not be finishing before
    // its last page.
    for (int n = 1; n < quantity; ++n) {
        QVERIFY(!controller->isFinishing());
        m_now += 1000;
        controller->on_snapshotTimer_timeout();
    }
    QCOMPARE(pages.count(), quantity);
    QCOMPARE(window->count, quantity);
    QVERIFY(controller->isFinishing());
    // accepted is not emitted together with the last page; waiting runs the event loop until it
    // arrives, and it must come only once.
    QVERIFY(accepted.wait(2000));
    QCOMPARE(accepted.count(), 1);
}

void TestSnapSetControllers::durationModePageCount_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qint64>("lateMs");  // how late every page fires
    QTest::addColumn<int>("pages");
    // 10 s every 2 s: pages at 0, 2, 4, 6, 8 and 10 s, six in all.
    QTest::newRow("10 s every 2 s") << 10 << 2 << "seconds" << qint64(0) << 6;
    // Pages 3 ms late each reach 10.015 s for the sixth page and still count six, so a little
    // lateness does not drop the last page.
    QTest::newRow("pages a little late") << 10 << 2 << "seconds" << qint64(3) << 6;
    QTest::newRow("5 s every second") << 5 << 1 << "seconds" << qint64(0) << 6;
    // A 1 s set with a 2 s interval keeps only the page that run() takes.
    QTest::newRow("shorter than the interval") << 1 << 2 << "seconds" << qint64(0) << 1;
    // The interval unit is always seconds here (see below), so 60 seconds every time over 2
    // minutes gives pages at 0, 60 and 120 s.
    QTest::newRow("2 minutes every minute") << 2 << 60 << "minutes" << qint64(0) << 3;
}

void TestSnapSetControllers::durationModePageCount()
{
    QFETCH(int, duration);
    QFETCH(int, interval);
    QFETCH(QString, unit);
    QFETCH(qint64, lateMs);
    QFETCH(int, pages);
    session(SKey::UseCounter, false);
    session(SKey::Duration, duration);
    session(SKey::DurationUnit, unit);
    session(SKey::Interval, interval);
    session(SKey::IntervalUnit, QStringLiteral("seconds"));
    FakeTimerControl* window = nullptr;
    auto controller = timerController(&window);
    // Duration mode has no quantity and reports -1.
    QCOMPARE(controller->quantity(), -1);
    // Only the duration takes the row's unit; the interval is always set in seconds.
    QCOMPARE(window->durationUnit, unit);

    controller->run();
    // The guard ends the loop after 1000 steps in case the controller never starts finishing.
    for (int guard = 0; !controller->isFinishing() && guard < 1000; ++guard) {
        m_now += interval * 1000 + lateMs;
        controller->on_snapshotTimer_timeout();
    }
    QCOMPARE(controller->pageCount(), pages);
    // Ends the set without accepting, so no accepted signal is left pending after the test.
    controller->rejectSnapSet();
}

void TestSnapSetControllers::pausedTimeDoesNotCount_data()
{
    QTest::addColumn<bool>("pausedAgain");
    QTest::newRow("paused once") << false;
    // The exit question pauses a set the user has paused already.
    QTest::newRow("paused again") << true;
}

// With a 10 s duration and a 2 s interval, pages come at clock times 0, 2, 6 (the resume), 8, 10
// and 12 s. The 3 s spent paused is left out, so these pages stand at 0, 2, 3, 5, 7 and 9 s of
// running time. The test expects the set to be finishing after the sixth page.
void TestSnapSetControllers::pausedTimeDoesNotCount()
{
    QFETCH(bool, pausedAgain);
    session(SKey::UseCounter, false);
    session(SKey::Interval, 2);
    FakeTimerControl* window = nullptr;
    auto controller = timerController(&window);
    QSignalSpy pages(controller.get(), &SnapSetController::snapshotRequired);
    controller->run();  // 0 s
    QVERIFY(!controller->isPaused());
    m_now += 2000;
    controller->on_snapshotTimer_timeout();  // 2 s
    m_now += 1000;
    controller->pauseSnapSet();
    QVERIFY(controller->isPaused());
    // pauseSnapSet does not push a paused state to the window; it stays as run() left it.
    QVERIFY(window->isPaused == false);  // the window shows Pause or Resume by itself
    m_now += 2000;
    if (pausedAgain)
        controller->pauseSnapSet();  // 5 s
    // A second pause on a paused set leaves it paused, and the later resume still starts the clock
    // from 6 s.
    QVERIFY(controller->isPaused());
    m_now += 1000;
    controller->resumeSnapSet();  // 6 s: the resume takes a page
    QVERIFY(!controller->isPaused());
    // Two timer pages plus the one the resume takes.
    QCOMPARE(pages.count(), 3);
    for (int at : {8, 10}) {
        m_now += 2000;
        controller->on_snapshotTimer_timeout();
        QVERIFY2(!controller->isFinishing(), qPrintable(QString::number(at)));
    }
    m_now += 2000;
    controller->on_snapshotTimer_timeout();  // 12 s, 9 s of running time
    QVERIFY(controller->isFinishing());
    QCOMPARE(pages.count(), 6);
    controller->rejectSnapSet();
}

void TestSnapSetControllers::pauseHoldsTheEndOfAFinishedSet_data()
{
    QTest::addColumn<bool>("counterMode");
    QTest::addColumn<int>("pages");
    QTest::newRow("three pages") << true << 3;
    QTest::newRow("duration shorter than the interval") << false << 1;
}

// The exit question (or the user's Pause) comes after the last page, while the set waits to
// end: nothing ends while it is paused, and the resume ends it without another page.
void TestSnapSetControllers::pauseHoldsTheEndOfAFinishedSet()
{
    QFETCH(bool, counterMode);
    QFETCH(int, pages);
    session(SKey::UseCounter, counterMode);
    session(SKey::Quantity, 3);
    session(SKey::Interval, 2);
    session(SKey::Duration, 1);
    FakeTimerControl* window = nullptr;
    auto controller = timerController(&window);
    QSignalSpy requested(controller.get(), &SnapSetController::snapshotRequired);
    QSignalSpy accepted(controller.get(), &SnapSetController::accepted);
    controller->run();
    while (!controller->isFinishing() && requested.count() < pages) {
        m_now += 1000;
        controller->on_snapshotTimer_timeout();
    }
    QVERIFY(controller->isFinishing());
    // The pause comes after the set is already finishing.
    controller->pauseSnapSet();

    // Answered well after the set would have ended: a timer started after its end, and longer.
    QTimer answer;
    answer.setSingleShot(true);
    QSignalSpy answered(&answer, &QTimer::timeout);
    answer.start(250);
    QVERIFY(answered.wait(5000));
    QCOMPARE(accepted.count(), 0);
    QVERIFY(controller->isPaused());
    QVERIFY(controller->isFinishing());

    // Resuming a finishing set ends it, and the checks below show that no extra page is taken.
    controller->resumeSnapSet();
    QVERIFY(accepted.wait(5000));
    QCOMPARE(requested.count(), pages);
    QCOMPARE(controller->pageCount(), pages);
    QCOMPARE(window->count, pages);
}

void TestSnapSetControllers::windowButtonsEndTheSet_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("Create SnapSet") << true;
    QTest::newRow("Cancel") << false;
}

// Quantity 50 keeps the set from ending by itself; only the page that run() takes exists before
// the window's button ends the set.
void TestSnapSetControllers::windowButtonsEndTheSet()
{
    QFETCH(bool, create);
    session(SKey::Quantity, 50);
    FakeTimerControl* window = nullptr;
    auto controller = timerController(&window);
    QSignalSpy accepted(controller.get(), &SnapSetController::accepted);
    QSignalSpy rejected(controller.get(), &SnapSetController::rejected);
    QSignalSpy pages(controller.get(), &SnapSetController::snapshotRequired);
    controller->run();
    if (create)
        emit window->accepted();
    else
        emit window->rejected();
    QVERIFY((create ? accepted : rejected).wait(2000));
    // Exactly one of accepted and rejected is emitted.
    QCOMPARE(accepted.count() + rejected.count(), 1);
    // The set's timer has stopped: no more pages come.
    QTest::qWait(50);
    QCOMPARE(pages.count(), 1);
}

void TestSnapSetControllers::manualPagesAndScans()
{
    // A manager with an empty message bus is enough here, since the test emits the manager's
    // completion signals itself.
    SnapshotManager manager(MessageBus(), m_settings.get(), nullptr);
    auto* window = new FakeManualControl;
    ManualSnapSetController controller(&manager, window);
    // The controller sets the window's count to 0 when it is built.
    QCOMPARE(window->count, 0);
    QSignalSpy pages(&controller, &SnapSetController::snapshotRequired);
    QSignalSpy scans(&controller, &SnapSetController::scanDocumentRequired);
    controller.run();
    QVERIFY(window->isVisible());
    for (int n = 0; n < 3; ++n)
        emit window->snapshot();
    // Polled, because the page requests may reach the spy through the event loop.
    QTRY_COMPARE(pages.count(), 3);
    QCOMPARE(window->count, 3);

    emit window->scanDocument();
    QTRY_COMPARE(scans.count(), 1);
    // While a scan waits for its page, the window's actions are off until the manager reports
    // completion, which also counts the scan as the fourth page.
    QVERIFY(!window->actions);
    emit manager.snapshotCompleted();
    QVERIFY(window->actions);
    QCOMPARE(window->count, 4);

    // A cancelled scan gives the buttons back without a page; the old connections are gone.
    emit window->scanDocument();
    QTRY_COMPARE(scans.count(), 2);
    // snapshotRejected turns the actions back on and adds no page; the later snapshotCompleted
    // must not count either, because the connections made for that scan are gone.
    emit manager.snapshotRejected();
    QVERIFY(window->actions);
    QCOMPARE(window->count, 4);
    emit manager.snapshotCompleted();
    QCOMPARE(window->count, 4);
}

void TestSnapSetControllers::recordingRefusesScans()
{
    auto* window = new FakeManualControl;
    // The manager may be null here, since no page or scan is asked for.
    ManualSnapSetController controller(nullptr, window);
    // Set before run(): the window comes up with scanning already refused, and ending the
    // recording allows it again.
    controller.setRecordingActive(true);
    controller.run();
    QVERIFY(!window->scan);
    controller.setRecordingActive(false);
    QVERIFY(window->scan);
}

LUMORA_TEST_MAIN(TestSnapSetControllers)
#include "tst_snapsetcontrollers.moc"
