#include "ui/screencastomatic.h"

#include <QDialog>

ScreencastOMatic::ScreencastOMatic(QWidget* parent)
    : QObject(parent)
    , _parentWidget(parent)
{
}

void ScreencastOMatic::run()
{
    showAboutDialog();
}

void ScreencastOMatic::showAboutDialog()
{
    QDialog dialog(_parentWidget);
    dialog.setWindowTitle(QStringLiteral("Screencast-O-Matic"));
    dialog.exec();
}
