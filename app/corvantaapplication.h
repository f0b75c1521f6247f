#pragma once

#include "app/appargsholder.h"
#include "app/lumorahdapplicationtraits.h"
#include "core/messagebus.h"
#include "view/uiservices.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class AboutDialog;
class AnnotGuiProxyAcceptor;
class ApplicaionManagerBase;
class AppSettings;
class CursorManager;
class EngineClient;
class EngineServer;
class EngineTransport;
class GuiClient;
class GuiServer;
class GuiTransport;
class HelpDialog;
class MainWindow;
class MaskTool;
class MediaLibraryModule;
class PresenterControl;
class QCommandLineParser;
class QSplashScreen;
class QUrl;
class RecordManager;
class ShutdownHandler;
class SnapshotManager;
class SnapSetDialogs;
class TextBlockTool;
class UfDebug;
class UndoManager;
class UpdateChecker;
class ViewOut;

// The single QApplication of the process and the owner of every long-lived object. The
// rest of the program reaches those objects through the members below (there is no other
// registry); they are public for that reason. The constructor builds the modules in a
// fixed order; run() shows the splash screen, loads fonts and the style sheet and enters
// the event loop, whose first job is to build and show the main window.
class CorvantaApplication : public QApplication, public LumoraHDApplicationTraits
{
    Q_OBJECT

public:
    // The one way to create the application object; the caller owns it. Sets the attributes the
    // program runs with (its own dialogs, not the desktop's) before the application exists.
    static std::unique_ptr<CorvantaApplication> createSingle(int argc, char** argv);
    // The application object, or null when the running QApplication is another one.
    static CorvantaApplication* instance();
    static QString defaultThemePath();

    ~CorvantaApplication() override;

    int run();

    // True when the command line was handled (help shown) and start-up stops.
    bool processCommandLine(int* exitCode);
    void setupCommandLine(QCommandLineParser* parser);
    bool processHelpCommandLine(const QCommandLineParser& parser, int* exitCode);

    void setMainThemeName(const QString& name);

    void initializeAppearance();
    void createUi();
    void createMainWindow();
    void initializeUpdateChecker();

    // The bus ends, and everything the windows and dialogs work with.
    MessageBus bus() const;
    UiServices uiServices();

    // Routes the engine's output and the cursor handling to another view and back.
    void setView(ViewOut* view);

    void openUrl(const QUrl& url);
    void openFile(const QString& path);
    void showAbout(QWidget* widget);
    void showWhatsNew(QWidget* widget);

public slots:
    void showSplashScreen(bool show = true);
    void helpDialogFinished();

public:
    // Declaration order matters: the destructor tears the modules down in an order of its
    // own (view detached and main window gone before the engine hub and the settings), then
    // the remaining members go in reverse order of declaration.
    QString _mainThemeName;
    QString _themePath;
    std::unique_ptr<MediaLibraryModule> _mediaLibraryModule;
    std::unique_ptr<MainWindow> _mainWindow;
    std::unique_ptr<AppSettings> _settings;
    SnapshotManager* _snapshotManager = nullptr;  // Qt child
    EngineServer* _engineServer = nullptr;        // Qt child
    EngineClient* _engineClient = nullptr;        // Qt child
    EngineTransport* _engineTransport = nullptr;  // Qt child
    GuiServer* _guiServer = nullptr;              // Qt child
    GuiClient* _guiClient = nullptr;              // Qt child
    GuiTransport* _guiTransport = nullptr;        // Qt child
    TextBlockTool* _textBlockTool = nullptr;      // Qt child
    std::unique_ptr<AnnotGuiProxyAcceptor> _acceptor;
    std::unique_ptr<UpdateChecker> _updateChecker;
    MaskTool* _maskTool = nullptr;                  // Qt child
    PresenterControl* _presenterControl = nullptr;  // Qt child
    std::unique_ptr<UfDebug> _debug;
    std::unique_ptr<SnapSetDialogs> _snapSetDialogs;
    ViewOut* _view = nullptr;  // the main window's scene viewport, not owned
    std::unique_ptr<QSplashScreen> _splash;
    AppArgsHolder _args;
    std::unique_ptr<CursorManager> _cursorManager;  // Qt parent is the viewport
    std::unique_ptr<UndoManager> _undoManager;
    RecordManager* _recordManager = nullptr;  // Qt child
    QList<ApplicaionManagerBase*> _managers;   // not owning; the close protocol's order
    QPointer<HelpDialog> _helpDialog;          // deleted when it finishes
    // Closes the main window on termination signals and at the end of the desktop session.
    std::unique_ptr<ShutdownHandler> _shutdownHandler;

private:
    explicit CorvantaApplication(AppArgsHolder&& args);

    void initializeModules();
    void initializeUfDebug();
    void initializeSettings();
    void initializeGuiAndEngine();
    void initializeMediaLibraryModule();
    void initializeSnapshotsManager();
    void initializeRecordManager();
    void initializePresenterControl();
    void initializeMaskTool();
    void initializeTextBlockTool();
    void initializeUndoManager();
    void connectSnapshotsWithMediaLibrary();
    // The flash, the dialogs' parent and the prompts of the snapshot flows.
    void connectSnapshotsWithMainWindow(MainWindow* window);
    void initializeShutdownHandler();
    // Whether a termination signal came before the main window was made: the start then ends.
    bool endRequestedBeforeTheWindow();
    void showSplashMessage(const QString& message);
    void releaseModules();
};
