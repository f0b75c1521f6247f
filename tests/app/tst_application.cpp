/*
 * Tests the application object end to end: the order its constructor builds its parts, the
 * interface's start with splash and main window, and how save folders, snapshots and clipboard
 * data pass between parts. It also tests how closing, session end and termination signals ask the
 * managers or skip them. main() builds one application with --help --log before any test, records
 * its direct children, runs the tests, then checks the destruction order that prepareTeardown
 * registered. Tests needing a real process start this same executable in a child mode, dispatched
 * in main() before any setup, and read its standard output. Helper managers placed in front of the
 * application's own log or steer the close's questions.
 */
#include "support/applicationfixture.h"
#include "support/testenvironment.h"

#include "app/corvantaapplication.h"
#include "app/helpdialog.h"
#include "app/patchbuttonhilightonhide.h"
#include "app/shutdownhandler.h"
#include "app/ufdebug.h"
#include "app/updatechecker.h"
#include "capture/virtualdevices.h"
#include "core/applicaionmanagerbase.h"
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/enginetransport.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/guitransport.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/undomanager.h"
#include "options/optionsdialog.h"
#include "recording/recordmanager.h"
#include "snapshots/media.h"
#include "snapshots/medialibrary.h"
#include "snapshots/medialibrarymodule.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/snapsetwriter.h"
#include "ui/desktopprompts.h"
#include "ui/devicestatusqueue.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "ui/manualsnapsetcontroldialog.h"
#include "ui/mediabrowserwidget.h"
#include "ui/medialistwidget.h"
#include "ui/medialistwidgetitem.h"
#include "ui/noticegate.h"
#include "ui/timersnapsetcontroldialog.h"
#include "view/cursormanager.h"
#include "view/masktool.h"
#include "view/presentercontrol.h"
#include "view/sceneviewport.h"
#include "view/textblocktool.h"
#include "view/toolbarflyout.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QSplashScreen>
#include <QThread>
#include <QToolBar>
#include <QTest>

#include <cstdio>
#include <functional>

#include <signal.h>

namespace {

// What the application's destructor tears down, in the order it happens.
QStringList& destructionOrder()
{
    // A function-local static, so the list outlives the application's destructor and main() can
    // still read it afterwards.
    static QStringList order;
    return order;
}

// Whether prepareTeardown() ran, so that main() checks the order it recorded.
bool& teardownRecorded()
{
    // Stays false when prepareTeardown was not among the functions run, so running a subset skips
    // the order check.
    static bool recorded = false;
    return recorded;
}

// The application's own children as main() found them right after constructing it, before any
// test function ran; Qt's event dispatcher, session manager and style are left out.
QStringList& childrenAfterConstruction()
{
    static QStringList children;
    return children;
}

bool& mainWindowAfterConstruction()
{
    // Set by main() right after construction; modulesBuiltInOrder expects false.
    static bool made = false;
    return made;
}

void recordDestruction(QObject* object, const QString& name)
{
    // The name is captured by value because the lambda runs during the object's destruction. With
    // no context object, the connection lasts as long as the watched object.
    QObject::connect(object, &QObject::destroyed, [name] { destructionOrder().append(name); });
}

// A manager that refuses to close and counts the questions.
class RefusingManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    RefusingManager()
        : ApplicaionManagerBase(nullptr)
    {
    }
    // Counts each question and always refuses, so any close that asks it must stop.
    bool askForQuit() override
    {
        ++asked;
        return false;
    }
    void quit() override { ++quits; }
    int asked = 0;
    int quits = 0;
};

// Answers as told and writes the questions and quits into a shared log.
class LoggingManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    LoggingManager(QStringList* log, bool agrees)
        : ApplicaionManagerBase(nullptr)
        , _log(log)
        , _agrees(agrees)
    {
    }
    // Logs before answering, so the log shows a question even when it is refused.
    bool askForQuit() override
    {
        _log->append("ask");
        return _agrees;
    }
    void quit() override { _log->append("quit"); }
    // Logged apart from quit(), so tests can tell an unasked end from an agreed close.
    void quitUnasked() override { _log->append("quit unasked"); }

private:
    QStringList* _log;
    bool _agrees;
};

// Records the modal windows that show, by their class or box title, and ends each one once it
// runs, as a user would dismiss it.
class ModalShowRecorder : public QObject
{
public:
    explicit ModalShowRecorder(QStringList* shown)
        : _shown(shown)
    {
        // Watches every object's events from construction on.
        qApp->installEventFilter(this);
    }
    bool anyOpen() const { return _open > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only Show events of widgets are looked at; the filter always returns false, so every
        // event goes on as usual.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Only modal top-level dialogs are recorded.
        if (!widget->isWindow() || !widget->isModal() || !qobject_cast<QDialog*>(widget))
            return false;
        auto* box = qobject_cast<QMessageBox*>(widget);
        _shown->append(box ? box->windowTitle() : QString::fromLatin1(widget->metaObject()->className()));
        // The close's own question is recorded but left open, because QuestionAskingManager
        // answers it itself.
        if (box && box->windowTitle() == QLatin1String("Question"))
            return false;
        // The dialog is rejected from the next event pass, once its own exec() loop runs. _open
        // stays raised until then, so anyOpen() reports a dismissal still pending. The QPointer
        // covers a dialog deleted in between.
        ++_open;
        const QPointer<QDialog> dialog = static_cast<QDialog*>(widget);
        QTimer::singleShot(0, this, [this, dialog] {
            --_open;
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        return false;
    }

private:
    QStringList* _shown;
    int _open = 0;
};

// Asks "Close the program?" in a message box titled "Question"; `whileOpen` runs inside the
// box's loop, then the box is answered No, which refuses the close. `shownWhileOpen` gets the
// modal windows that showed from the question on until it was answered.
class QuestionAskingManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    QuestionAskingManager(std::function<bool()> whileOpen, const QStringList* shown)
        : ApplicaionManagerBase(nullptr)
        , _whileOpen(std::move(whileOpen))
        , _shown(shown)
    {
    }
    bool askForQuit() override
    {
        // Windows recorded before the question are left out of shownWhileOpen.
        const int before = _shown->size();
        // Parented to the main window, so it is modal over it.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Close the program?"),
            QMessageBox::Yes | QMessageBox::No, CorvantaApplication::instance()->_mainWindow.get());
        // The zero timer fires inside box.exec()'s loop, so _whileOpen runs while the question is
        // open; clicking No then ends exec() with a refusal.
        QTimer::singleShot(0, &box, [&] {
            reported = _whileOpen();
            shownWhileOpen = _shown->mid(before);
            box.button(QMessageBox::No)->click();
        });
        // Always false here, since the timer clicks No.
        return box.exec() == QMessageBox::Yes;
    }
    bool reported = false;
    QStringList shownWhileOpen;

private:
    std::function<bool()> _whileOpen;
    const QStringList* _shown;
};

// Puts a manager in front of the application's own while it exists.
class ManagerInFront
{
public:
    // The whole list is saved and put back on destruction, which drops the prepended manager even
    // if other managers were added or removed meanwhile.
    explicit ManagerInFront(ApplicaionManagerBase* manager)
        : _saved(CorvantaApplication::instance()->_managers)
    {
        CorvantaApplication::instance()->_managers.prepend(manager);
    }
    ~ManagerInFront() { CorvantaApplication::instance()->_managers = _saved; }

private:
    QList<ApplicaionManagerBase*> _saved;
};

// A main window of its own, shown, with a manager in front that answers as told and logs its
// questions and quits, and the handler that ends the window as the session or a signal does.
struct HandledWindow
{
    // Members are built in declaration order: the log before the manager that writes to it, the
    // window before the handler that is given it. Destruction runs backward, so the window goes
    // before the manager leaves the application's list.
    explicit HandledWindow(bool managerAgrees)
        : manager(&log, managerAgrees)
        , inFront(&manager)
        , window(CorvantaApplication::instance()->uiServices())
    {
        handler.setMainWindow(&window);
        window.show();
    }
    QStringList log;
    LoggingManager manager;
    ManagerInFront inFront;
    MainWindow window;
    ShutdownHandler handler;
};

// The program as it runs for a user, in a child process: the window opens, "ready" and the
// settings file's path go to the standard output, and the managers' questions and quits follow.
// With "console" the debug console shows beside the window before "ready"; with "console-close"
// the window is then closed as by its close button.
constexpr char RunUntilSignalOption[] = "--run-until-signal";

int runUntilSignal(const QByteArray& console)
{
    std::unique_ptr<CorvantaApplication> app = testsupport::createApplication();
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);

    QStringList log;
    LoggingManager manager(&log, true);
    // Put in front of the application's managers, so its log records every question and quit of
    // the run.
    app->_managers.prepend(&manager);
    QTimer ready;
    // Polled every 20 ms until the main window exists and is visible, since the window is made
    // only once the event loop runs.
    QObject::connect(&ready, &QTimer::timeout, [&] {
        MainWindow* window = app->_mainWindow.get();
        if (!window || !window->isVisible())
            return;
        ready.stop();
        if (!console.isEmpty())
            app->_debug->setIsConsoleVisible(true);
        // The flushed line is what startUntilReady() waits for; it carries the settings file's
        // path so the parent can check what was saved.
        std::printf("ready %s\n", qPrintable(app->_settings->settings()->fileName()));
        std::fflush(stdout);
        if (console == "console-close")
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    });
    ready.start(20);
    const int result = app->run();
    // Printed after run() returns, so the managers' log is the last line the parent reads.
    std::printf("%s\n", qPrintable(log.join(',')));
    app->_managers.removeAll(&manager);
    app.reset();
    return result;
}

// The program's start in a child process, ended by a termination signal before its window
// shows: "made" raises it as soon as the application object is made, "first-pass" from the
// first event pass of the start, before the event loop runs; with "watched" the test sends it
// once the program catches it. "window made" or "no window" goes to the standard output.
constexpr char SignalDuringStartOption[] = "--signal-during-start";

int runSignalledDuringStart(const QByteArray& when)
{
    std::unique_ptr<CorvantaApplication> app = testsupport::createApplication();
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    // raise() delivers the signal to this process at once, before run() starts.
    if (when == "made")
        ::raise(SIGTERM);
    else if (when == "first-pass")
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    const int result = app->run();
    // For both early cases the parent expects "no window": the signal must end the start before
    // the window is made.
    std::printf("%s\n", app->_mainWindow ? "window made" : "no window");
    app.reset();
    return result;
}

// A home of its own for the program in a child process, kept after the child ends so that its
// settings can be read.
QProcessEnvironment childEnvironment(const QTemporaryDir& home)
{
    // Every XDG folder points inside the temporary home, so the child's settings, data and cache
    // land there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    const QStringList folders{".config", ".local/share", ".cache", ".runtime", "Documents", "Pictures", "Videos"};
    for (const QString& folder : folders)
        QDir(home.path()).mkpath(folder);
    // The runtime folder is limited to its owner, the mode Qt's standard paths expect of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(home.filePath(".runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    environment.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    environment.insert("XDG_CACHE_HOME", home.filePath(".cache"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath(".runtime"));
    return environment;
}

// Starts the child in `home` and reads its "ready" line; the settings file it names.
QString startUntilReady(QProcess* child, const QTemporaryDir& home, const QStringList& arguments)
{
    child->setProcessEnvironment(childEnvironment(home));
    // Standard error goes straight to the test's own, so only standard output is read here.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), arguments);
    if (!child->waitForStarted())
        return QString();
    QByteArray output;
    // Reads until the first complete line arrives, or until 60 s pass with no data.
    while (!output.contains('\n') && child->waitForReadyRead(60000))
        output += child->readAll();
    if (!output.startsWith("ready "))
        return QString();
    // Drops the six characters of "ready " and keeps the path.
    return QString::fromLocal8Bit(output.mid(6).trimmed());
}

// Whether the process catches `signalNumber`, as /proc tells.
bool catchesSignal(qint64 pid, int signalNumber)
{
    // SigCgt in /proc/<pid>/status is a hexadecimal mask of caught signals, bit n−1 for signal n;
    // SIGTERM, 15, is bit 14.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    // Also false when the file cannot be opened, as for a process that has ended.
    return false;
}

// Answers the first message box that opens and records its text.
void closeNextMessageBox(QString* text)
{
    // Made on the heap without a parent, so it outlives this call; it deletes itself after
    // answering one box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *text = box->text();
            box->button(QMessageBox::Ok)->click();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// The folders the options dialog edits, by the page and the line edit that show them.
enum SaveFolder { SnapshotFolder, SnapSetFileFolder, SnapSetFolderFolder, RecordingFolder };

QString moduleFolder(SaveFolder kind)
{
    // The folders the media library module holds, read for comparison with the options dialog and
    // the writers.
    const MediaLibraryModule* module = CorvantaApplication::instance()->_mediaLibraryModule.get();
    switch (kind) {
    case SnapshotFolder:
        return module->snapshotsDir();
    case SnapSetFileFolder:
        return module->snapSetFileDir();
    case SnapSetFolderFolder:
        return module->snapSetFolderDir();
    case RecordingFolder:
        return module->recordingDir();
    }
    return QString();
}

void setModuleFolder(SaveFolder kind, const QString& folder)
{
    MediaLibraryModule* module = CorvantaApplication::instance()->_mediaLibraryModule.get();
    switch (kind) {
    case SnapshotFolder:
        module->setSnapshotsDir(folder);
        break;
    case SnapSetFileFolder:
        module->setSnapSetFileDir(folder);
        break;
    case SnapSetFolderFolder:
        module->setSnapSetFolderDir(folder);
        break;
    case RecordingFolder:
        module->setRecordingDir(folder);
        break;
    }
}

// Where the next file of that kind is written: each writer reads the folder itself.
QString writerFolder(SaveFolder kind)
{
    // Read back from each writer rather than from the module, to check that the choice made in the
    // options reached the writers as well.
    CorvantaApplication* app = CorvantaApplication::instance();
    const QSettings* settings = app->_settings->settings();
    switch (kind) {
    case SnapshotFolder:
        return app->_snapshotManager->snapshotsDir();
    case SnapSetFileFolder:
        return SnapSetWriter::targetDir(settings, SGroup::SnapSetFile);
    case SnapSetFolderFolder:
        return SnapSetWriter::targetDir(settings, SGroup::SnapSetFolder);
    case RecordingFolder:
        return app->_recordManager->recordingDir();
    }
    return QString();
}

// The files the side panel shows.
QStringList panelFiles(const MediaBrowserWidget* panel)
{
    QStringList files;
    const MediaListWidget* list = panel->listWidget();
    for (int row = 0; row < list->count(); ++row)
        files << static_cast<const MediaListWidgetItem*>(list->item(row))->media()->absoluteFilePath();
    return files;
}

}  // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void modulesBuiltInOrder();
    void programUsesQtsOwnDialogs();
    void helpOptionShowsHelpAndStops();
    void appearanceRegistersFontsAndStyleSheet();
    void createUiShowsMainWindowThenRemovesSplash();
    void setViewReachesEngineHubAndCursorManager();
    void filesOfNewSnapshotsAndRecordingsReachMediaLibrary();
    void saveFolderChosenInOptionsReachesSidePanel_data();
    void saveFolderChosenInOptionsReachesSidePanel();
    void copiedItemDataReachesClipboardWithOneOwner();
    void whatsNewDialogIsReusedThenDeleted();
    void closeAsksEveryManagerEvenAfterRefusal();
    void viewResetInAnyViewportResetsTheWindowsZoom();
    void windowAndApplicationHaveTheIcon();
    void terminationSignalEndsWithoutAsking_data();
    void terminationSignalEndsWithoutAsking();
    void terminationSignalDuringTheStartEndsIt_data();
    void terminationSignalDuringTheStartEndsIt();
    void programEndsWithTheDebugConsoleShown_data();
    void programEndsWithTheDebugConsoleShown();
    void sessionEndClosesTheWindow_data();
    void sessionEndClosesTheWindow();
    void sessionEndWithADialogOpen_data();
    void sessionEndWithADialogOpen();
    void signalDuringTheLogoutsQuestionLetsTheLogoutGoOn();
    void nothingOpensOverTheClosesQuestions();
    void quitWithTheWindowOpenFinishesTheClose();
    void actionChangeGivesActivationBackToMainWindow();
    void leavingAFlyoutGivesActivationBack_data();
    void leavingAFlyoutGivesActivationBack();
    void snapSetDialogFollowsTheMinimisedWindow_data();
    void snapSetDialogFollowsTheMinimisedWindow();
    void finishedSnapSetWindowStaysClosed_data();
    void finishedSnapSetWindowStaysClosed();
    void prepareTeardown();

private:
    CorvantaApplication* app() const { return CorvantaApplication::instance(); }
    // The program's main window, shown with the virtual camera chosen; made as the program makes
    // it when no earlier test function did, so that every function also runs alone.
    MainWindow* mainWindow();
};

namespace {
void chooseVirtualCamera(QSettings* settings)
{
    // With a camera chosen the main window does not open the options dialog.
    settings->setValue("mainCamera/identifier", "lumora-virtual-document-camera");
    settings->setValue("mainCamera/name", "Virtual Document Camera");
    settings->setValue("mainCamera/resolution", QSize(1280, 720));
}
}  // namespace

MainWindow* TestApplication::mainWindow()
{
    if (!app()->_mainWindow) {
        // As the program starts: the splash, the appearance, then the window, which the splash
        // leaves a moment after it shows.
        chooseVirtualCamera(app()->_settings->settings());
        app()->showSplashScreen(true);
        // A QPointer, so the wait below sees the splash being deleted.
        QPointer<QSplashScreen> splash = app()->_splash.get();
        app()->initializeAppearance();
        app()->createUi();
        (void)QTest::qWaitFor([&] { return !splash; }, 5000);
    }
    return app()->_mainWindow.get();
}

void TestApplication::modulesBuiltInOrder()
{
    // The application's own children in order of creation, as the constructor left them.
    const QStringList expected{"PatchButtonHilightOnHide", "UfDebug", "QSettings", "EngineServer", "EngineClient",
        "EngineTransport", "GuiServer", "GuiClient", "GuiTransport", "MediaLibraryModule", "SnapshotManager",
        "RecordManager", "PresenterControl", "MaskTool", "TextBlockTool"};
    // main() recorded these before any test function ran, so nothing done by the tests affects the
    // comparison.
    QCOMPARE(childrenAfterConstruction(), expected);
    QVERIFY2(!mainWindowAfterConstruction(), "the main window waits for the event loop");

    // Only the three managers made at construction; createUi() adds the cursor manager as a
    // fourth.
    QCOMPARE(app()->_managers,
        (QList<ApplicaionManagerBase*>{app()->_snapshotManager, app()->_recordManager, app()->_undoManager.get()}));
    // Neither has a QObject parent; the application holds both through members.
    QVERIFY(!app()->_undoManager->parent());
    QVERIFY(!app()->_acceptor->parent());
    QCOMPARE(app()->_acceptor->settings(), app()->_settings.get());
    QCOMPARE(app()->_acceptor->server(), app()->_engineServer);
    QCOMPARE(app()->_acceptor->guiClient(), app()->_guiClient);
    QVERIFY(app()->_mediaLibraryModule->library());
    QCOMPARE(app()->_themePath, QStringLiteral(":/themeMetro/"));
    QVERIFY(app()->inherits("LumoraHDApplicationTraits"));
}

void TestApplication::programUsesQtsOwnDialogs()
{
    // Set by createSingle() (see main below), so a desktop's platform theme never puts its own
    // file or colour dialogs in place of Qt's.
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}

void TestApplication::helpOptionShowsHelpAndStops()
{
    // The application was created with "--help --log" (see main below).
    QString shownText;
    closeNextMessageBox(&shownText);
    const MainWindow* windowBefore = app()->_mainWindow.get();
    // Runs as the command line from main() asks: closeNextMessageBox answers the help box, and
    // run() returns 0 without making a window.
    QCOMPARE(app()->run(), 0);
    QVERIFY2(shownText.contains("--help") && shownText.contains("Displays help"), qPrintable(shownText));
    QCOMPARE(app()->_mainWindow.get(), windowBefore);
    QVERIFY(!app()->_splash);
    // The settings file exists even though the run stopped after the help.
    QVERIFY(QFile::exists(AppSettings::configFolder() + "/config2.ini"));
}

void TestApplication::appearanceRegistersFontsAndStyleSheet()
{
    app()->initializeAppearance();
    const QStringList families = QFontDatabase().families();
    QVERIFY(families.contains("Roboto"));
    // The application's style sheet begins with a rule for every widget.
    QVERIFY(app()->styleSheet().startsWith("* {"));

    QLabel label("text");
    // Polishing applies the style sheet, so the label's font shows the family and size the sheet
    // sets.
    label.ensurePolished();
    QCOMPARE(label.font().family(), QStringLiteral("Roboto"));
    QCOMPARE(label.font().pixelSize(), 12);
}

void TestApplication::createUiShowsMainWindowThenRemovesSplash()
{
    if (app()->_mainWindow)
        QSKIP("an earlier test function of this run made the main window; the program makes it once");
    app()->showSplashScreen(true);
    QVERIFY(app()->_splash && app()->_splash->isVisible());
    QVERIFY(!app()->_splash->pixmap().isNull());
    QPointer<QSplashScreen> splash = app()->_splash.get();
    chooseVirtualCamera(app()->_settings->settings());

    // createUi() makes and shows the main window and lets go of the splash.
    app()->createUi();

    MainWindow* window = app()->_mainWindow.get();
    QVERIFY(window && window->isVisible());
    QCOMPARE(app()->_view, window->sceneViewport());
    QVERIFY(!app()->_splash);
    // The application's pointer clears at once, but the splash widget itself lives on for a moment
    // after the window shows.
    QVERIFY2(splash, "the splash stays for 50 ms after the main window shows");
    QTRY_VERIFY_WITH_TIMEOUT(!splash, 2000);

    // The cursor manager joins the managers last and lives as a child of the window's viewport.
    QCOMPARE(app()->_managers.size(), 4);
    QCOMPARE(app()->_managers.last(), app()->_cursorManager.get());
    QCOMPARE(app()->_cursorManager->parent(), window->sceneViewport());
    QVERIFY(app()->_updateChecker);
    QCOMPARE(app()->_updateChecker->productKey(), QStringLiteral("LumoraHD"));
    // A second main window is refused by throwing std::logic_error.
    QVERIFY_EXCEPTION_THROWN(app()->createMainWindow(), std::logic_error);
}

void TestApplication::setViewReachesEngineHubAndCursorManager()
{
    QVERIFY(mainWindow());
    QCOMPARE(app()->_acceptor->view(), app()->_view);
    QCOMPARE(app()->_cursorManager->view(), app()->_view);

    ViewOut preview;
    preview.setPreview(true);
    // setView() passes the view to both the engine hub and the cursor manager; the original view
    // is set back afterwards for later tests.
    app()->setView(&preview);
    QCOMPARE(app()->_acceptor->view(), &preview);
    QCOMPARE(app()->_cursorManager->view(), &preview);
    app()->setView(app()->_view);
    QCOMPARE(app()->_acceptor->view(), app()->_view);
    QCOMPARE(app()->_cursorManager->view(), app()->_view);
}

void TestApplication::filesOfNewSnapshotsAndRecordingsReachMediaLibrary()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MediaLibraryModule* module = app()->_mediaLibraryModule.get();
    const QString snapshots = module->snapshotsDir();
    const QString recordings = module->recordingDir();
    // Both kinds point at one temporary folder, and the library is rescanned from there.
    module->setSnapshotsDir(folder.path());
    module->setRecordingDir(folder.path());
    module->updateDirectories();
    module->library()->refreshNow();
    QStringList files;
    // The files are created after the refresh, so the library can list them only by way of the
    // signals below.
    for (const char* name : {"a.png", "b.png", "c.mp4"}) {
        files.append(folder.filePath(QString::fromLatin1(name)));
        QFile file(files.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    emit app()->_snapshotManager->snapshotsAdded({files[0], files[1]});
    emit app()->_recordManager->videoAdded({files[2]});
    QStringList listed;
    for (Media* media : module->library()->medias())
        listed.append(media->absoluteFilePath());
    listed.sort();
    // files was built in the order a, b, c, which is already sorted, so it compares directly with
    // the sorted list.
    QCOMPARE(listed, files);
    // The old folders are restored and the library rescanned, so later tests see it as before.
    module->setSnapshotsDir(snapshots);
    module->setRecordingDir(recordings);
    module->updateDirectories();
    module->library()->refreshNow();
}

void TestApplication::saveFolderChosenInOptionsReachesSidePanel_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("fileName");

    // Each row gives the folder kind, the options page and line edit that show it, the settings
    // group it is saved under, and a file that the side panel must then list.
    QTest::newRow("snapshots") << int(SnapshotFolder) << "snapshotOptionsPage" << "saveToEdit" << SGroup::Snapshots
                               << "board.png";
    QTest::newRow("snap-set files") << int(SnapSetFileFolder) << "snapsetOptionsPage" << "saveToEdit"
                                    << SGroup::SnapSetFile << "lesson.pdf";
    QTest::newRow("snap-set folders") << int(SnapSetFolderFolder) << "snapsetOptionsPage" << "saveToFolderEdit"
                                      << SGroup::SnapSetFolder << "page.png";
    QTest::newRow("recordings") << int(RecordingFolder) << "recordOptionsPage" << "saveToEdit" << SGroup::Recording
                                << "still.png";
}

void TestApplication::saveFolderChosenInOptionsReachesSidePanel()
{
    QFETCH(int, kind);
    QFETCH(QString, page);
    QFETCH(QString, edit);
    QFETCH(QString, group);
    QFETCH(QString, fileName);
    const auto folderKind = SaveFolder(kind);

    MainWindow* window = mainWindow();
    auto* panel = window->findChild<MediaBrowserWidget*>(QStringLiteral("snapshots"));
    QVERIFY(panel);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    const QString file = QDir(chosen).filePath(fileName);
    // Picture files get real content; other types only need to exist.
    if (fileName.endsWith(QLatin1String(".png"))) {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
    } else {
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    const QString before = moduleFolder(folderKind);
    // Runs on every way out of the test, failed checks included: it closes the dialog if it is
    // still open and puts the module's folder back.
    auto restore = qScopeGuard([&] {
        if (OptionsDialog* open = window->findChild<OptionsDialog*>())
            open->reject();
        setModuleFolder(folderKind, before);
        app()->_mediaLibraryModule->updateDirectories();
    });

    window->mainToolBar()->actionMainOptions()->click();
    OptionsDialog* dialog = nullptr;
    // The click opens the dialog asynchronously, so the lookup is retried until it appears.
    QTRY_VERIFY(dialog = window->findChild<OptionsDialog*>());
    auto* optionsPage = dialog->findChild<QWidget*>(page);
    QVERIFY(optionsPage);
    auto* folderEdit = optionsPage->findChild<QLineEdit*>(edit);
    QVERIFY(folderEdit);
    // The edit starts with the module's current folder.
    QCOMPARE(folderEdit->text(), before);
    // What the browse button puts there.
    folderEdit->setText(chosen);
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();

    // One save must reach the module, the side panel's listing, the settings key and the writer
    // that next writes to that folder.
    QCOMPARE(moduleFolder(folderKind), chosen);
    QTRY_VERIFY2(panelFiles(panel).contains(file), qPrintable(panelFiles(panel).join(QLatin1Char('\n'))));
    QCOMPARE(app()->_settings->settings()->value(group + QLatin1Char('/') + SKey::SaveToDir).toString(), chosen);
    QCOMPARE(writerFolder(folderKind), chosen);
}

void TestApplication::copiedItemDataReachesClipboardWithOneOwner()
{
    // The engine keeps and deletes what it sends; the clipboard gets a copy of its own.
    QVERIFY(mainWindow());
    {
        QMimeData data;
        data.setData("application/Corvanta-1-SIMPLE_PEN", "item bytes");
        data.setText("pen");
        data.setImageData(QImage(4, 3, QImage::Format_ARGB32_Premultiplied));
        emit app()->_guiClient->pushMimeDataToClipboard(&data);
        // The clipboard holds another object than the emitted one, which is destroyed at the end
        // of this block.
        QVERIFY(QGuiApplication::clipboard()->mimeData() != &data);
    }
    // Read after the original is gone, so this data must be the clipboard's own copy.
    const QMimeData* onClipboard = QGuiApplication::clipboard()->mimeData();
    QVERIFY(onClipboard);
    QCOMPARE(onClipboard->data("application/Corvanta-1-SIMPLE_PEN"), QByteArray("item bytes"));
    QCOMPARE(onClipboard->text(), QStringLiteral("pen"));
    QCOMPARE(qvariant_cast<QImage>(onClipboard->imageData()).size(), QSize(4, 3));
}

void TestApplication::whatsNewDialogIsReusedThenDeleted()
{
    QVERIFY(mainWindow());
    // The first call opens a dialog parented to the main window; the second reuses it.
    app()->showWhatsNew(nullptr);
    QPointer<HelpDialog> first = app()->_helpDialog.data();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->parentWidget(), app()->_mainWindow.get());
    app()->showWhatsNew(nullptr);
    QCOMPARE(app()->_helpDialog.data(), first.data());

    first->reject();
    // The member clears as soon as the dialog finishes, while the dialog itself is deleted a
    // little later.
    QVERIFY(!app()->_helpDialog);
    QTRY_VERIFY2(!first, "a finished help dialog is deleted, not left hidden under its parent");

    app()->showWhatsNew(nullptr);
    QVERIFY(app()->_helpDialog);
    // Accepting clears the member just as rejecting does.
    app()->_helpDialog->accept();
    QVERIFY(!app()->_helpDialog);
}

void TestApplication::closeAsksEveryManagerEvenAfterRefusal()
{
    RefusingManager refusing;
    const QList<ApplicaionManagerBase*> managers = app()->_managers;
    // Put first in the list; its refusal must keep the window open, and it must not be told to
    // quit.
    app()->_managers.prepend(&refusing);
    MainWindow* window = mainWindow();

    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(refusing.asked, 1);
    QCOMPARE(refusing.quits, 0);

    // The original list is put back.
    app()->_managers = managers;
}

void TestApplication::viewResetInAnyViewportResetsTheWindowsZoom()
{
    MainWindow* window = mainWindow();
    // The inset dialog's preview is a viewport of its own on the same bus.
    SceneViewport preview;
    preview.setServices(app()->uiServices());
    preview.resize(200, 150);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    // The preview and the window's own viewport each take a double click that must bring the
    // shared zoom back from 2 to 1.
    for (SceneViewport* view : {&preview, window->sceneViewport()}) {
        window->setCurrentZoom(2.0);
        // Checks the zoom really rose before the reset, so the comparison with 1.0 means
        // something.
        QVERIFY(window->mainToolBar()->zoomValue() > 1.5);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(view, &doubleClick);
        QCOMPARE(window->mainToolBar()->zoomValue(), 1.0);
    }
}

void TestApplication::windowAndApplicationHaveTheIcon()
{
    app()->initializeAppearance();
    // Each icon, drawn at four sizes, must give an image with a visible centre pixel.
    for (const QIcon& icon : {QApplication::windowIcon(), mainWindow()->windowIcon()}) {
        for (int size : {16, 32, 64, 256}) {
            const QImage image = icon.pixmap(size).toImage();
            QVERIFY2(!image.isNull(), qPrintable(QString::number(size)));
            QVERIFY(image.pixelColor(size / 2, size / 2).alpha() > 0);
        }
    }
}

void TestApplication::terminationSignalEndsWithoutAsking_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestApplication::terminationSignalEndsWithoutAsking()
{
    QFETCH(int, signalNumber);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess child;
    // The child is this same executable in its run-until-signal mode.
    const QString settingsFile = startUntilReady(&child, home, {RunUntilSignalOption});
    QVERIFY2(settingsFile.startsWith(home.path()), qPrintable(settingsFile));
    // Nothing is saved before the signal, so the geometry found afterwards comes from the shutdown
    // the signal caused.
    QVERIFY(!QSettings(settingsFile, QSettings::IniFormat).contains("mainWindow/geometry"));

    // The signal must end the program normally with code 0, telling the managers to quit unasked
    // and saving the window and toolbar state.
    QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAll().trimmed(), QByteArray("quit unasked"));
    QSettings saved(settingsFile, QSettings::IniFormat);
    QVERIFY(saved.contains("mainWindow/geometry"));
    QVERIFY(saved.contains("mainWindow/state"));
    QVERIFY(saved.contains("AnnotationToolsToolBar_annotationToolsToolBar/visible"));
}

void TestApplication::terminationSignalDuringTheStartEndsIt_data()
{
    QTest::addColumn<QByteArray>("when");
    QTest::newRow("as soon as the application object is made") << QByteArray("made");
    QTest::newRow("in an event pass of the start, before the loop") << QByteArray("first-pass");
    QTest::newRow("once caught, with a long stale list to recover") << QByteArray("watched");
}

void TestApplication::terminationSignalDuringTheStartEndsIt()
{
    QFETCH(QByteArray, when);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QProcessEnvironment environment = childEnvironment(home);
    // 2000 stale partial-file entries in the child's settings give its start a long recovery,
    // during which the signal arrives.
    if (when == "watched") {
        // Names of sets whose files are gone: the start's recovery forgets each one.
        QStringList stale;
        for (int i = 0; i < 2000; ++i)
            stale << home.filePath(QStringLiteral("Pictures/.Lesson %1.pdf.Ab12Cd.partial").arg(i));
        // Written to the child's config home before it starts, so the program reads the list at
        // start.
        QSettings settings(home.filePath(".config/CorvantaUSA/Lumora HD Viewer/config2.ini"), QSettings::IniFormat);
        settings.setValue("snapSetFile/partialFiles", stale);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {SignalDuringStartOption, QString::fromLatin1(when)});
    QVERIFY(child.waitForStarted());
    // Kills the child on any way out, so a failed check leaves no process behind.
    const auto cleanup = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished();
    });
    if (when == "watched") {
        // Polled without pause: the signal goes the moment the program can catch it.
        QDeadlineTimer bound(60000);
        // A busy loop, bounded by 60 s, that stops once the child catches SIGTERM or stops
        // running.
        while (!catchesSignal(child.processId(), SIGTERM) && child.state() == QProcess::Running && !bound.hasExpired())
            QThread::yieldCurrentThread();
        QVERIFY2(catchesSignal(child.processId(), SIGTERM), "the program never caught SIGTERM");
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    }
    // The signal must end even the long start within 15 s.
    QVERIFY2(child.waitForFinished(15000), "the program still runs 15 s after the signal");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    if (when != "watched")
        QCOMPARE(child.readAll().trimmed(), QByteArray("no window"));
}

void TestApplication::programEndsWithTheDebugConsoleShown_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<QByteArray>("managersLog");
    // With the close button the managers are asked and agree; with the signal they are told to
    // quit unasked, even with the console shown.
    QTest::newRow("close button") << QByteArray("console-close") << QByteArray("ask,quit");
    QTest::newRow("termination signal") << QByteArray("console") << QByteArray("quit unasked");
}

void TestApplication::programEndsWithTheDebugConsoleShown()
{
    QFETCH(QByteArray, ending);
    QFETCH(QByteArray, managersLog);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess child;
    const auto cleanup = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished();
    });
    const QString settingsFile = startUntilReady(&child, home, {RunUntilSignalOption, QString::fromLatin1(ending)});
    QVERIFY2(settingsFile.startsWith(home.path()), qPrintable(settingsFile));
    // Only the signal row is ended from outside; the close-button row closes itself after "ready".
    if (ending == "console")
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY2(child.waitForFinished(60000), "the program runs on with its console");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAll().trimmed(), managersLog);
    QVERIFY(QSettings(settingsFile, QSettings::IniFormat).contains("mainWindow/geometry"));
}

void TestApplication::sessionEndClosesTheWindow_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<bool>("managerAgrees");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("log");

    // Each row gives whether the session allows questions, the manager's answer, whether the
    // window must close, and the manager's log.
    QTest::newRow("asked, agreed") << true << true << true << "ask,quit";
    QTest::newRow("asked, refused: the logout is cancelled") << true << false << false << "ask";
    QTest::newRow("no questions allowed") << false << false << true << "quit unasked";
}

void TestApplication::sessionEndClosesTheWindow()
{
    QFETCH(bool, mayAsk);
    QFETCH(bool, managerAgrees);
    QFETCH(bool, closed);
    QFETCH(QString, log);

    // The geometry key is removed first, so finding it afterwards shows that the close saved the
    // window.
    app()->_settings->settings()->remove("mainWindow/geometry");
    HandledWindow handled(managerAgrees);
    QVERIFY(QTest::qWaitForWindowExposed(&handled.window));

    QCOMPARE(handled.handler.closeForSessionEnd(mayAsk), closed);
    QCOMPARE(handled.log.join(','), log);
    QCOMPARE(handled.window.isVisible(), !closed);
    QCOMPARE(app()->_settings->settings()->contains("mainWindow/geometry"), closed);
}

void TestApplication::sessionEndWithADialogOpen_data()
{
    QTest::addColumn<bool>("mayAsk");
    // The answer cannot wait for the dialog: the logout is cancelled and the dialog stays.
    QTest::newRow("questions allowed") << true;
    // The dialog ends and the program with it, nobody asked.
    QTest::newRow("no questions allowed") << false;
}

void TestApplication::sessionEndWithADialogOpen()
{
    QFETCH(bool, mayAsk);

    HandledWindow handled(true);
    MainWindow& window = handled.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The session manager's request comes while the dialog's own loop runs.
    QDialog dialog(&window);
    int result = -1;
    bool closed = false;
    bool dialogOpenAfter = false;
    // The zero timer fires inside dialog.exec(), so the session-end request meets a running nested
    // loop.
    QTimer::singleShot(0, &dialog, [&] {
        closed = handled.handler.closeForSessionEnd(mayAsk);
        dialogOpenAfter = dialog.isVisible();
        // A dialog that survives the request is accepted here, so exec() returns Accepted; a
        // dialog ended by the request returns Rejected.
        if (dialogOpenAfter)
            dialog.accept();
    });
    result = dialog.exec();

    QCOMPARE(closed, !mayAsk);
    QCOMPARE(dialogOpenAfter, mayAsk);
    QCOMPARE(result, mayAsk ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (mayAsk) {
        // Nothing goes on behind the cancelled logout: no close is under way.
        QVERIFY(!window.isClosing());
        QVERIFY(window.isVisible());
        QCOMPARE(handled.log, QStringList());
        // A later ordinary close asks and quits as usual, showing that the cancelled logout left
        // nothing half done.
        QVERIFY(window.close());
        QCOMPARE(handled.log, QStringList({"ask", "quit"}));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        QVERIFY(window.isShutDown());
        QCOMPARE(handled.log, QStringList({"quit unasked"}));
    }
}

void TestApplication::signalDuringTheLogoutsQuestionLetsTheLogoutGoOn()
{
    HandledWindow handled(true);
    MainWindow& window = handled.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The logout asks its question; a termination signal comes while it is open.
    QStringList shown;
    // The signal is handled from inside the question's loop, and the question is refused right
    // after.
    QuestionAskingManager asking([&] {
        handled.handler.closeOnSignal(SIGTERM);
        return true;
    }, &shown);
    ManagerInFront inFront(&asking);

    // The program ends unasked, so the session manager is told the logout goes on.
    QVERIFY(handled.handler.closeForSessionEnd(true));
    // reported is set only once the lambda has run, that is, while the question was open.
    QVERIFY(asking.reported);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
    QVERIFY(window.isShutDown());
    QCOMPARE(handled.log, QStringList({"quit unasked"}));
}

void TestApplication::nothingOpensOverTheClosesQuestions()
{
    MainWindow* window = mainWindow();
    UpdateChecker* checker = app()->_updateChecker.get();
    QVERIFY(checker);

    // Every modal window that shows, in order.
    QStringList shown;
    ModalShowRecorder recorder(&shown);
    // While the close's question is open, an update's answer and a camera's failure come; the
    // question is then refused, which calls the close off.
    QuestionAskingManager manager([&] {
        UpdateVersionInfo newer;
        // A version one above the current one counts as an update to announce.
        newer.version = UpdateChecker::CurrentVersion + 1;
        newer.name = QStringLiteral("Lumora HD Viewer");
        checker->processUpdate(newer);
        emit app()->_guiClient->videoDeviceStatus(QStringLiteral("camera"), nsVideoLM::DeviceKind::Camera,
            nsVideoLM::DeviceStatus(-7), QStringLiteral("The camera was unplugged"));
        // A snapshot's warning returns at once: nothing waits for the box.
        DesktopPrompts(window->noticeGate()).warn(window, QStringLiteral("Snapshot warning"), QStringLiteral("Could not save"));
        // Answered once the report has reached the window's queue.
        return QTest::qWaitFor([&] { return window->deviceStatusQueue()->pendingCount() > 0; }, 10000);
    }, &shown);
    ManagerInFront inFront(&manager);

    // The question is refused, so close() returns false and the window stays.
    QVERIFY(!window->close());
    QVERIFY(manager.reported);
    // Only the question showed while it was open; the notice, the error and the warning all waited
    // for it.
    QCOMPARE(manager.shownWhileOpen, QStringList({"Question"}));
    QVERIFY(!window->isClosing());

    // Called off, the window shows what waited: the notice, the camera's error (then, as after
    // every camera error, the options), the snapshot's warning.
    const auto shownOnce = [&](const char* what) { return shown.count(QString::fromLatin1(what)) == 1; };
    QTRY_VERIFY_WITH_TIMEOUT(shownOnce("UpdateNotificationForm") && shownOnce("Capture device error")
                                 && shownOnce("Snapshot warning"), 20000);
    // Waits until every recorded modal window is dismissed, so none is left open for later tests.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && !recorder.anyOpen(), 20000);
}

void TestApplication::quitWithTheWindowOpenFinishesTheClose()
{
    app()->_settings->settings()->remove("mainWindow/geometry");
    HandledWindow handled(false);
    QVERIFY(QTest::qWaitForWindowExposed(&handled.window));

    // The event loop ends all the same: nobody is asked, everything is saved.
    handled.handler.finishBeforeQuit();
    QCOMPARE(handled.log, QStringList({"quit unasked"}));
    QVERIFY(app()->_settings->settings()->contains("mainWindow/geometry"));
    QVERIFY(handled.window.close());
    // A second call, after the window has closed, must not quit the managers again.
    handled.handler.finishBeforeQuit();
    QCOMPARE(handled.log, QStringList({"quit unasked"}));
}

void TestApplication::actionChangeGivesActivationBackToMainWindow()
{
    MainWindow* window = mainWindow();
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());

    // An action outside the main window changes, as when a flyout's tool is chosen.
    QAction action(nullptr);
    action.setText("changed");
    // No further step: the action's change alone must give activation back to the main window
    // within 2 s.
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 2000);
}

void TestApplication::leavingAFlyoutGivesActivationBack_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("restored");
    // Only a plain window gives activation back to the main window; dialogs, modal or not, and
    // popups keep it.
    QTest::newRow("another window") << "window" << true;
    QTest::newRow("a dialog") << "dialog" << false;
    QTest::newRow("a modal dialog") << "modal" << false;
    QTest::newRow("a popup") << "popup" << false;
}

void TestApplication::leavingAFlyoutGivesActivationBack()
{
    QFETCH(QString, active);
    QFETCH(bool, restored);

    MainWindow* window = mainWindow();
    QToolBar toolbar;
    ToolBarFlyout flyout(&toolbar);
    QWidget other;
    QDialog dialog;
    dialog.setModal(active == QLatin1String("modal"));
    QMenu popup;
    popup.addAction(QStringLiteral("item"));
    if (active == QLatin1String("window")) {
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
    } else if (active == QLatin1String("popup")) {
        popup.popup(window->geometry().center());
        QTRY_VERIFY(QApplication::activePopupWidget());
    } else {
        dialog.show();
        dialog.activateWindow();
        QTRY_VERIFY(dialog.isActiveWindow());
    }
    QVERIFY(!window->isActiveWindow());

    // A burst of leaves, as the pointer crosses the flyout's edge; the activation follows a
    // moment later, not inside the event.
    for (int i = 0; i < 3; ++i) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&flyout, &leave);
    }
    // Right after the events, activation has not moved yet.
    QVERIFY(!window->isActiveWindow());
    if (restored) {
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 2000);
    } else {
        // A 100 ms wait gives a deferred activation time to happen, so its absence means
        // something.
        QTest::qWait(100);
        QVERIFY(!window->isActiveWindow());
    }
    popup.close();
}

void TestApplication::snapSetDialogFollowsTheMinimisedWindow_data()
{
    QTest::addColumn<int>("state");  // Qt::WindowStates before minimising
    QTest::newRow("normal window") << int(Qt::WindowNoState);
    QTest::newRow("maximised window") << int(Qt::WindowMaximized);
}

void TestApplication::snapSetDialogFollowsTheMinimisedWindow()
{
    QFETCH(int, state);
    MainWindow* window = mainWindow();
    const Qt::WindowStates before = window->windowState();
    window->setWindowState(Qt::WindowStates(state));
    // The snap-set dialog must hide while the main window is minimised and show again when the
    // window returns to its former state, normal or maximised.
    TimerSnapSetControlDialog dialog(window);
    dialog.show();
    window->showMinimized();
    QVERIFY(dialog.isHidden());
    window->setWindowState(Qt::WindowStates(state));
    QVERIFY(dialog.isVisible());
    window->setWindowState(before);
}

void TestApplication::finishedSnapSetWindowStaysClosed_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("endsWhileMinimised");
    QTest::newRow("timer set ends") << false << false;
    QTest::newRow("manual set ends") << true << false;
    QTest::newRow("timer set ends while minimised") << false << true;
    QTest::newRow("manual set ends while minimised") << true << true;
}

void TestApplication::finishedSnapSetWindowStaysClosed()
{
    QFETCH(bool, manual);
    QFETCH(bool, endsWhileMinimised);
    MainWindow* window = mainWindow();
    QVERIFY(window);
    const Qt::WindowStates before = window->windowState();
    window->setWindowState(Qt::WindowNoState);
    // The set's window waits for its deletion while the error box that ended the set is open.
    std::unique_ptr<QDialog> dialog;
    if (manual)
        dialog = std::make_unique<ManualSnapSetControlDialog>(window);
    else
        dialog = std::make_unique<TimerSnapSetControlDialog>(window);
    dialog->show();
    if (endsWhileMinimised) {
        window->showMinimized();
        QVERIFY(dialog->isHidden());
    }
    // The set's end hides its window; after that, no change of the main window's state may show it
    // again, whether or not an error box is open.
    dialog->hide();
    QDialog errorBox(window);
    errorBox.show();
    errorBox.setWindowState(Qt::WindowActive);
    window->setWindowState(Qt::WindowNoState);
    QVERIFY(dialog->isHidden());
    window->showMinimized();
    window->setWindowState(Qt::WindowNoState);
    QVERIFY(dialog->isHidden());
    window->setWindowState(before);
}

void TestApplication::prepareTeardown()
{
    // Makes the window if needed, so its destruction can be recorded.
    MainWindow* window = mainWindow();
    recordDestruction(app()->_view, "view");
    recordDestruction(window, "main window");
    recordDestruction(app()->_acceptor.get(), "engine hub");
    recordDestruction(app()->_settings.get(), "settings");
    recordDestruction(app()->_settings->settings(), "settings file");
    recordDestruction(app()->_engineServer, "engine server");
    // Declared last, and QtTest runs private slots in declaration order, so this runs after every
    // other test.
    teardownRecorded() = true;
}

int main(int argc, char** argv)
{
    // Child-process modes are chosen before any setup, so the child builds its own application.
    if (argc > 1 && qstrcmp(argv[1], RunUntilSignalOption) == 0)
        return runUntilSignal(argc > 2 ? QByteArray(argv[2]) : QByteArray());
    if (argc > 2 && qstrcmp(argv[1], SignalDuringStartOption) == 0)
        return runSignalledDuringStart(argv[2]);
    testsupport::isolateHome();
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    // The organisation and application names decide where Qt puts the settings file.
    QCoreApplication::setOrganizationName(QStringLiteral("CorvantaUSA"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora HD Viewer"));
    // Writable buffers, because the application takes char**; the count of 3 leaves the trailing
    // null out.
    char program[] = "lumora";
    char help[] = "--help";
    char log[] = "--log";
    char* arguments[] = {program, help, log, nullptr};
    std::unique_ptr<CorvantaApplication> app = CorvantaApplication::createSingle(3, arguments);
    app->setAttribute(Qt::AA_Use96Dpi, true);
    // Recorded now, before any test function can add children; Qt's dispatcher, session manager
    // and style are skipped.
    for (QObject* child : app->children()) {
        if (!child->inherits("QAbstractEventDispatcher") && !child->inherits("QSessionManager") && !child->inherits("QStyle"))
            childrenAfterConstruction().append(QString::fromLatin1(child->metaObject()->className()));
    }
    mainWindowAfterConstruction() = app->_mainWindow != nullptr;

    int result = 0;
    {
        // The test object lives in its own block so it is destroyed before the application.
        TestApplication test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    // Destroying the application fires the destroyed connections set up by prepareTeardown.
    app.reset();

    // The main window and its view leave before the engine hub, the settings go after the
    // hub, and the bus objects outlive both.
    const QStringList expected{"main window", "view", "engine hub", "settings file", "settings", "engine server"};
    // Checked only when every test passed and the records were set up; a wrong order turns a
    // passing run into a failure.
    if (result == 0 && teardownRecorded() && destructionOrder() != expected) {
        std::fprintf(stderr, "FAIL! teardown order: %s\n", qPrintable(destructionOrder().join(", ")));
        return 1;
    }
    return result;
}

#include "tst_application.moc"
