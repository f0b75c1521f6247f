#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

// Launcher of the outside screen recorder Screencast-O-Matic. The recorder exists for no
// Linux desktop, so nothing is ever started here: the button explains the feature instead.
class ScreencastOMatic : public QObject
{
    Q_OBJECT

public:
    explicit ScreencastOMatic(QWidget* parent);

    // Whether this system can run the recorder at all.
    static bool isSupported();

    // Starts the recorder; when there is none, shows the explanation dialog and answers false.
    bool run() const;
    // Finds the installed recorder and the command that would start it.
    bool somApplication(QString* program = nullptr, QStringList* arguments = nullptr) const;
    void showAboutDialog() const;

private:
    QWidget* _parentWidget;
};
