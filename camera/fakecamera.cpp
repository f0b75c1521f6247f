/*
 * Runs a repeating tick timer whose timeout emits update(). start() ticks at once, while
 * delayedStart() goes through a debounce made on first use, so repeated requests collapse into one
 * pending start. stop() cancels both.
 */
#include "camera/fakecamera.h"

#include "camera/retimeddebounce.h"

#include <QSize>

FakeCamera::FakeCamera(QObject* parent)
    : QObject(parent)
{
    m_tickTimer.setSingleShot(false);
    // Connected once: starting again only restarts the timer, so ticks never double up.
    connect(&m_tickTimer, &QTimer::timeout, this, &FakeCamera::update);
}

FakeCamera::~FakeCamera()
{
    stop();
}

void FakeCamera::init(int fps, const QSize&, const FillFrameKind&)
{
    m_tickTimer.stop();
    // An fps of zero or less keeps the previous period; 30 fps gives 1000 / 30 = 33 ms.
    if (fps > 0)
        m_period = 1000 / fps;
}

void FakeCamera::delayedStart(int delay)
{
    if (delay >= 0)
        m_startDelay = delay;
    startRetimedDebounce(m_delayedStart, m_startDelay, this, &FakeCamera::onDelayedStart);
}

void FakeCamera::onDelayedStart()
{
    m_tickTimer.start(m_period);
}

void FakeCamera::start()
{
    onDelayedStart();
}

void FakeCamera::stop()
{
    if (m_delayedStart)
        m_delayedStart->cancel();
    m_tickTimer.stop();
}

bool FakeCamera::isStartPending() const
{
    return m_delayedStart && m_delayedStart->isPending();
}
