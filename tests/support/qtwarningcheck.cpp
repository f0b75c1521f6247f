#include "support/qtwarningcheck.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QThread>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace testsupport {

namespace {

// How Qt's own messages of painter, connection, thread and repaint misuse begin.
const char* const FaultPrefixes[] = {
    "QPainter::",
    "QPaintDevice: Cannot destroy paint device that is being painted",
    "QObject::connect: ",
    "QObject::disconnect: ",
    "QObject: Cannot create children for a parent that is in a different thread",
    "QObject::setParent: Cannot set parent, new parent is in a different thread",
    "QObject::moveToThread: ",
    "QObject::startTimer: ",
    "QObject::killTimer: ",
    "QObject::~QObject: Timers cannot be stopped from another thread",
    "QBasicTimer::start: ",
    "QBasicTimer::stop: ",
    "QTimer can only be used with threads started with QThread",
    "QSocketNotifier: ",
    "QMetaObject::invokeMethod: No such method",
    "QMetaObject::connectSlotsByName: No matching signal",
    "QPixmap: It is not safe to use pixmaps outside the GUI thread",
};

bool isFault(const QString& message)
{
    for (const char* prefix : FaultPrefixes) {
        if (message.startsWith(QLatin1String(prefix)))
            return true;
    }
    return message.contains(QLatin1String("Recursive repaint"));
}

class OtherThreadReports;

struct CheckState
{
    QtMessageHandler outer = nullptr;
    // Where a message goes after the check: Qt Test's handler during the run, else `outer`.
    std::atomic<QtMessageHandler> next{nullptr};
    std::atomic<QThread*> testThread{nullptr};
    std::atomic<bool> running{false};
    // A std::mutex, which ThreadSanitizer sees: the lists are written on other threads.
    std::mutex mutex;
    QStringList fromOtherThreads;  // under mutex: not yet turned into a failure
    QStringList outsideTests;      // under mutex
    OtherThreadReports* reports = nullptr;  // under mutex; set while the run lasts
};

CheckState& state()
{
    static CheckState s;
    return s;
}

// Qt Test hands a message back to the handler it replaced once its log has stopped, which is
// this one again.
thread_local bool t_forwarding = false;

void failRunningTest(const QString& text)
{
    if (!QTest::currentTestFailed())
        QTest::qFail(qPrintable(text), nullptr, 0);
}

bool inTestFunction()
{
    return state().running.load() && QTest::currentTestFunction();
}

// Runs in the test's thread.
void reportOtherThreads()
{
    QStringList messages;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        messages.swap(state().fromOtherThreads);
    }
    if (messages.isEmpty())
        return;
    if (inTestFunction()) {
        failRunningTest(QStringLiteral("Qt reported a fault in another thread: ") + messages.join(QStringLiteral(" | ")));
        return;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    state().outsideTests += messages;
}

// Lives in the test's thread; another thread that recorded a message posts it a plain event.
// The event carries nothing of ours, the messages wait under the mutex: a call built in the other
// thread (invokeMethod) would reach this one through Qt's event queue, which ThreadSanitizer
// cannot follow.
class OtherThreadReports : public QObject
{
protected:
    void customEvent(QEvent*) override { reportOtherThreads(); }
};

void record(const QString& message)
{
    QThread* const testThread = state().testThread.load();
    if (testThread && QThread::currentThread() == testThread) {
        if (inTestFunction()) {
            failRunningTest(QStringLiteral("Qt reported a fault: ") + message);
            return;
        }
    } else if (state().running.load()) {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().fromOtherThreads << message;
        // Under the lock, so that the receiver is not destroyed meanwhile.
        if (state().reports)
            QCoreApplication::postEvent(state().reports, new QEvent(QEvent::User));
        return;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    state().outsideTests << message;
}

void checkMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_forwarding) {
        if (state().outer)
            state().outer(type, context, message);
        return;
    }
    if (QtMessageHandler next = state().next.load()) {
        t_forwarding = true;
        next(type, context, message);
        t_forwarding = false;
    }
    if ((type == QtWarningMsg || type == QtCriticalMsg) && isFault(message))
        record(message);
}

}  // namespace

QtWarningCheck::QtWarningCheck()
{
    state().outer = qInstallMessageHandler(checkMessage);
    state().next = state().outer;
}

QtWarningCheck::~QtWarningCheck()
{
    qInstallMessageHandler(state().outer);
}

int QtWarningCheck::exec(QObject* testObject, int argc, char** argv)
{
    // QTest::qExec in its three steps: qInit puts Qt Test's handler over this one, so the check
    // goes over it once more, and Qt Test's log names the test function of every message.
    QTest::qInit(testObject, argc, argv);
    OtherThreadReports reports;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().reports = &reports;
    }
    state().testThread = QThread::currentThread();
    state().next = qInstallMessageHandler(checkMessage);
    state().running = true;
    const int result = QTest::qRun();
    // Qt Test's log has stopped and put this handler back in its place.
    state().running = false;
    state().next = state().outer;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().reports = nullptr;
    }
    QTest::qCleanup();
    reportOtherThreads();
    return result;
}

int QtWarningCheck::exitCode(int result) const
{
    reportOtherThreads();
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().outsideTests.isEmpty())
        return result;
    std::fprintf(stderr, "FAIL!  : Qt reported %d fault(s) outside every test function:\n", int(state().outsideTests.size()));
    for (const QString& message : qAsConst(state().outsideTests))
        std::fprintf(stderr, "    %s\n", qPrintable(message));
    return result != 0 ? result : 1;
}

}  // namespace testsupport
