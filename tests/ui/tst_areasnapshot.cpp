#include "support/applicationfixture.h"
#include "support/applicationtestmain.h"
#include "support/scriptedprompts.h"

#include "app/corvantaapplication.h"
#include "camera/cameramanager.h"
#include "camera/transformmanager.h"
#include "capture/virtualdevices.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "snapshots/snapshotdrawer.h"
#include "snapshots/snapshotmanager.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "ui/sharetoolbarwidget.h"
#include "view/sceneviewport.h"

#include <QAction>
#include <QDir>
#include <QImageReader>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using testsupport::appSettings;

namespace {

CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

SnapshotManager* manager()
{
    return app()->_snapshotManager;
}

// The number of items on the drawing, as the engine answers at once.
int sceneObjects()
{
    int count = -1;
    const QMetaObject::Connection answer = QObject::connect(
        app()->_guiServer, &GuiInterface::sceneObjectsCount, app(), [&count](int objects) { count = objects; });
    emit app()->_engineClient->getSceneObjectsCount();
    QObject::disconnect(answer);
    return count;
}

}  // namespace

// Area snapshots through the real engine, the virtual document camera and the window: the view
// gets the drag, the engine cuts the area, the action menu or the share bar decides.
class TestAreaSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void draggedAreaIsSaved_data();
    void draggedAreaIsSaved();
    void documentPageIsStraightenedAndSaved();
    void escapeLeavesTheModeWhereverTheFocusIs_data();
    void escapeLeavesTheModeWhereverTheFocusIs();
    void choosingAToolEndsThePendingDraw_data();
    void choosingAToolEndsThePendingDraw();

private:
    QString snapshotAndWait(const std::function<void()>& act);
    void drag(const QList<QPoint>& points);
    ShareToolBarWidget* shareBar() const;

    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    SceneViewport* m_view = nullptr;
};

void TestAreaSnapshot::initTestCase()
{
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    const auto set = [](const QString& key, const QVariant& value) {
        appSettings()->setValue(SGroup::Snapshots + QLatin1Char('/') + key, value);
    };
    set(SKey::SaveToDir, m_dir.filePath(QStringLiteral("snapshots")));
    set(SKey::ImageFormat, QStringLiteral("image/png"));
    set(SKey::FileNamePrefix, QString());
    set(SKey::PromptName, false);
    app()->createMainWindow();
    MainWindow* window = app()->_mainWindow.get();
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_view = window->sceneViewport();
    QVERIFY(m_view);
    // Until the camera's first frame is there to be frozen.
    QTRY_VERIFY_WITH_TIMEOUT(!app()->_acceptor->cameraManager()->lastMainCameraFrame().isNull(), 20000);
}

void TestAreaSnapshot::init()
{
    m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    m_prompts->action = SnapshotManager::Save;
    manager()->setPrompts(m_prompts.get());
}

void TestAreaSnapshot::cleanupTestCase()
{
    manager()->setPrompts(nullptr);
}

void TestAreaSnapshot::drag(const QList<QPoint>& points)
{
    QWindow* window = app()->_mainWindow->windowHandle();
    const auto at = [&](const QPoint& p) { return m_view->mapTo(app()->_mainWindow.get(), p); };
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(points.first()));
    for (int i = 1; i < points.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, at(points[i]), window->mapToGlobal(at(points[i])), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(points.last()));
}

ShareToolBarWidget* TestAreaSnapshot::shareBar() const
{
    return app()->_mainWindow->findChild<ShareToolBarWidget*>(QStringLiteral("shareToolBarWidget"));
}

QString TestAreaSnapshot::snapshotAndWait(const std::function<void()>& act)
{
    QSignalSpy added(manager(), &SnapshotManager::snapshotsAdded);
    act();
    if (!QTest::qWaitFor([] { return !manager()->isActive(); }, 10000) || added.isEmpty())
        return QString();
    return added.last().at(0).toStringList().value(0);
}

void TestAreaSnapshot::draggedAreaIsSaved_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QSize>("logical");

    QTest::newRow("rectangle, dragged up and left")
        << int(SnapShotProperties::Rectangle) << QList<QPoint>{{300, 230}, {200, 150}, {100, 80}} << QSize(200, 150);
    QTest::newRow("free shape") << int(SnapShotProperties::FreeShape)
                                << QList<QPoint>{{100, 100}, {260, 110}, {250, 220}, {120, 200}} << QSize(160, 120);
}

void TestAreaSnapshot::draggedAreaIsSaved()
{
    QFETCH(int, kind);
    QFETCH(QList<QPoint>, points);
    QFETCH(QSize, logical);

    const QString path = snapshotAndWait([&] {
        manager()->takeAdvancedSnapshot(SnapShotProperties(kind), SnapshotManager::Ask, false);
        QVERIFY(app()->_acceptor->snapShotDrawer()->interceptMouseMove());
        drag(points);
    });
    QVERIFY(!path.isEmpty());
    QCOMPARE(m_prompts->actionsAsked, 1);
    QVERIFY(!app()->_acceptor->snapShotDrawer()->interceptMouseMove());
    const QSize size = QImageReader(path).size();
    const qreal ratio = qApp->devicePixelRatio();
    // The engine cuts the view's area from the composed picture, which outside a recording is
    // the view itself; a free shape's bounds may round by a pixel.
    QVERIFY2(qAbs(size.width() - logical.width() * ratio) <= 1 && qAbs(size.height() - logical.height() * ratio) <= 1,
        qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
}

void TestAreaSnapshot::documentPageIsStraightenedAndSaved()
{
    TransformManager* transforms = app()->_acceptor->transformManager().data();
    // Both scans look for the page in one picture the camera gave: on a busy machine its first
    // picture may come a while after the window shows, and a camera restarted after a stall is
    // without one for a moment, just when a scan may ask.
    QImage picture;
    QTRY_VERIFY_WITH_TIMEOUT(!(picture = app()->_acceptor->cameraManager()->lastMainCameraFrame()).isNull(), 10000);
    SnapShotDrawer* drawer = app()->_acceptor->snapShotDrawer().data();
    drawer->setCameraFrameSource([picture] { return picture; });
    const auto cameraPictureAgain = qScopeGuard([drawer] { drawer->setCameraFrameSource({}); });
    QSize sizes[2];
    for (int turn : {0, 1}) {
        transforms->setRotation(turn ? OrthogonalRotation::Rotate90 : OrthogonalRotation::Rotate0);
        ShareToolBarWidget* bar = shareBar();
        QVERIFY(bar);
        const QString path = snapshotAndWait([&] {
            manager()->takeAdvancedSnapshot(SnapShotProperties(SnapShotProperties::Document), SnapshotManager::Ask, false);
            QTRY_VERIFY(bar->isVisible());
            QVERIFY(!bar->pendingTag().isNull());
            // The virtual camera shows an upright sheet: it is found, not guessed.
            QVERIFY(!drawer->notRecognized());
            auto* save = bar->findChild<QToolButton*>(QStringLiteral("saveAsSnapshotButton"));
            QVERIFY(save && save->isVisible());
            save->click();
        });
        QVERIFY(!path.isEmpty());
        QVERIFY(!bar->isVisible());
        QCOMPARE(m_prompts->actionsAsked, 0);
        sizes[turn] = QImageReader(path).size();
    }
    transforms->setRotation(OrthogonalRotation::Rotate0);
    // An upright A4 sheet 0.8 of the camera's height tall.
    const QSize frame = picture.size();
    QVERIFY2(qAbs(sizes[0].height() - frame.height() * 0.8) < frame.height() * 0.03,
        qPrintable(QStringLiteral("%1x%2 of %3").arg(sizes[0].width()).arg(sizes[0].height()).arg(frame.height())));
    QVERIFY(qAbs(sizes[0].width() * 1.414 / sizes[0].height() - 1) < 0.05);
    QCOMPARE(sizes[1], sizes[0].transposed());
}

void TestAreaSnapshot::escapeLeavesTheModeWhereverTheFocusIs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("focus");

    QTest::newRow("rectangle, focus in the live view") << int(SnapShotProperties::Rectangle) << "view";
    QTest::newRow("free shape, focus on the main toolbar") << int(SnapShotProperties::FreeShape) << "main toolbar";
    QTest::newRow("document, focus in the main window") << int(SnapShotProperties::Document) << "window";
}

void TestAreaSnapshot::escapeLeavesTheModeWhereverTheFocusIs()
{
    QFETCH(int, kind);
    QFETCH(QString, focus);

    MainWindow* window = app()->_mainWindow.get();
    QWidget* target = window;
    if (focus == QLatin1String("view"))
        target = m_view;
    else if (focus == QLatin1String("main toolbar"))
        target = window->mainToolBar();
    QVERIFY(target);
    // The floating toolbars and the share bar never take the focus: the key goes to the main
    // window, to whichever of its widgets holds the focus.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    SnapShotDrawer* drawer = app()->_acceptor->snapShotDrawer().data();
    manager()->takeAdvancedSnapshot(SnapShotProperties(kind), SnapshotManager::Ask, false);
    QVERIFY(drawer->interceptMouseMove());
    QVERIFY(manager()->isActive());
    if (kind == SnapShotProperties::Document)
        QTRY_VERIFY(shareBar()->isVisible());

    // As the window system delivers it: to the active window, which hands it to its focus.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QVERIFY(!drawer->interceptMouseMove());
    QVERIFY(!manager()->isActive());
    QVERIFY(!shareBar()->isVisible());
}

void TestAreaSnapshot::choosingAToolEndsThePendingDraw_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tool");  // the action checked, or empty for the engine's "no tool"

    QTest::newRow("rectangle, then pen") << int(SnapShotProperties::Rectangle) << "actionAnnotation_Pen";
    QTest::newRow("free shape, then highlighter")
        << int(SnapShotProperties::FreeShape) << "actionAnnotation_Highlighter";
    QTest::newRow("document, then no tool") << int(SnapShotProperties::Document) << QString();
}

// A tool chosen while an area snapshot waits for its area ends that snapshot: the next drag on
// the view draws with the tool instead of cutting a snapshot.
void TestAreaSnapshot::choosingAToolEndsThePendingDraw()
{
    QFETCH(int, kind);
    QFETCH(QString, tool);

    AnnotationToolsToolBar* toolbar = app()->_mainWindow->annotationToolBar();
    QVERIFY(toolbar);
    SnapShotDrawer* drawer = app()->_acceptor->snapShotDrawer().data();
    QSignalSpy added(manager(), &SnapshotManager::snapshotsAdded);
    manager()->takeAdvancedSnapshot(SnapShotProperties(kind), SnapshotManager::Ask, false);
    QVERIFY(drawer->interceptMouseMove());
    if (kind == SnapShotProperties::Document)
        QTRY_VERIFY(shareBar()->isVisible());

    QAction* action = tool.isEmpty() ? nullptr : toolbar->findChild<QAction*>(tool);
    if (action)
        action->setChecked(true);
    else
        emit app()->_engineClient->noneSelected(0);
    QVERIFY(!drawer->interceptMouseMove());
    QVERIFY(!manager()->isActive());
    QVERIFY(!shareBar()->isVisible());

    const int before = sceneObjects();
    // Past the double-click time: a press near the last one would count as its second click.
    const int pause = qApp->styleHints()->mouseDoubleClickInterval() + 50;
    QTest::mouseMove(app()->_mainWindow->windowHandle(), QPoint(5, 5), pause);
    drag({{100, 100}, {160, 130}, {220, 190}, {260, 200}});
    QCoreApplication::processEvents();
    QVERIFY(added.isEmpty());
    QCOMPARE(m_prompts->actionsAsked, 0);
    QTRY_COMPARE(sceneObjects(), action ? before + 1 : before);
    if (action)
        action->setChecked(false);
}

LUMORA_APPLICATION_TEST_MAIN(TestAreaSnapshot)
#include "tst_areasnapshot.moc"
