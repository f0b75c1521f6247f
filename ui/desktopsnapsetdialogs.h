#pragma once

#include "snapshots/snapsetcontrols.h"

class QSettings;

// The snap-set wizard and control windows as the user sees them.
class DesktopSnapSetDialogs : public SnapSetDialogs
{
public:
    // `settings` receives the wizard's choices; not owned.
    explicit DesktopSnapSetDialogs(QSettings* settings);

    bool runWizard(QWidget* parent) override;
    ManualSnapSetControl* createManualControl(QWidget* parent) override;
    TimerSnapSetControl* createTimerControl(QWidget* parent) override;

private:
    QSettings* m_settings;
};
