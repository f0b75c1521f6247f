#include "support/applicationfixture.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/applicaionmanagerbase.h"
#include "core/appsettings.h"
#include "core/guiserver.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

using testsupport::appSettings;
using testsupport::EngineCommandLog;

namespace {

class Manager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    Manager(QStringList* log, const QString& name, bool agrees)
        : _log(log)
        , _name(name)
        , _agrees(agrees)
    {
    }
    bool askForQuit() override
    {
        *_log << "ask " + _name;
        return _agrees;
    }
    void quit() override { *_log << "quit " + _name; }

private:
    QStringList* _log;
    QString _name;
    bool _agrees;
};

// Puts managers in front of the application's own for one test.
class ManagerList
{
public:
    explicit ManagerList(const QList<ApplicaionManagerBase*>& extra)
        : _saved(CorvantaApplication::instance()->_managers)
    {
        CorvantaApplication::instance()->_managers = extra + _saved;
    }
    ~ManagerList() { CorvantaApplication::instance()->_managers = _saved; }

private:
    QList<ApplicaionManagerBase*> _saved;
};

}  // namespace

class TestCloseProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::prepareApplication(); }
    void init();
    void refusingManagerKeepsWindowOpen();
    void closeSavesStateAndNextStartRestoresIt_data();
    void closeSavesStateAndNextStartRestoresIt();
    void failedSettingsWriteIsLogged();
};

void TestCloseProtocol::init()
{
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    appSettings()->remove("mainWindow/geometry");
    appSettings()->remove("mainWindow/state");
}

void TestCloseProtocol::refusingManagerKeepsWindowOpen()
{
    QStringList asked;
    Manager first(&asked, "first", true);
    Manager refusing(&asked, "refusing", false);
    Manager last(&asked, "last", true);
    ManagerList managers({&first, &refusing, &last});

    EngineCommandLog log;
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!log.lines.isEmpty());
    log.lines.clear();

    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(asked, QStringList({"ask first", "ask refusing", "ask last"}));
    QVERIFY2(log.lines.isEmpty(), "a refused close releases no camera");
    QVERIFY(!appSettings()->contains("mainWindow/geometry"));
}

void TestCloseProtocol::closeSavesStateAndNextStartRestoresIt_data()
{
    QTest::addColumn<bool>("keepView");
    QTest::addColumn<double>("zoomAfterRestart");
    QTest::addColumn<QStringList>("viewCommandsAfterRestart");

    QTest::newRow("view kept") << true << 2.0 << QStringList({"rotate 2", "mirror 1"});
    QTest::newRow("view reset at close") << false << 1.0 << QStringList();
}

void TestCloseProtocol::closeSavesStateAndNextStartRestoresIt()
{
    QFETCH(bool, keepView);
    QFETCH(double, zoomAfterRestart);
    QFETCH(QStringList, viewCommandsAfterRestart);
    appSettings()->setValue("mainWindow/refreshZoomRotateMirror", keepView);

    QStringList asked;
    Manager manager(&asked, "agreeing", true);
    ManagerList managers({&manager});
    // The offscreen screen (800 x 600) is narrower than the window can be, so it opens maximised.
    const QRect placed(70, 60, 1000, 500);
    {
        MainWindow window(testsupport::uiServices());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showNormal();
        window.setGeometry(placed);
        window.annotateToolBarSetVisible(true);
        window.mainToolBar()->setSceneRotation(OrthogonalRotation(2));
        window.mainToolBar()->setSceneMirror(true);
        window.mainToolBar()->setZoomValue(2.0, QPointF());
        appSettings()->setValue("mainWindow/zoom", 2.0);  // as the toolbar's zoom chain stores it
        EngineCommandLog log;
        QVERIFY(window.close());
        QCOMPARE(asked, QStringList({"ask agreeing", "quit agreeing"}));
        QCOMPARE(log.lines, QStringList({"releaseMain"}));
    }
    QCOMPARE(appSettings()->value("mainWindow/zoom").toDouble(), zoomAfterRestart);
    QVERIFY(appSettings()->contains("mainWindow/geometry"));
    QVERIFY(appSettings()->contains("mainWindow/state"));
    QVERIFY(appSettings()->value("AnnotationToolsToolBar_annotationToolsToolBar/visible").toBool());

    MainWindow restarted(testsupport::uiServices());
    QVERIFY(restarted.isMaximized());
    // On a screen where it fits, the window opens where it was.
    restarted.restoreWindowGeometry(appSettings()->value("mainWindow/geometry").toByteArray(), QRect(0, 0, 1920, 1080));
    restarted.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restarted));
    QCOMPARE(restarted.geometry(), placed);
    QVERIFY(restarted.annotationToolBar()->isVisibleTo(&restarted));

    EngineCommandLog log;
    emit CorvantaApplication::instance()->_guiServer->mainCameraStarted(VirtualDevices::DocumentCameraId);
    QCOMPARE(log.linesStartingWith("rotate") + log.linesStartingWith("mirror"), viewCommandsAfterRestart);
    QVERIFY(std::abs(restarted.mainToolBar()->zoomValue() / zoomAfterRestart - 1.0) < 0.015);

    appSettings()->setValue("mainWindow/refreshZoomRotateMirror", true);
    restarted.annotateToolBarSetVisible(false);
}

void TestCloseProtocol::failedSettingsWriteIsLogged()
{
    // The settings file's place is taken by a folder, so nothing can be written there.
    QSettings* settings = appSettings();
    const QString path = settings->fileName();
    QVERIFY(QFile::rename(path, path + ".moved"));
    QVERIFY(QDir().mkpath(path));

    MainWindow window(testsupport::uiServices());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Saving the window state to .*config2.ini failed"));
    QVERIFY(window.close());

    QVERIFY(QDir().rmdir(path));
    QVERIFY(QFile::rename(path + ".moved", path));
}

LUMORA_APPLICATION_TEST_MAIN(TestCloseProtocol)
#include "tst_closeprotocol.moc"
