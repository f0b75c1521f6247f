#include "ui/mainwindow.h"

#include "app/applicaionmanagerbase.h"
#include "app/corvantaapplication.h"
#include "view/sceneviewport.h"

#include <QCloseEvent>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , WidgetHelper(this)
    , _sceneViewport(new SceneViewport(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    setCentralWidget(_sceneViewport);
    resize(1024, 700);
    applyThemeStyle();
}

MainWindow::~MainWindow() = default;

SceneViewport* MainWindow::sceneViewport() const
{
    return _sceneViewport;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    auto* app = CorvantaApplication::instance();
    if (!app) {
        event->accept();
        return;
    }
    // Every manager is asked, also after one has refused.
    bool mayQuit = true;
    for (ApplicaionManagerBase* manager : qAsConst(app->_managers))
        mayQuit = manager->askForQuit() && mayQuit;
    if (!mayQuit)
        return;
    event->accept();
    for (ApplicaionManagerBase* manager : qAsConst(app->_managers))
        manager->quit();
}
