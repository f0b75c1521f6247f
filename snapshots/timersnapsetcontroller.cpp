/*
 * Drives a timed snap set. A repeating timer asks for a page each interval, and run() takes the
 * first page at once. A short single-shot timer accepts the set once the page count, or the
 * elapsed time net of pauses, reaches the limit. The constructor reads the interval, its unit and
 * either a page quantity or a duration from the session settings group, and shows them in the
 * control window. That window's pause, resume, accept and reject signals come back queued. Paused
 * time is measured with the injectable clock, and a finish that was pending when the set paused is
 * held until resume, which then takes no page.
 */
#include "snapshots/timersnapsetcontroller.h"

#include "core/settingskeys.h"
#include "snapshots/intervalunit.h"
#include "snapshots/snapsetcontrols.h"

#include <QElapsedTimer>
#include <QSettings>

namespace {

// The finish timer's interval: acceptSnapSet() runs this long after the last page, unless a pause
// stops and holds it.
constexpr int FinishDelayMs = 100;

// Milliseconds since the first call, from a function-local QElapsedTimer that is started once, on
// that call; it is the clock used when the constructor is given none.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// A unit that names nothing registered counts as seconds.
const IntervalUnit& knownUnit(const QVariant& stored)
{
    const IntervalUnit& unit = intervalUnitFromId(stored.toString());
    // A unit whose length is zero or negative is taken as unregistered.
    return unit.nanoseconds() > 0 ? unit : IntervalUnit::Seconds;
}

}  // namespace

// An empty Clock falls back to monotonicMs, so only tests need to pass one.
TimerSnapSetController::TimerSnapSetController(QObject* parent, QSettings* settings, TimerSnapSetControl* window,
    Clock clock)
    : SnapSetController(parent)
    , m_clock(clock ? std::move(clock) : Clock(monotonicMs))
    , m_window(window)
{
    m_snapshotTimer.setParent(this);
    m_finish.setParent(this);
    m_finish.setSingleShot(true);
    m_finish.setInterval(FinishDelayMs);
    connect(&m_finish, &QTimer::timeout, this, &TimerSnapSetController::acceptSnapSet);
    connect(&m_snapshotTimer, &QTimer::timeout, this, &TimerSnapSetController::on_snapshotTimer_timeout);

    const auto value = [settings](const QString& key) {
        return readSetting(settings, SGroup::SnapSetSession, key);
    };
    const IntervalUnit& intervalUnit = knownUnit(value(SKey::IntervalUnit));
    // The stored interval is turned into milliseconds in its own unit, and the window is given the
    // same unit so it shows the value as it was set.
    m_interval = IntervalUnit::milliseconds(value(SKey::Interval).toLongLong(), intervalUnit);
    m_window->setDelay(int(m_interval), intervalUnit);
    if (value(SKey::UseCounter).toBool()) {
        // A stored quantity below 1 is raised to 1, so a counter set always takes at least its
        // first page.
        m_quantity = qMax(1, value(SKey::Quantity).toInt());
        // The last page falls (quantity − 1) intervals after the first: 5 pages at 2000 ms give
        // 8000 ms. In counter mode maybeFinish() counts pages and never reads this value.
        m_limit = (m_quantity - 1) * m_interval;
        m_window->setDuration(m_limit, intervalUnit);
    } else {
        const IntervalUnit& durationUnit = knownUnit(value(SKey::DurationUnit));
        // A hundredth of the interval lets a page that fires a little late still count.
        m_limit = IntervalUnit::milliseconds(value(SKey::Duration).toLongLong(), durationUnit) + m_interval / 100;
        m_window->setDuration(m_limit, durationUnit);
        // -1 makes maybeFinish() use the duration test.
        m_quantity = -1;
    }
    m_window->setSnapshotsCount(0);
    m_snapshotTimer.setInterval(int(m_interval));

    connect(m_window, &TimerSnapSetControl::paused, this, &TimerSnapSetController::pauseSnapSet, Qt::QueuedConnection);
    connect(m_window, &TimerSnapSetControl::resumed, this, &TimerSnapSetController::resumeSnapSet, Qt::QueuedConnection);
    connect(m_window, &QDialog::accepted, this, &TimerSnapSetController::acceptSnapSet, Qt::QueuedConnection);
    connect(m_window, &QDialog::rejected, this, &TimerSnapSetController::rejectSnapSet, Qt::QueuedConnection);
}

TimerSnapSetController::~TimerSnapSetController()
{
    delete m_window.data();
}

QWidget* TimerSnapSetController::controlDialog() const
{
    return m_window;
}

void TimerSnapSetController::run()
{
    m_window->setPaused(false);
    m_window->show();
    // Elapsed time is measured from here, with paused time taken off.
    m_pausedTime = 0;
    m_runStart = m_clock();
    m_snapshotTimer.start();
    // The first page is taken immediately instead of one interval after the start.
    on_snapshotTimer_timeout();
}

void TimerSnapSetController::on_snapshotTimer_timeout()
{
    emit snapshotRequired();
    // The page counts as soon as it is requested. The window can already be gone at shutdown,
    // hence the QPointer check.
    ++m_pageCount;
    if (m_window)
        m_window->setSnapshotsCount(m_pageCount);
    maybeFinish();
}

void TimerSnapSetController::maybeFinish()
{
    // Duration mode asks whether the next page would land at or past the limit. Interval 1000 ms
    // and duration 5000 ms give a limit of 5010 ms. After the page at 4000 ms: 4000 + 1000 = 5000
    // < 5010, so it goes on. After the page at 5000 ms: 6000 ≥ 5010, so it finishes with 6 pages.
    const bool finished = m_quantity > 0 ? m_pageCount >= m_quantity
                                         : m_clock() - m_runStart + m_interval - m_pausedTime >= m_limit;
    // The check runs after every page, so a finish already counting down is not restarted and its
    // delay is not pushed back.
    if (finished && !m_finish.isActive())
        m_finish.start();
}

void TimerSnapSetController::pauseSnapSet()
{
    // Pausing a paused set keeps the time it has been paused already.
    if (m_pauseStart < 0)
        m_pauseStart = m_clock();
    // Stopping the repeating timer drops the part of the interval already run; resume takes a page
    // at once and starts a full interval.
    m_snapshotTimer.stop();
    // A set with all its pages ends only once resumed: nothing of it may end under a question.
    if (m_finish.isActive()) {
        m_finish.stop();
        m_finishHeld = true;
    }
}

void TimerSnapSetController::stopSnapSet()
{
    m_snapshotTimer.stop();
    m_finish.stop();
    // Clearing the hold keeps a later resume from restarting the finish of a set that has already
    // ended.
    m_finishHeld = false;
}

void TimerSnapSetController::resumeSnapSet()
{
    // Only a real pause adds to the paused time; a resume without a pause adds nothing.
    if (m_pauseStart >= 0)
        m_pausedTime += m_clock() - m_pauseStart;
    m_pauseStart = -1;
    if (m_finishHeld) {
        m_finishHeld = false;
        // The held finish restarts with its full delay, not with the part that was left.
        m_finish.start();
        return;
    }
    // A resume without a held finish behaves like run(): the timer restarts and a page is taken at
    // once.
    m_snapshotTimer.start();
    on_snapshotTimer_timeout();
}

void TimerSnapSetController::acceptSnapSet()
{
    // Both timers stop before the signal, so nothing fires while listeners act on the end.
    stopSnapSet();
    emit accepted();
}

void TimerSnapSetController::rejectSnapSet()
{
    stopSnapSet();
    emit rejected();
}
