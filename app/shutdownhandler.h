#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

#include <initializer_list>

#include <signal.h>

class MainWindow;
class QSessionManager;
class QSocketNotifier;

// Ends the program when the system asks for it rather than the user: on SIGTERM, SIGINT or
// SIGHUP, when the desktop session ends, and when the event loop is told to quit while the
// window is still open. Main thread only.
class ShutdownHandler : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownHandler(QObject* parent = nullptr);
    // Puts back the signal actions that were there before catchSignals().
    ~ShutdownHandler() override;

    // From now on the signals reach closeOnSignal() through the event loop (a signal handler
    // may do nothing but write to a pipe). Only one handler in the process can catch
    // signals; false, with a warning, when this one cannot.
    bool catchSignals(std::initializer_list<int> signalNumbers);

    // The window whose close protocol ends the program; none until it is built.
    void setMainWindow(MainWindow* window);

    // Whether a termination signal came, read from the pipe at once rather than by the event
    // loop. The start asks this: its long work (the recovery of interrupted snap sets) and the
    // splash screen's event passes come before the loop runs, where a quit would be forgotten.
    // A signal found here is handled as one the loop brings.
    bool terminationRequested();

    // Closes the main window at the end of the session; false cancels the session's end, and
    // the window then stays as it is. With mayAsk the managers are asked as at a close by the
    // user, unless a dialog is open: no answer could come in time, so nothing is ended and the
    // answer is false. Without it the program ends unasked, keeping everything
    // (MainWindow::endWithoutAsking), once the open dialogs have returned.
    bool closeForSessionEnd(bool mayAsk);

public slots:
    // Ends the program without asking (MainWindow::endWithoutAsking), keeping its work; ends
    // the event loop when there is no window to close.
    void closeOnSignal(int signalNumber);
    // The session manager's request to save before the session ends: a refused close cancels
    // the logout.
    void commitData(QSessionManager& manager);
    // Runs the rest of the close protocol when the event loop ends with the window open.
    void finishBeforeQuit();

private:
    void readSignals();
    // The last signal number in the pipe, 0 when it was empty.
    int drainPipe();

    struct CaughtSignal
    {
        int number;
        struct sigaction previous;
    };

    QPointer<MainWindow> m_mainWindow;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QVector<CaughtSignal> m_caught;
    bool m_terminationRequested = false;
};
