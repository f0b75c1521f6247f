#include "ui/screencastomatic.h"

#include "ui/aboutsomdialog.h"
#include "ui/uilog.h"

ScreencastOMatic::ScreencastOMatic(QWidget* parent)
    : QObject(parent)
    , _parentWidget(parent)
{
}

bool ScreencastOMatic::isSupported()
{
    return false;
}

bool ScreencastOMatic::somApplication(QString* program, QStringList* arguments) const
{
    Q_UNUSED(program)
    Q_UNUSED(arguments)
    // No installed recorder to look for on this system; the outputs stay untouched.
    return false;
}

bool ScreencastOMatic::run() const
{
    if (!isSupported() || !somApplication()) {
        qCDebug(lcUi) << "ScreencastOMatic not found";
        showAboutDialog();
    }
    // Nothing is ever started on this system.
    return false;
}

void ScreencastOMatic::showAboutDialog() const
{
    AboutSomDialog dialog(_parentWidget);
    dialog.exec();
}
