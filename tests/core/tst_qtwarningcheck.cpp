/*
 * Checks how the test main treats Qt's own messages by running this program again as a child with
 * one test function and ChildVariable set, then reading its merged output and exit code. In the
 * child, each child* function triggers one message: QPainter::begin on a null image, a connection
 * to a missing signal, a timer started from another thread, or an ordinary qWarning. The parent
 * expects the first three reported as failures of the function they happened in, the ordinary
 * warning to pass, and a fault from the destructor to fail the whole run.
 */
#include "support/testmain.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <thread>

namespace {
// The functions named child* misbehave on purpose; they run only in a child run of this program.
const char* const ChildVariable = "LUMORA_WARNING_CHECK_CHILD";

bool inChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

struct ChildRun
{
    // Stays -1 when the child timed out or did not exit normally.
    int exitCode = -1;
    QString output;
};

// Runs this program again with `function` alone; `mode` goes to the child in ChildVariable.
ChildRun runChild(const QString& function, const QString& mode = QStringLiteral("1"))
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), mode);
    child.setProcessEnvironment(environment);
    // Merged channels put Qt's warnings and the test log in the one string the tests search.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The function name as the only argument makes the child run just that test function.
    child.start(QCoreApplication::applicationFilePath(), {function});
    ChildRun run;
    // A child still running after 60 seconds is killed and reported with no output.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit)
        run.exitCode = child.exitCode();
    return run;
}

void paintOnNullImage()
{
    QImage nothing;
    QPainter painter(&nothing);
}
}  // namespace

class TestQtWarningCheck : public QObject
{
    Q_OBJECT
public:
    // With mode "outside", the destructor paints on a null image after the test functions have
    // run, which faultOutsideEveryFunctionFailsTheRun expects to be reported outside every test
    // function.
    ~TestQtWarningCheck() override
    {
        if (qEnvironmentVariable(ChildVariable) == QLatin1String("outside"))
            paintOnNullImage();
    }

private slots:
    void faultFailsTheFunctionItHappenedIn_data();
    void faultFailsTheFunctionItHappenedIn();
    void faultOutsideEveryFunctionFailsTheRun();

    void childPaintsOnNullImage();
    void childConnectsMissingSignal();
    void childStartsTimerFromAnotherThread();
    void childWarnsPlainly();
};

void TestQtWarningCheck::faultFailsTheFunctionItHappenedIn_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("expected");
    QTest::newRow("painter on a null image") << "childPaintsOnNullImage"
        << "FAIL!  : TestQtWarningCheck::childPaintsOnNullImage() Qt reported a fault: QPainter::begin: ";
    QTest::newRow("missing signal") << "childConnectsMissingSignal"
        << "FAIL!  : TestQtWarningCheck::childConnectsMissingSignal() Qt reported a fault: QObject::connect: No such signal";
    QTest::newRow("timer from another thread") << "childStartsTimerFromAnotherThread"
        << "FAIL!  : TestQtWarningCheck::childStartsTimerFromAnotherThread() Qt reported a fault in another thread: "
           "QObject::startTimer: Timers cannot be started from another thread";
    QTest::newRow("ordinary warning") << "childWarnsPlainly" << "PASS   : TestQtWarningCheck::childWarnsPlainly()";
}

void TestQtWarningCheck::faultFailsTheFunctionItHappenedIn()
{
    QFETCH(QString, function);
    QFETCH(QString, expected);
    const ChildRun run = runChild(function);
    QVERIFY2(run.output.contains(expected), qPrintable(run.output));
    // A nonzero exit code is expected exactly for the rows whose expected line is a failure.
    QCOMPARE(run.exitCode == 0, expected.startsWith(QLatin1String("PASS")));
}

void TestQtWarningCheck::faultOutsideEveryFunctionFailsTheRun()
{
    const ChildRun run = runChild(QStringLiteral("childWarnsPlainly"), QStringLiteral("outside"));
    QVERIFY2(run.output.contains(QLatin1String("PASS   : TestQtWarningCheck::childWarnsPlainly()")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("outside every test function")), qPrintable(run.output));
    // Greater than zero rules out -1, so a timed-out or crashed child fails this check.
    QVERIFY2(run.exitCode > 0, qPrintable(run.output));
}

void TestQtWarningCheck::childPaintsOnNullImage()
{
    if (!inChild())
        QSKIP("runs in a child run only");
    paintOnNullImage();
}

void TestQtWarningCheck::childConnectsMissingSignal()
{
    if (!inChild())
        QSKIP("runs in a child run only");
    QObject sender;
    QObject::connect(&sender, SIGNAL(noSuchSignal()), &sender, SLOT(deleteLater()));
}

void TestQtWarningCheck::childStartsTimerFromAnotherThread()
{
    if (!inChild())
        QSKIP("runs in a child run only");
    QObject mainThreadObject;
    // startTimer on an object owned by the main thread, called from another thread, makes Qt warn
    // from that thread; the join ends the thread before events are processed.
    std::thread([&mainThreadObject] { mainThreadObject.startTimer(1000); }).join();
    // The report from the other thread was posted before the join returned.
    QCoreApplication::processEvents();
}

void TestQtWarningCheck::childWarnsPlainly()
{
    if (!inChild())
        QSKIP("runs in a child run only");
    qWarning("an ordinary warning, not a fault");
}

LUMORA_TEST_MAIN(TestQtWarningCheck)
#include "tst_qtwarningcheck.moc"
