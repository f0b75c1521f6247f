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
    if (!ApplicaionManagerBase::askAllForQuit(app->_managers))
        return;
    event->accept();
    ApplicaionManagerBase::quitAll(app->_managers);
}
