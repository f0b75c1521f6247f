/*
 * Tests SnapshotManager together with SnapShotDrawer over an in-process bus of engine and GUI
 * client and server objects. init writes the snapshot settings into a temporary INI file, fixes
 * the annotation, camera and view sizes, gives the drawer a camera frame taken from m_frame, and
 * gives the manager scripted prompts. Each test opens a draw with takeAdvancedSnapshot. It then
 * ends the draw through share-bar commands, mouse calls, rejects or Escape. It checks the begin
 * and end draw signals, whether the drawer still intercepts mouse moves, how often the prompts
 * were asked, and what was saved or copied.
 */
#include "snapshots/snapshotdrawer.h"
#include "snapshots/snapshotmanager.h"

#include "camera/transformmanager.h"
#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/guitransport.h"
#include "core/settingskeys.h"

#include "support/documentpage.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

using testsupport::ScriptedPrompts;

namespace {

// Counts the Escape presses that reach it.
class EscapeCounter : public QWidget
{
public:
    // Public so a test can read how many Escape presses arrived.
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        // Passes every key on to the base class after counting.
        QWidget::keyPressEvent(event);
    }
};

}  // namespace

// The manager and the overlay over one bus without transport: the overlay listens on the
// engine client the manager emits on and answers on the GUI server the manager listens on;
// the share bar's commands arrive on the engine server, and what is sent on the GUI client (the
// share bar's Discard) reaches the GUI server.
class TestAreaSnapshots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shareBarCommandsHandleTheStraightenedPage_data();
    void shareBarCommandsHandleTheStraightenedPage();
    void annotationsFollowTheSettingForDocumentsOnly_data();
    void annotationsFollowTheSettingForDocumentsOnly();
    void rectangleGoesThroughTheMenu();
    void rejects_data();
    void rejects();
    void rightButtonEndsTheDraw();
    void escapeDiscardsTheOpenDrawOnly_data();
    void escapeDiscardsTheOpenDrawOnly();
    void escapeFollowsDrawsOpenedOnTheBus();
    void escapeClosesAnOpenPopupFirst();
    void nullPageWritesNothing();

private:
    // Lists only regular files in the output folder; empty when the folder was never created.
    QStringList savedFiles() const { return QDir(m_out).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_out;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<EngineClient> m_engine;
    std::unique_ptr<EngineServer> m_server;
    std::unique_ptr<GuiServer> m_gui;
    std::unique_ptr<GuiClient> m_guiClient;
    std::unique_ptr<GuiTransport> m_guiTransport;
    // Shared with the drawer, so a rotation set by a test applies to the drawer's cut-outs.
    QSharedPointer<TransformManager> m_transforms;
    std::unique_ptr<SnapShotDrawer> m_drawer;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<SnapshotManager> m_manager;
    // Read through the drawer's frame source at each call, so a test can swap it, e.g. for a null
    // image, after init.
    QImage m_frame;
};

void TestAreaSnapshots::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_out = m_dir->filePath(QStringLiteral("out"));
    // Kept inside the temporary folder, so every test starts from just the values set below.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
    const auto set = [this](const QString& key, const QVariant& value) {
        // Every key is stored under the Snapshots group.
        m_settings->setValue(SGroup::Snapshots + QLatin1Char('/') + key, value);
    };
    set(SKey::SaveToDir, m_out);
    set(SKey::EnableFlash, false);
    set(SKey::PromptName, false);
    set(SKey::FileNamePrefix, QString());
    set(SKey::ImageFormat, QStringLiteral("image/png"));
    set(SKey::ImageQuality, QStringLiteral("high"));

    m_engine = std::make_unique<EngineClient>();
    m_server = std::make_unique<EngineServer>();
    m_gui = std::make_unique<GuiServer>();
    m_guiClient = std::make_unique<GuiClient>();
    // Joins the GUI client to the GUI server, so what the share bar sends on the client, such as
    // Discard, reaches the server.
    m_guiTransport = std::make_unique<GuiTransport>(m_guiClient.get(), m_gui.get());
    m_transforms = QSharedPointer<TransformManager>::create();
    // A 1600 × 1200 camera shown in an 800 × 600 view, a factor of two on each side.
    m_transforms->setAnnotationWorldSize(QSize(1920, 1080));
    m_transforms->setCameraResolution(QSize(1600, 1200));
    m_transforms->setViewSize(QSize(800, 600));
    // The empty polygon puts no page on the desk.
    m_frame = testsupport::documentOnDesk(QSize(1600, 1200), QPolygonF());

    m_drawer = std::make_unique<SnapShotDrawer>();
    m_drawer->setDevicePixelRatio(1);
    m_drawer->setTransformManager(m_transforms);
    m_drawer->changeView(QSize(800, 600));
    // Captures this and returns m_frame as it is when the drawer asks.
    m_drawer->setCameraFrameSource([this] { return m_frame; });
    m_drawer->connectServer(m_engine.get());
    m_drawer->connectGui(m_gui.get());

    // Holds raw pointers to the fixture's objects, which outlive the manager until cleanup.
    MessageBus bus;
    bus.engineClient = m_engine.get();
    bus.engineServer = m_server.get();
    bus.guiServer = m_gui.get();
    bus.guiClient = m_guiClient.get();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_manager = std::make_unique<SnapshotManager>(bus, m_settings.get(), nullptr);
    m_manager->setPrompts(m_prompts.get());
    // Cleared so the copy row cannot pass on an image left by an earlier test.
    QGuiApplication::clipboard()->clear();
}

void TestAreaSnapshots::cleanup()
{
    // The manager is destroyed before the drawer; the other members are replaced at the next init.
    m_manager.reset();
    m_drawer.reset();
}

void TestAreaSnapshots::shareBarCommandsHandleTheStraightenedPage_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QSize>("expected");

    // No page on the desk: the quarter-inset corners span 800 x 600 camera pixels.
    QTest::newRow("save") << "save" << false << QSize(800, 600);
    // With no page, the corners sit a quarter in from each edge, spanning 1600 / 2 × 1200 / 2 =
    // 800 × 600 camera pixels.
    QTest::newRow("share saves like save") << "share" << false << QSize(800, 600);
    QTest::newRow("copy") << "copy" << false << QSize(800, 600);
    // A 90-degree rotation swaps the sides: 600 × 800.
    QTest::newRow("save, view turned 90 degrees") << "save" << true << QSize(600, 800);
}

void TestAreaSnapshots::shareBarCommandsHandleTheStraightenedPage()
{
    QFETCH(QString, command);
    QFETCH(bool, rotated);
    QFETCH(QSize, expected);

    if (rotated)
        m_transforms->setRotation(OrthogonalRotation::Rotate90);
    QSignalSpy dialog(m_gui.get(), &GuiInterface::requestSnapShotDialog);
    QSignalSpy ended(m_engine.get(), &EngineInterface::endSnapShotDraw);
    QSignalSpy added(m_manager.get(), &SnapshotManager::snapshotsAdded);
    // Even with Ask, share-bar commands decide the action themselves, which is why actionsAsked
    // stays 0.
    m_manager->takeAdvancedSnapshot(SnapShotProperties(SnapShotProperties::Document), SnapshotManager::Ask, false);
    QVERIFY(m_manager->isActive());
    QCOMPARE(dialog.count(), 1);
    // The tag from the dialog request addresses the share-bar commands to this draw.
    const QUuid tag = dialog.at(0).at(0).toUuid();
    // The drawer captures mouse moves for as long as the draw is open.
    QVERIFY(m_drawer->interceptMouseMove());

    if (command == QLatin1String("save"))
        emit m_server->saveAsSnapShot(tag);
    else if (command == QLatin1String("share"))
        emit m_server->shareSnapShot(tag);
    else
        emit m_server->copySnapShotToClipboard(tag);

    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toUuid(), tag);
    QVERIFY(!m_drawer->interceptMouseMove());
    QCOMPARE(m_prompts->actionsAsked, 0);
    // Copy finishes before the command returns; save and share finish later, hence the QTRY below.
    if (command == QLatin1String("copy")) {
        QCOMPARE(QGuiApplication::clipboard()->image().size(), expected);
        QVERIFY(!m_manager->isActive());
        return;
    }
    QTRY_VERIFY(!m_manager->isActive());
    QCOMPARE(added.count(), 1);
    const QStringList files = added.at(0).at(0).toStringList();
    QCOMPARE(files.size(), 1);
    QImageReader reader(files.first());
    QCOMPARE(reader.size(), expected);
}

void TestAreaSnapshots::annotationsFollowTheSettingForDocumentsOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("expected");

    // An absent setting counts as on for documents; only documents are affected by the setting.
    QTest::newRow("document, setting absent: with") << int(SnapShotProperties::Document) << QVariant() << true;
    QTest::newRow("document, setting off: without") << int(SnapShotProperties::Document) << QVariant(false) << false;
    QTest::newRow("rectangle, setting off: with") << int(SnapShotProperties::Rectangle) << QVariant(false) << true;
    QTest::newRow("free shape, setting off: with") << int(SnapShotProperties::FreeShape) << QVariant(false) << true;
}

void TestAreaSnapshots::annotationsFollowTheSettingForDocumentsOnly()
{
    QFETCH(int, kind);
    QFETCH(QVariant, setting);
    QFETCH(bool, expected);

    if (setting.isValid())
        m_settings->setValue(SGroup::Snapshots + QLatin1Char('/') + SKey::DrawAnnotationsOverScannedDocument, setting);
    QSignalSpy begun(m_engine.get(), &EngineInterface::beginSnapShotDraw);
    m_manager->takeAdvancedSnapshot(SnapShotProperties(kind), SnapshotManager::Ask, false);
    QCOMPARE(begun.count(), 1);
    // Arguments of beginSnapShotDraw checked here: 1 the properties, 2 the annotations flag, 3
    // expected false for these calls.
    QCOMPARE(begun.at(0).at(1).value<SnapShotProperties>().value(), kind);
    QCOMPARE(begun.at(0).at(2).toBool(), expected);
    QCOMPARE(begun.at(0).at(3).toBool(), false);
}

void TestAreaSnapshots::rectangleGoesThroughTheMenu()
{
    // The engine's part: the cut-out of the requested rectangle, later, from the event loop.
    connect(m_engine.get(), &EngineInterface::getSnapshotRect, this, [this](const QUuid& tag, const QRectF& rect) {
        QImage cut(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::darkCyan);
        QTimer::singleShot(0, m_gui.get(), [this, tag, cut] { emit m_gui->takeSnapshot({tag}, cut); });
    });
    // The scripted prompts answer Save when asked for an action.
    m_prompts->action = SnapshotManager::Save;
    QSignalSpy added(m_manager.get(), &SnapshotManager::snapshotsAdded);
    m_manager->takeAdvancedSnapshot(SnapShotProperties(SnapShotProperties::Rectangle), SnapshotManager::Ask, false);
    // Pressed at (300, 200) and released at (60, 80), the drag runs backwards and spans 240 × 120,
    // the size expected for the saved file.
    m_drawer->mousePress(QPointF(300, 200), Qt::LeftButton, Qt::NoModifier);
    m_drawer->mouseChange(QPointF(200, 150), Qt::LeftButton, Qt::NoModifier);
    m_drawer->mouseChange(QPointF(60, 80), Qt::LeftButton, Qt::NoModifier);
    m_drawer->mouseRelease(QPointF(60, 80), Qt::LeftButton, Qt::NoModifier);
    QTRY_VERIFY(!m_manager->isActive());
    QCOMPARE(m_prompts->actionsAsked, 1);
    QVERIFY(!m_drawer->interceptMouseMove());
    QCOMPARE(added.count(), 1);
    QCOMPARE(QImageReader(added.at(0).at(0).toStringList().first()).size(), QSize(240, 120));
}

void TestAreaSnapshots::rejects_data()
{
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("cancelled");

    // A null tag cancels whatever draw is pending.
    QTest::newRow("null tag cancels the pending draw") << true << "null" << true;
    QTest::newRow("its own tag cancels it") << true << "own" << true;
    QTest::newRow("another request's tag does nothing") << true << "other" << false;
    QTest::newRow("nothing pending: nothing happens") << false << "null" << false;
}

void TestAreaSnapshots::rejects()
{
    QFETCH(bool, pending);
    QFETCH(QString, tag);
    QFETCH(bool, cancelled);

    QSignalSpy begun(m_engine.get(), &EngineInterface::beginSnapShotDraw);
    QSignalSpy ended(m_engine.get(), &EngineInterface::endSnapShotDraw);
    if (pending)
        m_manager->takeAdvancedSnapshot(SnapShotProperties(SnapShotProperties::FreeShape), SnapshotManager::Ask, false);
    // Stays null for the "null" rows.
    QUuid rejected;
    if (tag == QLatin1String("own"))
        rejected = begun.at(0).at(0).toUuid();
    else if (tag == QLatin1String("other"))
        rejected = QUuid::createUuid();
    m_manager->rejectSnapShot(rejected);
    QCOMPARE(ended.count(), cancelled ? 1 : 0);
    QCOMPARE(m_manager->isActive(), pending && !cancelled);
    QCOMPARE(m_drawer->interceptMouseMove(), pending && !cancelled);
}

void TestAreaSnapshots::rightButtonEndsTheDraw()
{
    QSignalSpy ended(m_engine.get(), &EngineInterface::endSnapShotDraw);
    m_manager->takeAdvancedSnapshot(SnapShotProperties(SnapShotProperties::Document), SnapshotManager::Ask, false);
    // The right press ends the draw at once, without waiting for the release.
    m_drawer->mousePress(QPointF(10, 10), Qt::RightButton, Qt::NoModifier);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_manager->isActive());
    QVERIFY(!m_drawer->interceptMouseMove());
    // The release that follows the press finds the draw over.
    m_drawer->mouseRelease(QPointF(10, 10), Qt::RightButton, Qt::NoModifier);
    QCOMPARE(ended.count(), 1);
}

void TestAreaSnapshots::escapeDiscardsTheOpenDrawOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("dragging");

    QTest::newRow("rectangle, before the drag") << int(SnapShotProperties::Rectangle) << false;
    QTest::newRow("free shape, while dragging") << int(SnapShotProperties::FreeShape) << true;
    QTest::newRow("document, corners shown") << int(SnapShotProperties::Document) << false;
}

void TestAreaSnapshots::escapeDiscardsTheOpenDrawOnly()
{
    QFETCH(int, kind);
    QFETCH(bool, dragging);

    EscapeCounter focused;
    QSignalSpy rejected(m_gui.get(), &GuiInterface::rejectSnapShot);
    QSignalSpy ended(m_engine.get(), &EngineInterface::endSnapShotDraw);
    m_manager->takeAdvancedSnapshot(SnapShotProperties(kind), SnapshotManager::Ask, false);
    if (dragging) {
        m_drawer->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
        m_drawer->mouseChange(QPointF(150, 120), Qt::LeftButton, Qt::NoModifier);
    }
    // Escape is sent to an ordinary widget; while a draw is open it must not reach it.
    QTest::keyClick(&focused, Qt::Key_Escape);
    QCOMPARE(focused.escapes, 0);
    // The Escape becomes one rejectSnapShot on the GUI server and ends the draw.
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_manager->isActive());
    QVERIFY(!m_drawer->interceptMouseMove());

    // With no draw open the key is the widgets' again.
    QTest::keyClick(&focused, Qt::Key_Escape);
    QCOMPARE(focused.escapes, 1);
    QCOMPARE(rejected.count(), 1);
}

void TestAreaSnapshots::escapeFollowsDrawsOpenedOnTheBus()
{
    // A snap set opens its document scans on the engine client itself.
    EscapeCounter focused;
    QSignalSpy rejected(m_gui.get(), &GuiInterface::rejectSnapShot);
    const QUuid scan = QUuid::createUuid();
    // Opened on the engine client directly, not through the manager, yet Escape still has to
    // reject it by its tag.
    emit m_engine->beginSnapShotDraw(scan, SnapShotProperties(SnapShotProperties::Document), true, true);
    // An end carrying a different tag must not close this draw.
    emit m_engine->endSnapShotDraw(QUuid::createUuid());  // another draw's end leaves it open
    QTest::keyClick(&focused, Qt::Key_Escape);
    QCOMPARE(focused.escapes, 0);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(rejected.at(0).at(0).toUuid(), scan);

    emit m_engine->endSnapShotDraw(scan);
    QTest::keyClick(&focused, Qt::Key_Escape);
    QCOMPARE(focused.escapes, 1);
    QCOMPARE(rejected.count(), 1);
}

void TestAreaSnapshots::escapeClosesAnOpenPopupFirst()
{
    EscapeCounter focused;
    m_manager->takeAdvancedSnapshot(SnapShotProperties(SnapShotProperties::Document), SnapshotManager::Ask, false);
    QMenu menu;
    menu.addAction(QStringLiteral("Pen"));
    menu.popup(QPoint(10, 10));
    QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
    // The first Escape only closes the popup, leaving the draw open.
    QTest::keyClick(&menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu.isVisible());
    QVERIFY(m_manager->isActive());
    QVERIFY(m_drawer->interceptMouseMove());

    // With the popup gone, the next Escape ends the draw.
    QTest::keyClick(&focused, Qt::Key_Escape);
    QVERIFY(!m_manager->isActive());
}

void TestAreaSnapshots::nullPageWritesNothing()
{
    m_frame = QImage();  // no camera running
    QSignalSpy dialog(m_gui.get(), &GuiInterface::requestSnapShotDialog);
    QSignalSpy ended(m_engine.get(), &EngineInterface::endSnapShotDraw);
    QSignalSpy added(m_manager.get(), &SnapshotManager::snapshotsAdded);
    m_manager->takeAdvancedSnapshot(SnapShotProperties(SnapShotProperties::Document), SnapshotManager::Ask, false);
    // Saving with a null frame still ends the draw but adds no snapshot; the 50 ms wait below
    // catches a late snapshotsAdded.
    emit m_server->saveAsSnapShot(dialog.at(0).at(0).toUuid());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_manager->isActive());
    QTest::qWait(50);
    QCOMPARE(added.count(), 0);
    QVERIFY(savedFiles().isEmpty());
}

LUMORA_TEST_MAIN(TestAreaSnapshots)
#include "tst_areasnapshots.moc"
