#include "support/applicationfixture.h"
#include "support/closerequest.h"
#include "support/testenvironment.h"
#include "support/testmain.h"

#include "app/corvantaapplication.h"
#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <signal.h>
#include <unistd.h>

// The first start in an empty home: the main window comes with the options (after the message
// that the settings were moved aside, when they were), and "What's News" is to follow. Closed
// there, through the window manager or by SIGTERM, the program ends at once with status 0 and
// nothing opens after the close. Each case runs the whole program, event loop and all, in a
// child process.

namespace {

constexpr char ScenarioOption[] = "--first-start";

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString describe(QWidget* window)
{
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
}

// Says which windows show ("shown: ..."), and closes the main window as `scenario` says once
// the window it names shows; every window that shows after that is "after the close: ...".
class FirstStartWatcher : public QObject
{
public:
    FirstStartWatcher(const QString& scenario, const QString& closeOver)
        : m_bySignal(scenario.startsWith(QLatin1String("SIGTERM")))
        , m_closeOver(closeOver)
    {
        qApp->installEventFilter(this);
    }

    QElapsedTimer sinceClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        const QString what = describe(widget);
        say((sinceClose.isValid() ? QStringLiteral("after the close: ") : QStringLiteral("shown: ")) + what);
        if (!sinceClose.isValid() && what == m_closeOver) {
            sinceClose.start();
            // Once its own event loop runs, as the user's click or the signal comes.
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void close()
    {
        say(QStringLiteral("closing"));
        if (m_bySignal) {
            ::kill(::getpid(), SIGTERM);
            return;
        }
        CorvantaApplication* app = CorvantaApplication::instance();
        if (app->_mainWindow)
            testsupport::requestWindowManagerClose(app->_mainWindow.get());
    }

    bool m_bySignal;
    QString m_closeOver;
};

int runFirstStart(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    const QString closeOver = QString::fromLocal8Bit(argv[3]);
    testsupport::isolateHome();
    if (scenario.endsWith(QLatin1String("unreadable settings"))) {
        // A folder where the settings file should be: it cannot be read and is moved aside.
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME")
            + QStringLiteral("/CorvantaUSA/Lumora HD Viewer/config2.ini"));
    }
    std::unique_ptr<CorvantaApplication> app = testsupport::createApplication();
    FirstStartWatcher watcher(scenario, closeOver);
    // The program as main() runs it.
    const int exitCode = app->run();
    say(QStringLiteral("ended: %1 ms after the close").arg(watcher.sinceClose.isValid() ? watcher.sinceClose.elapsed() : -1));
    QSettings* settings = app->_settings->settings();
    settings->sync();
    say(QStringLiteral("what's new: %1").arg(settings->value(SGroup::Update + QLatin1Char('/') + SKey::WhatsNewVersion).toInt() > 0
            ? QStringLiteral("seen") : QStringLiteral("not seen")));
    say(QStringLiteral("window place: %1").arg(settings->contains(QStringLiteral("mainWindow/geometry")) ? "kept" : "lost"));
    app.reset();
    return exitCode;
}

struct ChildRun
{
    bool ended = false;
    int exitCode = -1;
    QStringList lines;
    QStringList linesStartingWith(const QString& start) const
    {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(start))
                found.append(line.mid(start.size()));
        }
        return found;
    }
};

ChildRun runChild(const QString& scenario, const QString& closeOver)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ScenarioOption), scenario, closeOver});
    ChildRun run;
    // A start on a busy machine takes its time; once closed, the program ends at once (30 s
    // are for a busy machine), or never.
    QByteArray output;
    QElapsedTimer starting;
    starting.start();
    while (!output.contains("\nclosing\n") && child.state() == QProcess::Running && starting.elapsed() < 120000) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    run.ended = child.waitForFinished(30000) && child.exitStatus() == QProcess::NormalExit;
    if (!run.ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    run.exitCode = child.exitCode();
    output += child.readAllStandardOutput();
    run.lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

}  // namespace

class TestFirstStartClose : public QObject
{
    Q_OBJECT

private slots:
    void closeAtTheFirstStartEnds_data();
    void closeAtTheFirstStartEnds();
};

void TestFirstStartClose::closeAtTheFirstStartEnds_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("closeOver");  // the window whose showing starts the close

    QTest::newRow("window manager, options open") << "window manager" << "OptionsDialog";
    QTest::newRow("SIGTERM, options open") << "SIGTERM" << "OptionsDialog";
    QTest::newRow("window manager, settings message open")
        << "window manager, unreadable settings" << "settingsMovedAsideMessage";
    QTest::newRow("SIGTERM, settings message open") << "SIGTERM, unreadable settings" << "settingsMovedAsideMessage";
}

void TestFirstStartClose::closeAtTheFirstStartEnds()
{
    QFETCH(QString, scenario);
    QFETCH(QString, closeOver);

    const ChildRun run = runChild(scenario, closeOver);
    const QString output = run.lines.join(QLatin1Char('\n'));
    QVERIFY2(run.linesStartingWith("shown: ").contains(closeOver), qPrintable(output));
    QVERIFY2(run.lines.contains("closing"), qPrintable(output));
    QVERIFY2(run.linesStartingWith("after the close: ").isEmpty(), qPrintable("opened after the close:\n" + output));
    QVERIFY2(run.ended, qPrintable("the program did not end:\n" + output));
    QCOMPARE(run.exitCode, 0);
    const QStringList ended = run.linesStartingWith("ended: ");
    QCOMPARE(ended.size(), 1);
    // At once, as after any close; generous for a busy machine.
    QVERIFY2(ended.first().section(QLatin1Char(' '), 0, 0).toInt() < 20000, qPrintable(ended.first()));
    // Not seen: it comes at the next start.
    QCOMPARE(run.linesStartingWith("what's new: "), QStringList{"not seen"});
    QCOMPARE(run.linesStartingWith("window place: "), QStringList{"kept"});
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], ScenarioOption) == 0)
        return runFirstStart(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::runTests<TestFirstStartClose>(argc, argv);
}

#include "tst_firststartclose.moc"
