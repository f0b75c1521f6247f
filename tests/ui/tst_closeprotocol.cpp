#include "support/applicationfixture.h"
#include "support/picturechecks.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/applicaionmanagerbase.h"
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "view/sceneviewport.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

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

// A live view whose picture drag runs an event loop of its own, as the window system's does until
// the user drops; here only the program's cancel ends it.
class DraggingViewport : public SceneViewport
{
public:
    // Run inside the drag's loop once it runs, and as that loop has ended.
    std::function<void()> duringDrag;
    std::function<void()> afterDrag;
    bool endedByProgram = false;

protected:
    Qt::DropAction execDrag(QDrag*) override
    {
        QEventLoop loop;
        _loop = &loop;
        QTimer::singleShot(0, &loop, duringDrag);
        // A drag that nothing ends fails the test rather than holding it.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        _loop = nullptr;
        afterDrag();
        return Qt::IgnoreAction;
    }
    void cancelExecDrag() override
    {
        endedByProgram = true;
        if (_loop)
            _loop->quit();
    }

private:
    QEventLoop* _loop = nullptr;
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
    void endDuringADragEndsTheDragFirst_data();
    void endDuringADragEndsTheDragFirst();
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

void TestCloseProtocol::endDuringADragEndsTheDragFirst_data()
{
    QTest::addColumn<bool>("unasked");
    QTest::addColumn<QStringList>("managersLog");
    // As a termination signal or the end of the desktop session ends the program.
    QTest::newRow("ended without asking") << true << QStringList{"quit agreeing"};
    QTest::newRow("closed") << false << QStringList{"ask agreeing", "quit agreeing"};
}

void TestCloseProtocol::endDuringADragEndsTheDragFirst()
{
    QFETCH(bool, unasked);
    QFETCH(QStringList, managersLog);
    QStringList log;
    Manager manager(&log, "agreeing", true);
    ManagerList managers({&manager});
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    DraggingViewport view;
    view.setServices(testsupport::uiServices());
    view.duringDrag = [&] {
        if (unasked)
            window.endWithoutAsking();
        else
            window.close();
    };
    // What the managers were asked or told inside the drag's loop, whose caller still runs.
    bool returned = false;
    QStringList loggedDuringDrag;
    view.afterDrag = [&] {
        returned = true;
        loggedDuringDrag = log;
    };
    QSignalSpy requests(CorvantaApplication::instance()->_engineClient, &EngineInterface::getSnapshot);
    view.beginToDrag();
    QCOMPARE(requests.count(), 1);
    emit CorvantaApplication::instance()->_guiServer->takeSnapshot(
        {requests.first().first().toUuid()}, testsupport::quarters(QSize(64, 48)));

    // The program ends the drag's loop, which then returns, and goes on once it has: it neither
    // works inside that loop nor waits for it until it gives up.
    QTRY_VERIFY(returned);
    QVERIFY(view.endedByProgram);
    QTRY_VERIFY(window.isShutDown());
    QCOMPARE(loggedDuringDrag, QStringList());
    QCOMPARE(log, managersLog);
    QTRY_VERIFY(!window.isVisible());
}

LUMORA_APPLICATION_TEST_MAIN(TestCloseProtocol)
#include "tst_closeprotocol.moc"
