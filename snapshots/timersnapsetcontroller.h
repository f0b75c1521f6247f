#pragma once

#include "snapshots/snapsetcontroller.h"
#include "snapshots/snapsetcontrols.h"

#include <QPointer>

#include <QTimer>

#include <functional>

class QSettings;

// Pages on a fixed interval, the first at once, until a number of pages or a total duration is
// reached (read from "snapSetSession"); Pause, Resume, Cancel and Create SnapSet in its window.
class TimerSnapSetController : public SnapSetController
{
    Q_OBJECT

public:
    // A monotonic time in milliseconds; replaced by tests.
    using Clock = std::function<qint64()>;

    // Takes `window` over.
    TimerSnapSetController(QObject* parent, QSettings* settings, TimerSnapSetControl* window, Clock clock = Clock());
    ~TimerSnapSetController() override;

    void run() override;
    QWidget* controlDialog() const override;
    bool isPaused() const override { return m_pauseStart >= 0; }
    void stopSnapSet() override;

    qint64 intervalMs() const { return m_interval; }
    qint64 limitMs() const { return m_limit; }
    // -1 in duration mode.
    int quantity() const { return m_quantity; }
    int pageCount() const { return m_pageCount; }
    // Whether the set has taken its last page and ends after the finishing delay, which a pause
    // holds.
    bool isFinishing() const { return m_finish.isActive() || m_finishHeld; }

public slots:
    void acceptSnapSet() override;
    void rejectSnapSet() override;
    void pauseSnapSet() override;
    void resumeSnapSet() override;
    void on_snapshotTimer_timeout();

private:
    void maybeFinish();

    Clock m_clock;
    QTimer m_snapshotTimer;
    QTimer m_finish;
    qint64 m_runStart = -1;
    qint64 m_pauseStart = -1;
    qint64 m_pausedTime = 0;  // ms
    // The finishing delay was stopped by a pause; the resume starts it again and takes no page.
    bool m_finishHeld = false;
    // Duration mode: no page is taken at or after this time; counter mode: only shown. ms.
    qint64 m_limit = 0;
    qint64 m_interval = 0;  // ms, at least one second
    int m_pageCount = 0;
    int m_quantity = -1;
    // Owned; also a child of the main window, which may delete it first at shutdown.
    QPointer<TimerSnapSetControl> m_window;
};
