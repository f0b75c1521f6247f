/*
 * Creates and runs the process's single application object. The constructor installs the signal
 * handler, sets the theme, then builds the settings, the engine and GUI message ends, the media
 * library, the managers and the tools in a fixed order, since later objects take pointers from
 * earlier ones. run() handles --help, shows the splash screen, loads fonts and the style sheet,
 * and queues createUi, so the main window is built inside the event loop. createUi then wires the
 * window to the snapshot manager, the cursor manager and the update checker. uiServices bundles
 * these objects and callbacks for the windows, and releaseModules tears them down in an explicit
 * order.
 */
#include "app/corvantaapplication.h"
#include "app/applog.h"

#include "app/aboutdialog.h"
#include "app/crutches.h"
#include "app/helpdialog.h"
#include "app/patchbuttonhilightonhide.h"
#include "app/shutdownhandler.h"
#include "app/ufdebug.h"
#include "app/updatechecker.h"
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/enginetransport.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/guitransport.h"
#include "core/settingskeys.h"
#include "core/sharedmetatypes.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/undomanager.h"
#include "options/flipandmirrordialog.h"
#include "options/optionsdialog.h"
#include "recording/recordmanager.h"
#include "snapshots/imageformat.h"
#include "snapshots/medialibrary.h"
#include "snapshots/medialibrarymodule.h"
#include "snapshots/snapshotmanager.h"
#include "ui/desktopprompts.h"
#include "ui/desktopsnapsetdialogs.h"
#include "ui/mainwindow.h"
#include "ui/snapshotflash.h"
#include "view/cursormanager.h"
#include "view/masktool.h"
#include "view/textblocktool.h"
#include "view/presentercontrol.h"
#include "view/sceneviewport.h"
#include "view/widgethelper.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>
#include <QSplashScreen>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

#include <signal.h>

namespace {

// After the main window shows, the splash screen is deleted this many milliseconds later.
constexpr int SplashRemovalDelayMs = 50;
const auto SplashMessageAlignment = Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom;

// Parent for a dialog: the top-level window of widget, or fallback when widget is null; fallback
// itself may be null.
QWidget* topLevelOf(QWidget* widget, QWidget* fallback)
{
    return widget ? widget->window() : fallback;
}

}  // namespace

std::unique_ptr<CorvantaApplication> CorvantaApplication::createSingle(int argc, char** argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(argv[i] ? QString::fromUtf8(argv[i]) : QString());
    // Qt's own file and colour dialogs on every desktop. A desktop's native dialog (GTK's
    // under GNOME, Xfce, Cinnamon, MATE) runs its own loop outside Qt's, where the program can
    // neither end it as its Cancel does nor tell when its call has returned, so a close of the
    // window over it would be lost or run inside it; Qt's dialog is ended and awaited as every
    // other dialog of the program.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    // The holder is moved into the object; its heap record keeps argc and argv at the same
    // addresses.
    return std::unique_ptr<CorvantaApplication>(new CorvantaApplication(AppArgsHolder(arguments)));
}

CorvantaApplication* CorvantaApplication::instance()
{
    return qobject_cast<CorvantaApplication*>(QCoreApplication::instance());
}

QString CorvantaApplication::defaultThemePath()
{
    return QStringLiteral(":/themeMetro/");
}

// The QApplication base is built from the holder's argc and argv before _args takes the holder
// over; the moved record keeps those addresses valid.
CorvantaApplication::CorvantaApplication(AppArgsHolder&& args)
    : QApplication(args.argc(), args.argv())
    , _args(std::move(args))
{
    // First: from here on a termination signal ends the start within seconds, with status 0.
    initializeShutdownHandler();
    // Sets _themePath to ":/themeMetro/" before anything loads theme images.
    setMainThemeName(QStringLiteral("metro"));
    PatchButtonHilightOnHide::install();
    initializeModules();
}

CorvantaApplication::~CorvantaApplication()
{
    releaseModules();
}

// Runs before the members' own destruction and fixes the order in which they go.
void CorvantaApplication::releaseModules()
{
    // A signal during the teardown ends the process the default way.
    _shutdownHandler.reset();
    // QPointer yields null once the dialog is gone, and deleting null does nothing.
    delete _helpDialog.data();
    // The list does not own its entries; cleared first because the undo and cursor managers in it
    // are destroyed below.
    _managers.clear();
    // The view paints the engine's picture and the main window reads the settings while it
    // goes: both leave before the engine hub and the settings store.
    setView(nullptr);
    _view = nullptr;
    _cursorManager.reset();
    _mainWindow.reset();
    _undoManager.reset();
    _splash.reset();
    _debug.reset();
    _updateChecker.reset();
    _acceptor.reset();
    _settings.reset();
    _mediaLibraryModule.reset();
}

// A command line that was handled returns its exit code before any window or splash screen exists.
int CorvantaApplication::run()
{
    int exitCode = 0;
    if (processCommandLine(&exitCode) || endRequestedBeforeTheWindow())
        return exitCode;
    Crutches::patchFfdshowWhitelist();
    showSplashScreen(true);
    showSplashMessage(tr("Initializing..."));
    // Touches no widget accepts arrive again as mouse events.
    setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents);
    initializeAppearance();
    // The splash screen's event passes may have brought a signal, whose quit no loop took.
    if (endRequestedBeforeTheWindow())
        return 0;
    // Queued, so createUi runs only after exec() has started the event loop.
    QMetaObject::invokeMethod(this, &CorvantaApplication::createUi, Qt::QueuedConnection);
    return exec();
}

// Without a handler, as after releaseModules, this is always false.
bool CorvantaApplication::endRequestedBeforeTheWindow()
{
    if (!_shutdownHandler || !_shutdownHandler->terminationRequested())
        return false;
    qCInfo(lcApp) << "A termination signal came before the window showed: the program ends";
    return true;
}

bool CorvantaApplication::processCommandLine(int* exitCode)
{
    QCommandLineParser parser;
    // A single-dash word such as -help is read as the long option --help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    setupCommandLine(&parser);
    // Unknown options such as --log are not errors.
    parser.parse(_args.arguments());
    return processHelpCommandLine(parser, exitCode);
}

void CorvantaApplication::setupCommandLine(QCommandLineParser* parser)
{
    parser->addHelpOption();
}

bool CorvantaApplication::processHelpCommandLine(const QCommandLineParser& parser, int* exitCode)
{
    if (!parser.isSet(QStringLiteral("help")))
        return false;
    // The help text shows in an unparented message box; start-up then stops with status 0.
    QMessageBox::information(nullptr, QString(), parser.helpText(), QMessageBox::Ok);
    *exitCode = 0;
    return true;
}

void CorvantaApplication::setMainThemeName(const QString& name)
{
    // The same name returns early, leaving the path as it is.
    if (name == _mainThemeName)
        return;
    _mainThemeName = name;
    // For example "metro" becomes "Metro", giving ":/themeMetro/".
    QString capitalised = name;
    if (!capitalised.isEmpty())
        capitalised[0] = capitalised[0].toUpper();
    _themePath = QStringLiteral(":/theme") + capitalised + QLatin1Char('/');
    WidgetHelper::setThemePath(_themePath);
}

// Order matters: the settings come before every module given _settings->settings(); the engine and
// GUI ends come before anything given bus(); and the media library, snapshot and record managers
// exist before they are connected at the end.
void CorvantaApplication::initializeModules()
{
    registerSharedMetaTypes();
    ImageFormat::checkPluginsAvailable();
    initializeUfDebug();
    initializeSettings();
    initializeGuiAndEngine();
    initializeMediaLibraryModule();
    initializeSnapshotsManager();
    initializeRecordManager();
    initializePresenterControl();
    initializeMaskTool();
    initializeTextBlockTool();
    initializeUndoManager();
    connectSnapshotsWithMediaLibrary();
}

void CorvantaApplication::initializeUfDebug()
{
    _debug = std::make_unique<UfDebug>(this);
}

void CorvantaApplication::initializeSettings()
{
    // Moves the file once from the older location, completes it with the built-in defaults
    // and applies the administrator's file beside the executable.
    _settings = AppSettings::initialize(this);
}

void CorvantaApplication::initializeGuiAndEngine()
{
    _engineServer = new EngineServer(this);
    _engineClient = new EngineClient(this);
    _engineTransport = new EngineTransport(_engineClient, _engineServer, this);
    _guiServer = new GuiServer(this);
    _guiClient = new GuiClient(this);
    _guiTransport = new GuiTransport(_guiClient, _guiServer, this);
    _acceptor = std::make_unique<AnnotGuiProxyAcceptor>(_settings.get());
    _acceptor->setServer(_engineServer);
    _acceptor->setGuiClient(_guiClient);
}

void CorvantaApplication::initializeMediaLibraryModule()
{
    // Each module gets a null QSettings pointer when no settings store was made.
    _mediaLibraryModule = std::make_unique<MediaLibraryModule>(_settings ? _settings->settings() : nullptr, this);
    _mediaLibraryModule->initialize();
    // A file the library asks to open is handed to the desktop's associated application.
    connect(_mediaLibraryModule->library(), &MediaLibrary::openFileRequested, this, &CorvantaApplication::openFile);
}

void CorvantaApplication::initializeSnapshotsManager()
{
    _snapshotManager = new SnapshotManager(bus(), _settings ? _settings->settings() : nullptr, this);
    // Entries are appended in the order the close protocol walks them: snapshots, records, undo,
    // then the cursor manager in createMainWindow.
    _managers.append(_snapshotManager);
}

void CorvantaApplication::initializeRecordManager()
{
    _recordManager = new RecordManager(bus(), _settings ? _settings->settings() : nullptr, this);
    _managers.append(_recordManager);
}

void CorvantaApplication::initializePresenterControl()
{
    _presenterControl = new PresenterControl(_settings ? _settings->settings() : nullptr, _guiServer, _guiClient,
        _engineClient, this);
}

void CorvantaApplication::initializeMaskTool()
{
    _maskTool = new MaskTool(_settings ? _settings->settings() : nullptr, _engineClient, this);
}

void CorvantaApplication::initializeTextBlockTool()
{
    _textBlockTool = new TextBlockTool(this, _settings ? _settings->settings() : nullptr);
    _textBlockTool->setMessageBus(bus());
}

void CorvantaApplication::initializeUndoManager()
{
    _undoManager = std::make_unique<UndoManager>(_engineClient);
    _managers.append(_undoManager.get());
}

void CorvantaApplication::connectSnapshotsWithMediaLibrary()
{
    MediaLibrary* library = _mediaLibraryModule->library();
    // Connected before the recovery runs, so any snapshotsAdded it emits reaches the library.
    connect(_snapshotManager, &SnapshotManager::snapshotsAdded, library, &MediaLibrary::filesAdded);
    // A termination signal stops the recovery after the set at hand: the rest stays listed.
    _snapshotManager->recoverInterruptedSnapSets(
        [this] { return _shutdownHandler && _shutdownHandler->terminationRequested(); });
    connect(_recordManager, &RecordManager::videoAdded, library, &MediaLibrary::filesAdded);
}

void CorvantaApplication::connectSnapshotsWithMainWindow(MainWindow* window)
{
    _snapshotManager->setMainWindow(window);
    _snapshotManager->setFlash(new SnapshotFlash(_settings ? _settings->settings() : nullptr, window));
    _snapshotManager->setPrompts(new DesktopPrompts(window->noticeGate(), _snapshotManager));
    // The application owns the dialogs; the snapshot manager keeps only the pointer.
    _snapSetDialogs = std::make_unique<DesktopSnapSetDialogs>(_settings ? _settings->settings() : nullptr);
    _snapshotManager->setSnapSetDialogs(_snapSetDialogs.get());
    // Keeps the snapshot manager's recording flag in step with the record manager's start and stop
    // signals.
    connect(_recordManager, &RecordManager::recordingStarted, _snapshotManager, [this] {
        _snapshotManager->setRecordingActive(true);
    });
    connect(_recordManager, &RecordManager::recordingStoped, _snapshotManager, [this] {
        _snapshotManager->setRecordingActive(false);
    });
}

void CorvantaApplication::initializeShutdownHandler()
{
    _shutdownHandler = std::make_unique<ShutdownHandler>();
    _shutdownHandler->catchSignals({SIGTERM, SIGINT, SIGHUP});
    // The handler decides what a logout closes; Qt's own fallback would close every window a
    // second time after a refusal.
    setFallbackSessionManagementEnabled(false);
    // Direct, so the handler answers within the session manager's call instead of after it
    // returns.
    connect(this, &QGuiApplication::commitDataRequest, _shutdownHandler.get(), &ShutdownHandler::commitData,
        Qt::DirectConnection);
    connect(this, &QCoreApplication::aboutToQuit, _shutdownHandler.get(), &ShutdownHandler::finishBeforeQuit);
}

void CorvantaApplication::showSplashScreen(bool show)
{
    // Hiding keeps the splash screen object; showing reuses it.
    if (!show) {
        if (_splash)
            _splash->hide();
        return;
    }
    if (!_splash) {
        QPixmap pixmap(_themePath + QStringLiteral("img/splash.svg"));
        // Setting the ratio makes the pixmap's logical size its pixel size divided by the screen
        // ratio.
        pixmap.setDevicePixelRatio(devicePixelRatio());
        if (pixmap.isNull())
            qCWarning(lcApp, "Splash screen image load failed");
        _splash = std::make_unique<QSplashScreen>(pixmap);
    } else if (_splash->isVisible()) {
        // An already visible splash screen is left alone, not activated again.
        return;
    }
    _splash->show();
    _splash->activateWindow();
}

void CorvantaApplication::showSplashMessage(const QString& message)
{
    if (_splash)
        _splash->showMessage(message, SplashMessageAlignment, Qt::black);
}

void CorvantaApplication::initializeAppearance()
{
    // Registers every .ttf file under :/fonts; a failed font is only logged.
    QDirIterator fonts(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")});
    while (fonts.hasNext()) {
        const QString path = QFileInfo(fonts.next()).absoluteFilePath();
        if (QFontDatabase::addApplicationFont(path) < 0)
            qCWarning(lcApp).noquote() << path + QStringLiteral(" font load failed");
    }

    QFile styleSheet(_themePath + QStringLiteral("default.qss"));
    QByteArray content;
    if (styleSheet.open(QIODevice::ReadOnly))
        content = styleSheet.readAll();
    else
        qCWarning(lcApp, "'Default.qss' load failed");
    // The text stops at the first NUL byte or at the data's end; a failed open sets an empty style
    // sheet.
    setStyleSheet(QString::fromUtf8(content.constData(), qstrnlen(content.constData(), content.size())));

    setWindowIcon(QIcon(_themePath + QStringLiteral("icons/lumoraHD.svg")));
}

void CorvantaApplication::createUi()
{
    showSplashMessage(tr("Starting %1...").arg(applicationName()));
    // quit() ends the exec() that run() returned into, so no window appears.
    if (endRequestedBeforeTheWindow()) {
        quit();
        return;
    }
    createMainWindow();
    _mainWindow->show();
    // Tells the user where the old settings file was moved, once the window is up.
    if (_settings && !_settings->movedAsideTo().isEmpty())
        _mainWindow->reportSettingsMovedAside(_settings->movedAsideTo());
    initializeUpdateChecker();
    // Ownership leaves the unique_ptr so it cannot delete the splash screen a second time;
    // deleteLater after the delay keeps it briefly over the new window.
    if (_splash) {
        _splash->activateWindow();
        QSplashScreen* splash = _splash.release();
        QTimer::singleShot(SplashRemovalDelayMs, Qt::CoarseTimer, splash, &QObject::deleteLater);
    }
}

void CorvantaApplication::createMainWindow()
{
    // The main window and its wiring are made exactly once.
    if (_mainWindow)
        throw std::logic_error("CorvantaApplication::createMainWindow called twice");
    _mainWindow = std::make_unique<MainWindow>(uiServices(), nullptr);
    // The embedded flip-and-mirror panel restarts the cameras after each change.
    auto* flipAndMirror = new FlipAndMirrorDialog(_settings.get(), _mainWindow->scenePlace());
    flipAndMirror->setObjectName(QStringLiteral("flipAndMirrorDialog"));
    flipAndMirror->hide();
    connect(flipAndMirror, &FlipAndMirrorDialog::accepted, _mainWindow.get(), &MainWindow::startVideoDeviceCore);
    connect(flipAndMirror, &FlipAndMirrorDialog::changeValue, _mainWindow.get(), &MainWindow::startVideoDeviceCore);
    // A reset of the view transform from any viewport, the inset dialog's preview included,
    // puts the zoom the main window shows back to 1.
    MainWindow* window = _mainWindow.get();
    connect(_engineClient, &EngineInterface::resetTransform, window, [window] { window->setCurrentZoom(1.0); });
    // The handler exists from the constructor on, so this dereference holds.
    _shutdownHandler->setMainWindow(window);
    _view = _mainWindow->sceneViewport();
    connectSnapshotsWithMainWindow(window);
    if (_textBlockTool)
        _textBlockTool->setViewWidget(_view);
    _cursorManager = std::make_unique<CursorManager>(bus(), _view);
    _managers.append(_cursorManager.get());
    // Points the acceptor and the cursor manager at the main viewport.
    setView(_view);
}

// Copies the four message ends; they are null before initializeGuiAndEngine runs.
MessageBus CorvantaApplication::bus() const
{
    MessageBus ends;
    ends.engineClient = _engineClient;
    ends.engineServer = _engineServer;
    ends.guiClient = _guiClient;
    ends.guiServer = _guiServer;
    return ends;
}

UiServices CorvantaApplication::uiServices()
{
    UiServices services;
    services.bus = bus();
    services.settings = _settings.get();
    services.snapshotManager = _snapshotManager;
    services.recordManager = _recordManager;
    services.undoManager = _undoManager.get();
    services.presenterControl = _presenterControl;
    services.maskTool = _maskTool;
    services.mediaLibrary = _mediaLibraryModule ? _mediaLibraryModule->library() : nullptr;
    services.mediaLibraryModule = _mediaLibraryModule.get();
    // A pointer to the list, so managers appended later, such as the cursor manager, are seen too.
    services.managers = &_managers;
    // Captures a copy: the options dialog sees only the members set above.
    services.createOptionsDialog = [this, services](QWidget* parent) -> QDialog* {
        OptionsServices options;
        options.ui = services;
        // The options dialog may redirect the engine output and cursor handling to its own view
        // and back.
        options.setView = [this](ViewOut* view) { setView(view); };
        options.mainView = _view;
        return new OptionsDialog(options, parent);
    };
    // A null widget makes the main window the parent.
    services.showWhatsNew = [this] { showWhatsNew(nullptr); };
    services.checkForUpdates = [this] {
        if (_updateChecker)
            _updateChecker->checkUpdate(true);
    };
    services.openOnlineHelp = [this] { openUrl(QUrl(QStringLiteral("https://www.corvantausa.example/lumora-help"))); };
    services.saveSingleSnapshot = [this](const QImage& image) {
        if (_snapshotManager)
            _snapshotManager->saveSingleSnapshot(image);
    };
    services.showAbout = [this](QWidget* widget) { showAbout(widget); };
    services.setDebugConsoleVisible = [this](bool visible) {
        if (_debug)
            _debug->setIsConsoleVisible(visible);
    };
    return services;
}

void CorvantaApplication::initializeUpdateChecker()
{
    QString url;
    if (_settings) {
        QSettings* settings = _settings->settings();
        // The update URL comes from the settings' update group; it stays empty without a settings
        // store.
        url = settings->value(SGroup::Update + QLatin1Char('/') + SKey::UpdateUrl).toString();
    }
    _updateChecker = std::make_unique<UpdateChecker>(QStringLiteral("LumoraHD"), url);
    _updateChecker->setSettings(_settings ? _settings->settings() : nullptr);
    _updateChecker->setNoticeParent(_mainWindow.get());
    _updateChecker->setUrlOpener([this](const QUrl& link) { openUrl(link); });
    // Nothing opens over the close's questions: the answer waits for a close called off.
    if (MainWindow* window = _mainWindow.get())
        _updateChecker->setNoticeGate(window->noticeGate());
    // false here, whereas the checkForUpdates callback asks with true.
    _updateChecker->checkUpdate(false);
}

void CorvantaApplication::setView(ViewOut* view)
{
    // A null view is passed on as well, as releaseModules does.
    if (_acceptor)
        _acceptor->setView(view);
    if (_cursorManager)
        _cursorManager->setView(view);
}

void CorvantaApplication::openUrl(const QUrl& url)
{
    // QDesktopServices reports false when no handler opens the URL; the warning then goes over the
    // main window, or unparented if none exists.
    if (!QDesktopServices::openUrl(url)) {
        QMessageBox::warning(_mainWindow.get(), QString(),
            tr("No application is associated with this type of media."), QMessageBox::Ok);
    }
}

void CorvantaApplication::openFile(const QString& path)
{
    openUrl(QUrl::fromLocalFile(path));
}

void CorvantaApplication::showAbout(QWidget* widget)
{
    // Modal and on the stack: the dialog is destroyed when exec() returns.
    AboutDialog dialog(topLevelOf(widget, _mainWindow.get()));
    dialog.exec();
}

void CorvantaApplication::showWhatsNew(QWidget* widget)
{
    // One help dialog at a time; a visible one is only raised and focused again.
    if (!_helpDialog) {
        _helpDialog = new HelpDialog(topLevelOf(widget, _mainWindow.get()));
        connect(_helpDialog, &QDialog::accepted, this, &CorvantaApplication::helpDialogFinished);
        connect(_helpDialog, &QDialog::rejected, this, &CorvantaApplication::helpDialogFinished);
    }
    _helpDialog->show();
    _helpDialog->raise();
    _helpDialog->setFocus();
}

void CorvantaApplication::helpDialogFinished()
{
    if (!_helpDialog)
        return;
    // Cut off before deletion so the dialog awaiting deletion cannot call back; the next
    // showWhatsNew builds a new dialog.
    disconnect(_helpDialog, &QDialog::accepted, this, &CorvantaApplication::helpDialogFinished);
    disconnect(_helpDialog, &QDialog::rejected, this, &CorvantaApplication::helpDialogFinished);
    _helpDialog->deleteLater();
    _helpDialog = nullptr;
}
