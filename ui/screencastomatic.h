#pragma once

#include <QObject>

class QWidget;

// Stand-in for the launcher of the outside screen recorder: finds no recorder and shows an
// empty explanation dialog.
class ScreencastOMatic : public QObject
{
    Q_OBJECT

public:
    explicit ScreencastOMatic(QWidget* parent);

    void run();
    void showAboutDialog();

private:
    QWidget* _parentWidget;
};
