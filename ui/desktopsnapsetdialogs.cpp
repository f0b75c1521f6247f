/*
 * Runs the snap-set wizard modally on the shared settings, and true means it was accepted. It also
 * creates the manual and timer control windows as new widgets under the given parent.
 */
#include "ui/desktopsnapsetdialogs.h"

#include "ui/manualsnapsetcontroldialog.h"
#include "ui/snapsetwizard2.h"
#include "ui/timersnapsetcontroldialog.h"

DesktopSnapSetDialogs::DesktopSnapSetDialogs(QSettings* settings)
    : m_settings(settings)
{
}

bool DesktopSnapSetDialogs::runWizard(QWidget* parent)
{
    SnapSetWizard2 wizard(m_settings, parent);
    return wizard.exec() == QDialog::Accepted;
}

ManualSnapSetControl* DesktopSnapSetDialogs::createManualControl(QWidget* parent)
{
    return new ManualSnapSetControlDialog(parent);
}

TimerSnapSetControl* DesktopSnapSetDialogs::createTimerControl(QWidget* parent)
{
    return new TimerSnapSetControlDialog(parent);
}
