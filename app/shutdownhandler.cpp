#include "app/shutdownhandler.h"
#include "app/applog.h"

#include "ui/mainwindow.h"

#include <QCoreApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's write end for the signal handler; -1 while no handler catches signals.
std::atomic<int> signalPipeWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

void forwardSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int pipe = signalPipeWriteEnd.load(std::memory_order_relaxed);
    if (pipe >= 0) {
        const unsigned char number = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a close request, so a byte that does not fit is not missed.
        [[maybe_unused]] const ssize_t written = ::write(pipe, &number, 1);
    }
    errno = savedErrno;
}

void closeDescriptor(int* descriptor)
{
    if (*descriptor >= 0 && ::close(*descriptor) != 0)
        qCWarning(lcApp, "Closing the signal pipe failed: %s", std::strerror(errno));
    *descriptor = -1;
}

}  // namespace

ShutdownHandler::ShutdownHandler(QObject* parent)
    : QObject(parent)
{
}

ShutdownHandler::~ShutdownHandler()
{
    // Latest first, so that a signal caught twice gets back its very first action.
    for (auto caught = m_caught.crbegin(); caught != m_caught.crend(); ++caught) {
        if (::sigaction(caught->number, &caught->previous, nullptr) != 0)
            qCWarning(lcApp, "Restoring the action of signal %d failed: %s", caught->number, std::strerror(errno));
    }
    if (m_writeEnd >= 0)
        signalPipeWriteEnd.store(-1);
    delete m_notifier;
    closeDescriptor(&m_readEnd);
    closeDescriptor(&m_writeEnd);
}

bool ShutdownHandler::catchSignals(std::initializer_list<int> signalNumbers)
{
    if (m_writeEnd < 0) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcApp, "Cannot create the pipe for termination signals: %s", std::strerror(errno));
            return false;
        }
        int none = -1;
        if (!signalPipeWriteEnd.compare_exchange_strong(none, ends[1])) {
            qCWarning(lcApp, "Termination signals are caught elsewhere in this process already");
            closeDescriptor(&ends[0]);
            closeDescriptor(&ends[1]);
            return false;
        }
        m_readEnd = ends[0];
        m_writeEnd = ends[1];
        m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownHandler::readSignals);
    }

    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (int number : signalNumbers) {
        CaughtSignal caught{number, {}};
        if (::sigaction(number, &action, &caught.previous) != 0) {
            qCWarning(lcApp, "Cannot catch signal %d: %s", number, std::strerror(errno));
            all = false;
            continue;
        }
        m_caught.append(caught);
    }
    return all;
}

void ShutdownHandler::setMainWindow(MainWindow* window)
{
    m_mainWindow = window;
}

int ShutdownHandler::drainPipe()
{
    if (m_readEnd < 0)
        return 0;
    int received = 0;
    unsigned char numbers[16];
    for (;;) {
        const ssize_t count = ::read(m_readEnd, numbers, sizeof numbers);
        if (count > 0) {
            received = numbers[count - 1];
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            qCWarning(lcApp, "Reading the pipe for termination signals failed: %s", std::strerror(errno));
        break;
    }
    return received;
}

void ShutdownHandler::readSignals()
{
    // Several signals at once make one close.
    if (const int received = drainPipe())
        closeOnSignal(received);
}

bool ShutdownHandler::terminationRequested()
{
    if (const int received = drainPipe())
        closeOnSignal(received);
    return m_terminationRequested;
}

void ShutdownHandler::closeOnSignal(int signalNumber)
{
    qCDebug(lcApp, "Closing on signal %d (%s)", signalNumber, strsignal(signalNumber));
    m_terminationRequested = true;
    MainWindow* window = m_mainWindow;
    if (!window || !window->isVisible() || window->isShutDown()) {
        // Lost when no loop runs yet (an event pass of the start): the start then sees
        // terminationRequested() before it enters the loop or makes the window.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // The signal was sent to end the program now: a shutdown, a service manager or a logout
    // without a session manager waits a little, then kills. Nobody is there to answer a
    // question, so nothing is asked, whether or not a close is under way, and everything is kept.
    window->endWithoutAsking();
}

bool ShutdownHandler::closeForSessionEnd(bool mayAsk)
{
    MainWindow* window = m_mainWindow;
    if (!window || window->isShutDown() || window->isEndingUnasked())
        return true;
    if (!mayAsk) {
        window->endWithoutAsking();
        return true;
    }
    // The session manager wants the answer before this returns, and none can come while a
    // dialog's event loop runs below (its caller holds what the close would end) or while the
    // close's own questions wait for the user: the logout is cancelled and the window stays as
    // it is, the dialog or question still open.
    if (window->isClosing() || window->dialogLoopRunning()) {
        qCInfo(lcApp) << "The session's end is cancelled: a dialog of the program is open";
        return false;
    }
    // A termination signal while the close's questions are open ends the program unanswered:
    // the close returns refused, but the program is going, and so may the session.
    const bool closed = window->close();
    return closed || window->isShutDown() || window->isEndingUnasked();
}

void ShutdownHandler::commitData(QSessionManager& manager)
{
    const bool mayAsk = manager.allowsInteraction();
    const bool closed = closeForSessionEnd(mayAsk);
    if (mayAsk)
        manager.release();
    if (!closed)
        manager.cancel();
}

void ShutdownHandler::finishBeforeQuit()
{
    if (m_mainWindow)
        m_mainWindow->endWithoutAsking();
}
