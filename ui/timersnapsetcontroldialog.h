#pragma once

#include "snapshots/snapsetcontrols.h"
#include "ui/snapsetwindowfollower.h"
#include "view/widgethelper.h"

class QLabel;
class QPushButton;

// The floating "Auto SnapSet" window: Pause or Resume, Cancel, Create SnapSet, and the delay,
// duration and page count of the running timer set.
class TimerSnapSetControlDialog : public TimerSnapSetControl, public WidgetHelper
{
    Q_OBJECT

public:
    explicit TimerSnapSetControlDialog(QWidget* parent);

    void setPaused(bool paused) override;
    void setSnapshotsCount(int count) override;
    void setDelay(int ms, const IntervalUnit& unit) override;
    void setDuration(qint64 ms, const IntervalUnit& unit) override;
    void setVisible(bool visible) override;

    // Hidden with the minimised main window and back with it; the application's event filter
    // calls this by name.
    Q_INVOKABLE void followMainWindow(bool mainWindowMinimised);

    // `ms` in whole units, rounded down; a unit without a length counts as seconds.
    static qint64 msToUnit(qint64 ms, const IntervalUnit& unit);

private slots:
    void on_pauseButton_clicked();
    void on_resumeButton_clicked();
    void on_cancelButton_clicked();
    void on_accepButton_clicked();

private:
    static QString unitName(const IntervalUnit& unit);

    QPushButton* m_pauseButton;
    QPushButton* m_resumeButton;
    QPushButton* m_acceptButton;
    QLabel* m_delayLabel;
    QLabel* m_delayUnitsLabel;
    QLabel* m_durationLabel;
    QLabel* m_durationUnitsLabel;
    QLabel* m_countLabel;
    SnapSetWindowFollower m_follower{this};
    bool m_paused = false;
};
