#pragma once

#include <QDialog>

class IntervalUnit;

// What the manual snap-set controller needs of its floating window; the window itself lives
// in the user interface.
class ManualSnapSetControl : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    virtual void setSnapshotsCount(const int& count) = 0;
    // Both page buttons.
    virtual void setActionAllowed(const bool& allowed) = 0;
    virtual void setScanDocumentAllowed(const bool& allowed) = 0;

signals:
    void snapshot();
    void scanDocument();
};

// What the timer snap-set controller needs of its floating window. Cancel and Create SnapSet
// emit rejected() and accepted() and leave the window open.
class TimerSnapSetControl : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    virtual void setPaused(bool paused) = 0;
    virtual void setSnapshotsCount(int count) = 0;
    virtual void setDelay(int ms, const IntervalUnit& unit) = 0;
    virtual void setDuration(qint64 ms, const IntervalUnit& unit) = 0;

signals:
    void paused();
    void resumed();
};

// Makes the snap-set dialogs of the user interface for the snapshot manager.
class SnapSetDialogs
{
public:
    virtual ~SnapSetDialogs() = default;

    // Runs the wizard modally; true when the user pressed Start (the choices are then stored).
    virtual bool runWizard(QWidget* parent) = 0;
    // New hidden windows; the controller that asked owns them.
    virtual ManualSnapSetControl* createManualControl(QWidget* parent) = 0;
    virtual TimerSnapSetControl* createTimerControl(QWidget* parent) = 0;
};
