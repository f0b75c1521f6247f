#include "support/applicationfixture.h"
#include "support/closerequest.h"
#include "support/filedialoganswer.h"
#include "support/filesizelimit.h"
#include "support/encodingfixture.h"
#include "support/pdfpages.h"
#include "support/testmain.h"

#include "app/corvantaapplication.h"
#include "camera/cameramanager.h"
#include "capture/virtualdevices.h"
#include "core/appsettings.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "core/sharedsettingslist.h"
#include "recording/recordmanager.h"
#include "snapshots/snapsetrecovery.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/timersnapsetcontroller.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <signal.h>
#include <unistd.h>

// The program's own dialogs while something else happens: the window is closed while one is
// open, or a timer snap set fails while its name is asked. Each case runs the whole program in a
// child process, which answers the dialogs as a user would and reports what it saw.

namespace {

constexpr char ScenarioOption[] = "--scenario";
// How long the program may take to end after a termination signal.
constexpr qint64 SignalBoundMs = 15000;

QString describe(QWidget* dialog)
{
    if (qobject_cast<QFileDialog*>(dialog))
        return QStringLiteral("name");
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        return QStringLiteral("box ") + box->text();
    return dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className()) : dialog->objectName();
}

// Hands every modal dialog, once it runs, to `answer`, and lists what opened.
class DialogWatcher : public QObject
{
public:
    explicit DialogWatcher(std::function<void(QWidget*, const QString&)> answer)
        : m_answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }

    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !widget->isModal())
            return false;
        const QPointer<QWidget> dialog = widget;
        // Once its own event loop runs, as a user's answer comes.
        QMetaObject::invokeMethod(
            this,
            [this, dialog] {
                if (!dialog || !dialog->isVisible())
                    return;
                const QString what = describe(dialog);
                seen.append(what);
                m_answer(dialog, what);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(QWidget*, const QString&)> m_answer;
};

void click(QWidget* box, QMessageBox::StandardButton button)
{
    qobject_cast<QMessageBox*>(box)->button(button)->click();
}

bool clickWhenShown(const char* name)
{
    QAbstractButton* button = nullptr;
    if (!QTest::qWaitFor([&] { return (button = testsupport::visibleButton(name)) != nullptr; }, 60000))
        return false;
    button->click();
    return true;
}

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool fail(const QString& why)
{
    say(QStringLiteral("failed: ") + why);
    return false;
}

// One case in the running program; `folder` takes its files. Says what opened ("seen: ..."),
// and how the window ended ("closed: ..."). False when a step could not be taken.
bool runScenario(const QString& scenario, const QString& folder)
{
    CorvantaApplication* app = CorvantaApplication::instance();
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    QSettings* settings = testsupport::appSettings();
    const auto set = [settings](const QString& group, const QString& key, const QVariant& value) {
        settings->setValue(group + QLatin1Char('/') + key, value);
    };
    const QString sets = QDir(folder).filePath(QStringLiteral("sets"));
    const QString videos = QDir(folder).filePath(QStringLiteral("videos"));
    set(SGroup::SnapSets, SKey::EnableFlash, false);
    set(SGroup::SnapSetFile, SKey::SaveToDir, sets);
    set(SGroup::SnapSetFile, SKey::ImageFormat, QStringLiteral("text/pdf"));
    // A termination signal while the close's question is open, over a timer set or a recording.
    const bool signalled = scenario.startsWith(QLatin1String("signal over"));
    // One termination signal and no close under way: over a running set or recording, or over
    // a set's name question at its end.
    const bool signalAlone = scenario.startsWith(QLatin1String("signal alone"));
    const bool signalledRecording = (signalled || signalAlone) && scenario.contains(QLatin1String("recording"));
    // A manual set that has no page yet.
    const bool withoutPages = scenario.contains(QLatin1String("without pages"));
    set(SGroup::SnapSetFile, SKey::PromptName,
        scenario != QLatin1String("close question") && !scenario.endsWith(QLatin1String("named by the program")));
    set(SGroup::SnapSetSession, SKey::SnapToSingleFile, true);
    const bool failingSet = scenario.startsWith(QLatin1String("timer set"));
    // Its page fails while the close's question is open, which holds the program's other boxes back.
    const bool failingOverQuestion = failingSet && scenario.contains(QLatin1String("over the close's question"));
    // A timer set of three pages, closed as it takes its last page.
    const bool lastMoment = scenario.startsWith(QLatin1String("last moment"));
    const bool timerSet =
        failingSet || lastMoment || (signalled && !withoutPages) || scenario.contains(QLatin1String("timer set"));
    set(SGroup::SnapSetSession, SKey::ManualMode, !timerSet);
    set(SGroup::SnapSetSession, SKey::Interval, 1);
    set(SGroup::SnapSetSession, SKey::IntervalUnit, QStringLiteral("seconds"));
    set(SGroup::SnapSetSession, SKey::UseCounter, true);
    set(SGroup::SnapSetSession, SKey::Quantity, lastMoment ? 3 : 20);
    set(SGroup::Recording, SKey::SaveToDir, videos);
    set(SGroup::Recording, SKey::PromptName, !signalledRecording);
    set(SGroup::Recording, SKey::ShowFlyout, false);
    settings->remove(QStringLiteral("mainWindow/geometry"));

    app->createMainWindow();
    MainWindow* window = app->_mainWindow.get();
    window->resize(800, 600);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return fail(QStringLiteral("the window was not shown"));
    if (!QTest::qWaitFor([app] { return !app->_acceptor->cameraManager()->lastMainCameraFrame().isNull(); }, 60000))
        return fail(QStringLiteral("no picture from the camera"));
    SnapshotManager* snapshots = app->_snapshotManager;
    QSignalSpy completed(snapshots, &SnapshotManager::snapshotCompleted);
    const QString chosen = QDir(sets).filePath(QStringLiteral("set1.pdf"));
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    int namesAsked = 0;
    int pagesAsked = 0;
    const QMessageBox::StandardButton answer = scenario.endsWith(QLatin1String("Save")) ? QMessageBox::Save
                                               : scenario.endsWith(QLatin1String("No"))  ? QMessageBox::No
                                                                                          : QMessageBox::Cancel;
    // What a shutdown, a service manager or `kill` sends.
    QElapsedTimer sinceSignal;
    const auto terminate = [&sinceSignal] {
        sinceSignal.start();
        ::kill(::getpid(), SIGTERM);
    };

    DialogWatcher watcher([&](QWidget* dialog, const QString& what) {
        if (signalled && what.startsWith(QLatin1String("box Do you want to"))) {
            // With the question still open.
            say(QStringLiteral("asked: %1 pages").arg(completed.count()));
            terminate();
        } else if (signalAlone && sinceSignal.isValid()) {
            // Nothing may be asked after the signal; answered, so that the program cannot wait here.
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (QAbstractButton* cancel = box ? box->button(QMessageBox::Cancel) : nullptr)
                cancel->click();
            else
                qobject_cast<QDialog*>(dialog)->reject();
        } else if (signalAlone && what == QLatin1String("name")) {
            terminate();
        } else if (what == QLatin1String("SnapSetWizard2")) {
            dialog->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
        } else if (what.startsWith(QLatin1String("box Do you want to save snapset"))) {
            if (scenario == QLatin1String("close question")) {
                // A second request while the question is open, then the answer.
                testsupport::requestWindowManagerClose(window);
                QMetaObject::invokeMethod(dialog, [dialog] { click(dialog, QMessageBox::Save); }, Qt::QueuedConnection);
            } else if (failingOverQuestion) {
                // Answered once the set has ended through its own boxes, which open over the question.
                auto* setEnded = new QTimer(dialog);
                QObject::connect(setEnded, &QTimer::timeout, dialog, [=] {
                    if (snapshots->isSnapSetRunning())
                        return;
                    setEnded->stop();
                    click(dialog, QMessageBox::Save);
                });
                setEnded->start(100);
            } else if (lastMoment) {
                auto* controller = qobject_cast<TimerSnapSetController*>(snapshots->snapSetController());
                say(QStringLiteral("asked: %1 pages, %2")
                        .arg(pagesAsked)
                        .arg(controller && controller->isFinishing() ? "ending" : "not ending"));
                // Read for longer than the set would have taken to end.
                QTimer::singleShot(250, dialog, [dialog, answer] { click(dialog, answer); });
            } else {
                click(dialog, answer);
            }
        } else if (what.startsWith(QLatin1String("box "))) {
            say(QStringLiteral("told: ") + qobject_cast<QMessageBox*>(dialog)->text());
            dialog->close();
        } else if (what == QLatin1String("name")) {
            ++namesAsked;
            if (failingSet) {
                // The name comes after three more page intervals.
                auto* later = new QTimer(dialog);
                later->setInterval(1000);
                QObject::connect(later, &QTimer::timeout, dialog, [=, ticks = 0]() mutable {
                    if (++ticks < 3)
                        return;
                    later->stop();
                    if (scenario.endsWith(QLatin1String("named")))
                        testsupport::answerFileDialog(qobject_cast<QFileDialog*>(dialog), chosen);
                    else
                        qobject_cast<QDialog*>(dialog)->reject();
                });
                later->start();
            } else if (namesAsked == 1 && scenario != QLatin1String("close question") && !lastMoment) {
                testsupport::requestWindowManagerClose(window);
            } else {
                testsupport::answerFileDialog(qobject_cast<QFileDialog*>(dialog), chosen);
            }
        } else if (what == QLatin1String("OptionsDialog")) {
            testsupport::requestWindowManagerClose(window);
        }
    });

    if (signalledRecording) {
        QTime recorded(0, 0);
        QObject::connect(app->_guiServer, &GuiInterface::recordingTimeChange, window,
            [&recorded](const QTime& time) { recorded = time; });
        if (!clickWhenShown("startRecordButton"))
            return fail(QStringLiteral("no record button"));
        // Past its countdown, and two seconds into the file.
        if (!QTest::qWaitFor([&] { return recorded.second() >= 2; }, 60000))
            return fail(QStringLiteral("the recording did not start"));
        if (signalAlone)
            terminate();
        else
            testsupport::requestWindowManagerClose(window);
    } else if (withoutPages) {
        snapshots->takeSnapSet();
        if (!QTest::qWaitFor([] { return testsupport::visibleButton("addButton") != nullptr; }, 60000))
            return fail(QStringLiteral("the set's window did not show"));
        if (signalAlone)
            terminate();
        else
            testsupport::requestWindowManagerClose(window);
    } else if (signalAlone && timerSet) {
        snapshots->takeSnapSet();
        if (!QTest::qWaitFor([&] { return completed.count() >= 2; }, 60000))
            return fail(QStringLiteral("no pages taken"));
        terminate();
    } else if (signalled) {
        snapshots->takeSnapSet();
        if (!QTest::qWaitFor([&] { return completed.count() >= 2; }, 60000))
            return fail(QStringLiteral("no pages taken"));
        testsupport::requestWindowManagerClose(window);
    } else if (scenario == QLatin1String("options")) {
        window->mainToolBar()->actionMainOptions()->click();
    } else if (scenario == QLatin1String("recording's name")) {
        if (!clickWhenShown("startRecordButton"))
            return fail(QStringLiteral("no record button"));
    } else if (lastMoment) {
        snapshots->takeSnapSet();
        SnapSetController* controller = snapshots->snapSetController();
        if (!controller)
            return fail(QStringLiteral("no set started"));
        pagesAsked = 1;
        // Closed as the last page is asked for: the close comes before the set's end, which
        // follows a little later.
        QObject::connect(controller, &SnapSetController::snapshotRequired, window, [&] {
            if (++pagesAsked == 3)
                testsupport::requestWindowManagerClose(window);
        });
        if (answer == QMessageBox::Cancel) {
            // The window stays and the set ends as it would have; then it closes.
            if (!QTest::qWaitFor([&] { return !snapshots->isSnapSetRunning(); }, 60000))
                return fail(QStringLiteral("the set did not end"));
            testsupport::requestWindowManagerClose(window);
        }
    } else if (failingOverQuestion) {
        snapshots->takeSnapSet();
        SnapSetController* controller = snapshots->snapSetController();
        if (!controller)
            return fail(QStringLiteral("no set started"));
        // The window is closed as the fourth page is asked for, which then finds the file unable to grow.
        QObject::connect(controller, &SnapSetController::snapshotRequired, window, [&, closed = false]() mutable {
            if (closed || completed.count() != 3)
                return;
            closed = true;
            const QFileInfoList partial = QDir(sets).entryInfoList(QDir::Files | QDir::Hidden);
            if (partial.size() == 1)
                limit = std::make_unique<testsupport::FileSizeLimit>(partial.first().size() + 16);
            // At once: the page is on its way, and the engine hands it over from the event loop, where
            // the close's question then runs.
            window->close();
            limit.reset();
        });
    } else if (failingSet) {
        // After its third page the file may not grow any further.
        QObject::connect(
            snapshots, &SnapshotManager::snapshotCompleted, snapshots,
            [&] {
                if (completed.count() != 3)
                    return;
                const QFileInfoList partial = QDir(sets).entryInfoList(QDir::Files | QDir::Hidden);
                if (partial.size() == 1)
                    limit = std::make_unique<testsupport::FileSizeLimit>(partial.first().size() + 16);
            },
            Qt::QueuedConnection);
        snapshots->takeSnapSet();
        if (!QTest::qWaitFor([&] { return !snapshots->isSnapSetRunning(); }, 120000))
            return fail(QStringLiteral("the set did not end"));
        limit.reset();
        testsupport::requestWindowManagerClose(window);
    } else {
        snapshots->takeSnapSet();
        const int pages = scenario == QLatin1String("close question") ? 1 : 2;
        for (int page = 1; page <= pages; ++page) {
            if (!clickWhenShown("addButton") || !QTest::qWaitFor([&] { return completed.count() == page; }, 60000))
                return fail(QStringLiteral("page %1 was not taken").arg(page));
        }
        if (scenario == QLatin1String("close question"))
            testsupport::requestWindowManagerClose(window);
        else if (!clickWhenShown("createButton"))
            return fail(QStringLiteral("no Done button"));
        if (scenario.endsWith(QLatin1String("Cancel"))) {
            // The window stays, the name is asked again and the set saved; then it closes.
            if (!QTest::qWaitFor([&] { return !snapshots->isSnapSetRunning(); }, 60000))
                return fail(QStringLiteral("the set was not saved"));
            say(QStringLiteral("open after: ") + watcher.seen.join(QStringLiteral("; ")));
            testsupport::requestWindowManagerClose(window);
        }
    }
    // A set's name is asked once Done has returned.
    if (signalAlone && !QTest::qWaitFor([&sinceSignal] { return sinceSignal.isValid(); }, 60000))
        return fail(QStringLiteral("no signal was sent"));
    // A signal ends the program within seconds, as a shutdown's kill timeout wants.
    const auto ended = [window] { return window->isShutDown() && !window->isVisible(); };
    if (sinceSignal.isValid()) {
        if (!QTest::qWaitFor(ended, qMax<qint64>(1, SignalBoundMs - sinceSignal.elapsed())))
            return fail(QStringLiteral("the program still ran %1 ms after the signal").arg(sinceSignal.elapsed()));
    } else if (!QTest::qWaitFor(ended, 60000)) {
        return fail(QStringLiteral("the window did not close"));
    }
    say(QStringLiteral("seen: ") + watcher.seen.join(QStringLiteral("; ")));
    if ((signalled || signalAlone) && !signalledRecording) {
        say(QStringLiteral("pages: %1").arg(completed.count()));
        // What the next start finds and puts where the user sees it.
        const QStringList recorded = SharedSettingsList(settings, SGroup::SnapSetFile + QStringLiteral("/") + SKey::PartialFiles).entries();
        say(QStringLiteral("recorded: %1").arg(recorded.size()));
        say(QStringLiteral("recovered: ") + SnapSetRecovery::recover(settings).join(QLatin1Char(',')));
    }
    settings->sync();
    say(QStringLiteral("closed: window place %1").arg(settings->contains(QStringLiteral("mainWindow/geometry")) ? "kept" : "lost"));
    return true;
}

int runScenarioChild(int argc, char** argv)
{
    testsupport::isolateHome();
    std::unique_ptr<CorvantaApplication> app = testsupport::createApplication();
    app->setAttribute(Qt::AA_Use96Dpi, true);
    const bool done = argc > 3 && runScenario(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    app.reset();
    return done ? 0 : 1;
}

struct ChildReport
{
    bool ran = false;
    QString output;
    QString line(const QString& start) const
    {
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            if (line.startsWith(start))
                return line.mid(start.size());
        }
        return QString();
    }
};

ChildReport runChild(const QString& scenario, const QString& folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ScenarioOption), scenario, folder});
    ChildReport report;
    const bool ended = child.waitForFinished(240000);
    report.output = QString::fromLocal8Bit(child.readAllStandardOutput());
    report.ran = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!ended)
        child.kill();
    return report;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class TestNestedDialogs : public QObject
{
    Q_OBJECT

private slots:
    void closeOverAnOpenDialog_data();
    void closeOverAnOpenDialog();
    void timerSetFailingWhileItsNameIsAsked_data();
    void timerSetFailingWhileItsNameIsAsked();
    void signalOverTheClosesQuestion_data();
    void signalOverTheClosesQuestion();
    void signalWithNoCloseUnderWay_data();
    void signalWithNoCloseUnderWay();
    void setWithoutPagesEndedBySignalLeavesNothing_data();
    void setWithoutPagesEndedBySignalLeavesNothing();
};

void TestNestedDialogs::closeOverAnOpenDialog_data()
{
    QTest::addColumn<QString>("seen");   // the dialogs that opened, in order
    QTest::addColumn<int>("setPages");   // the pages of the saved set; 0: none saved
    QTest::addColumn<QString>("asked");  // the set's state when the question came, where it matters

    const QString question = QStringLiteral("box Do you want to save snapset before exiting?");
    // A set ended with Done is being named when the window is closed: the question comes once
    // its name dialog has ended, and the set is saved, dropped or named again as answered.
    QTest::newRow("set's name, Save") << "SnapSetWizard2; name; " + question + "; name" << 2 << QString();
    QTest::newRow("set's name, No") << "SnapSetWizard2; name; " + question << 0 << QString();
    QTest::newRow("set's name, Cancel") << "SnapSetWizard2; name; " + question + "; name" << 2 << QString();
    QTest::newRow("recording's name") << "name" << 0 << QString();
    QTest::newRow("options") << "OptionsDialog" << 0 << QString();
    // A second close request while the question is open asks nothing more.
    QTest::newRow("close question") << "SnapSetWizard2; " + question << 1 << QString();
    // One close while a timer set waits the moment between its last page and its end: the set
    // waits for the answer, and the close goes as answered (Cancel: the set ends as it would have).
    QTest::newRow("last moment, Save") << "SnapSetWizard2; " + question + "; name" << 3 << "3 pages, ending";
    QTest::newRow("last moment, No") << "SnapSetWizard2; " + question << 0 << "3 pages, ending";
    QTest::newRow("last moment, Cancel") << "SnapSetWizard2; " + question + "; name" << 3 << "3 pages, ending";
}

void TestNestedDialogs::closeOverAnOpenDialog()
{
    QFETCH(QString, seen);
    QFETCH(int, setPages);
    QFETCH(QString, asked);
    QTemporaryDir folder;
    const ChildReport report = runChild(QString::fromLatin1(QTest::currentDataTag()), folder.path());
    QVERIFY2(report.ran, qPrintable(report.output));
    if (!asked.isEmpty())
        QCOMPARE(report.line("asked: "), asked);
    QCOMPARE(report.line("seen: "), seen);
    QCOMPARE(report.line("told: "), QString());
    QCOMPARE(report.line("closed: "), QStringLiteral("window place kept"));

    const QString sets = folder.filePath(QStringLiteral("sets"));
    if (setPages == 0) {
        QCOMPARE(filesIn(sets), QStringList());
    } else {
        const QStringList files = filesIn(sets);
        QCOMPARE(files.size(), 1);
        if (QTest::currentDataTag() != QLatin1String("close question"))
            QCOMPARE(files.first(), QStringLiteral("set1.pdf"));
        QCOMPARE(testsupport::pdfPageCount(QDir(sets).filePath(files.first())), setPages);
    }
    QCOMPARE(filesIn(folder.filePath(QStringLiteral("videos"))), QStringList());
}

void TestNestedDialogs::timerSetFailingWhileItsNameIsAsked_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("before");  // what opened between the wizard and the failure's box
    QTest::newRow("timer set, named") << true << QString();
    QTest::newRow("timer set, cancelled") << false << QString();
    // The close holds the program's other boxes back; the one the name question depends on still
    // comes before it.
    QTest::newRow("timer set failing over the close's question, named")
        << true << "box Do you want to save snapset before exiting?; ";
}

void TestNestedDialogs::timerSetFailingWhileItsNameIsAsked()
{
    QFETCH(bool, named);
    QFETCH(QString, before);
    QTemporaryDir folder;
    const ChildReport report = runChild(QString::fromLatin1(QTest::currentDataTag()), folder.path());
    QVERIFY2(report.ran, qPrintable(report.output));
    // Told first, then asked once, whatever the set's timers do while the name is typed.
    const QString told = report.line("told: ");
    QCOMPARE(report.line("seen: "), "SnapSetWizard2; " + before + "box " + told + "; name");
    const QRegularExpressionMatch failed =
        QRegularExpression(QStringLiteral("^Could not add page (\\d+) to the snap set: File too large\\. The snap set ends "
                                          "with the (\\d+) pages before it: name the file to keep them, or cancel to "
                                          "discard them\\.$"))
            .match(told);
    QVERIFY2(failed.hasMatch(), qPrintable(told));
    const int kept = failed.captured(2).toInt();
    QCOMPARE(kept, failed.captured(1).toInt() - 1);
    QVERIFY(kept >= 3);
    QCOMPARE(report.line("closed: "), QStringLiteral("window place kept"));

    const QString sets = folder.filePath(QStringLiteral("sets"));
    if (!named) {
        QCOMPARE(filesIn(sets), QStringList());
        return;
    }
    QCOMPARE(filesIn(sets), QStringList{QStringLiteral("set1.pdf")});
    QString complaints;
    QCOMPARE(testsupport::pdfPageCount(QDir(sets).filePath(QStringLiteral("set1.pdf")), &complaints), kept);
    QCOMPARE(complaints, QString());
}

void TestNestedDialogs::signalOverTheClosesQuestion_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("namedAtOnce");  // the set's file is where the user sees it before the next start
    const QString setQuestion = QStringLiteral("box Do you want to save snapset before exiting?");
    QTest::newRow("signal over the question, set named by the program") << setQuestion << true;
    QTest::newRow("signal over the question, set to be named") << setQuestion << false;
    QTest::newRow("signal over the recording's question") << "box Do you want to stop recording?" << true;
}

// What a child ended by a signal must have kept: the recording, playing, or the set's pages in
// one PDF, where the user sees it at once or (`namedAtOnce` false) after the next start.
static void verifyWorkKept(const ChildReport& report, const QTemporaryDir& folder, bool recording, bool namedAtOnce)
{
    const QString videoFolder = folder.filePath(QStringLiteral("videos"));
    const QString sets = folder.filePath(QStringLiteral("sets"));
    if (recording) {
        const QStringList videos = filesIn(videoFolder);
        QCOMPARE(videos.size(), 1);
        const QJsonObject media = testsupport::probeMedia(QDir(videoFolder).filePath(videos.first()));
        QVERIFY2(!testsupport::probeStream(media, QStringLiteral("video")).isEmpty(), qPrintable(videos.first()));
        QVERIFY(media.value("format").toObject().value("duration").toString().toDouble() > 0.5);
        QCOMPARE(filesIn(sets), QStringList());
        return;
    }
    const int pages = report.line("pages: ").toInt();
    QVERIFY2(pages >= 2, qPrintable(report.output));
    const QStringList files = filesIn(sets);
    QCOMPARE(files.size(), 1);
    if (namedAtOnce) {
        QVERIFY2(!files.first().startsWith(QLatin1Char('.')), qPrintable(files.first()));
        QCOMPARE(report.line("recorded: "), QStringLiteral("0"));
        QCOMPARE(report.line("recovered: "), QString());
    } else {
        // Kept complete under its hidden name until the next start names it.
        QCOMPARE(report.line("recorded: "), QStringLiteral("1"));
        QCOMPARE(report.line("recovered: "), QDir(sets).filePath(files.first()));
    }
    QCOMPARE(testsupport::pdfPageCount(QDir(sets).filePath(files.first())), pages);
    QCOMPARE(filesIn(videoFolder), QStringList());
}

void TestNestedDialogs::signalOverTheClosesQuestion()
{
    QFETCH(QString, question);
    QFETCH(bool, namedAtOnce);
    QTemporaryDir folder;
    const ChildReport report = runChild(QString::fromLatin1(QTest::currentDataTag()), folder.path());
    QVERIFY2(report.ran, qPrintable(report.output));
    // Nothing is asked after the signal: no name, no message, no second question.
    const QString wizard = question.contains(QLatin1String("snapset")) ? QStringLiteral("SnapSetWizard2; ") : QString();
    QCOMPARE(report.line("seen: "), wizard + question);
    QCOMPARE(report.line("closed: "), QStringLiteral("window place kept"));

    verifyWorkKept(report, folder, wizard.isEmpty(), namedAtOnce);
}

void TestNestedDialogs::signalWithNoCloseUnderWay_data()
{
    QTest::addColumn<QString>("seen");      // the dialogs that opened, in order
    QTest::addColumn<bool>("namedAtOnce");  // the set's file is where the user sees it before the next start
    QTest::newRow("signal alone, timer set named by the program") << "SnapSetWizard2" << true;
    QTest::newRow("signal alone, recording") << QString() << true;
    // Done was pressed and the set's "Save As" is open.
    QTest::newRow("signal alone, manual set's name") << "SnapSetWizard2; name" << false;
}

void TestNestedDialogs::signalWithNoCloseUnderWay()
{
    QFETCH(QString, seen);
    QFETCH(bool, namedAtOnce);
    QTemporaryDir folder;
    const ChildReport report = runChild(QString::fromLatin1(QTest::currentDataTag()), folder.path());
    QVERIFY2(report.ran, qPrintable(report.output));
    // Nothing is asked after the signal: no close's question, no name, no message.
    QCOMPARE(report.line("seen: "), seen);
    QCOMPARE(report.line("closed: "), QStringLiteral("window place kept"));

    verifyWorkKept(report, folder, QByteArray(QTest::currentDataTag()).contains("recording"), namedAtOnce);
}

void TestNestedDialogs::setWithoutPagesEndedBySignalLeavesNothing_data()
{
    QTest::addColumn<QString>("seen");  // the dialogs that opened, in order
    const QString question = QStringLiteral("box Do you want to save snapset before exiting?");
    QTest::newRow("signal alone, set without pages, named by the program") << "SnapSetWizard2";
    QTest::newRow("signal alone, set without pages, to be named") << "SnapSetWizard2";
    QTest::newRow("signal over the question, set without pages, named by the program") << "SnapSetWizard2; " + question;
    QTest::newRow("signal over the question, set without pages, to be named") << "SnapSetWizard2; " + question;
}

void TestNestedDialogs::setWithoutPagesEndedBySignalLeavesNothing()
{
    QFETCH(QString, seen);
    QTemporaryDir folder;
    const ChildReport report = runChild(QString::fromLatin1(QTest::currentDataTag()), folder.path());
    QVERIFY2(report.ran, qPrintable(report.output));
    QCOMPARE(report.line("seen: "), seen);
    QCOMPARE(report.line("closed: "), QStringLiteral("window place kept"));
    QCOMPARE(report.line("pages: "), QStringLiteral("0"));
    // No file, now or after the next start, and nothing listed for it.
    QCOMPARE(filesIn(folder.filePath(QStringLiteral("sets"))), QStringList());
    QCOMPARE(report.line("recorded: "), QStringLiteral("0"));
    QCOMPARE(report.line("recovered: "), QString());
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], ScenarioOption) == 0)
        return runScenarioChild(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::runTests<TestNestedDialogs>(argc, argv);
}

#include "tst_nesteddialogs.moc"
