/*
 * Tests how the engine hub is wired. The application builds it on its own command bus. Its
 * connections to an engine server are made once per server and removed whole. Notifications from
 * its parts reach the GUI server only while a GUI client is set, and a view is attached, resized
 * and detached. A hub made without settings schedules its placeholder camera and deletes its scene
 * with itself. CountingServer counts receivers through Qt's meta-object data, and HubRig from the
 * test support supplies a hub with bus objects and a view.
 */
#include "app/corvantaapplication.h"
#include "camera/cameramanager.h"
#include "camera/fakecamera.h"
#include "camera/transformmanager.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/cursorsethelper.h"
#include "engine/drawenginescene.h"
#include "engine/mimedatamanager.h"
#include "engine/presentermanager.h"
#include "engine/simpleannotpen.h"
#include "recording/countdownrecorddrawer.h"
#include "recording/recordhelper.h"
#include "snapshots/snapshotdrawer.h"
#include "view/viewout.h"

#include "support/applicationtestmain.h"
#include "support/hubfixtures.h"

#include <QMetaMethod>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// A command server that can count who listens to it.
class CountingServer : public EngineServer
{
    Q_OBJECT
public:
    using EngineServer::EngineServer;

    // Sums the receivers of each signal declared from EngineInterface's method offset on, so
    // signals inherited from QObject, such as destroyed, are left out.
    int listeners() const
    {
        int total = 0;
        const QMetaObject* meta = metaObject();
        // The commands only; a signal's clones for its default arguments share its receivers.
        for (int i = EngineInterface::staticMetaObject.methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // The name is built as SIGNAL() would build it, Qt's signal code in front of the
            // normalized signature, which is the form receivers() accepts.
            if (method.methodType() == QMetaMethod::Signal && !(method.attributes() & QMetaMethod::Cloned))
                total += receivers(QByteArray("2" + method.methodSignature()).constData());
        }
        return total;
    }
};

using Emitter = std::function<void(AnnotGuiProxyAcceptor&)>;

}  // namespace

// Registers the lambda type so it can be a column of the data-driven test.
Q_DECLARE_METATYPE(Emitter)

class TestAcceptorWiring : public QObject
{
    Q_OBJECT

private slots:
    void applicationBuildsTheHubOnItsBus();
    void serverConnectionsAreMadeOnceAndRemovedWhole();
    void notificationsFollowTheClient_data();
    void notificationsFollowTheClient();
    void viewIsAttachedResizedAndDetached();
    void bareHubSchedulesThePlaceholderAndGoesQuietly();

private:
    CorvantaApplication* app() const { return CorvantaApplication::instance(); }
};

void TestAcceptorWiring::applicationBuildsTheHubOnItsBus()
{
    AnnotGuiProxyAcceptor* hub = app()->_acceptor.get();
    QVERIFY(hub);
    QVERIFY(hub->scene());
    QCOMPARE(hub->settings(), app()->_settings.get());
    QCOMPARE(hub->server(), app()->_engineServer);
    QCOMPARE(hub->guiClient(), app()->_guiClient);

    // The signal carries the codec by reference, so a receiver reached through the hub writes the
    // value into this local.
    int codec = 0;
    emit app()->_engineClient->getDefaultVideoCodecID(codec);
    QCOMPARE(codec, 27);
    // Asking for the codecs on the engine side must produce exactly one notification on the GUI
    // server.
    QSignalSpy codecs(app()->_guiServer, &GuiInterface::enumVideoCodecs);
    emit app()->_engineClient->enumVideoCodecs();
    QCOMPARE(codecs.count(), 1);
    // Selecting the pen through the bus must switch the scene into drawing mode.
    emit app()->_engineClient->penSelected();
    QCOMPARE(hub->scene()->workMode(), DrawEngineScene::Draw);
}

void TestAcceptorWiring::serverConnectionsAreMadeOnceAndRemovedWhole()
{
    // The bus outlives the hub, as in the application.
    CountingServer server;
    // A second server, used first to measure what the hub's five self-connecting objects add, so
    // that the hub's own share can be told apart afterwards.
    CountingServer objectsOnly;
    AnnotGuiProxyAcceptor hub(app()->_settings.get());

    // What the five objects that listen for themselves connect.
    hub.presenterManager()->connectServer(&objectsOnly);
    hub.snapShotDrawer()->connectServer(&objectsOnly);
    hub.cameraManager()->setEngineIterface(&objectsOnly);
    hub.cursorSetHelper()->setEngineInterface(&objectsOnly);
    hub.transformManager()->connectServer(&objectsOnly);
    const int handedOver = objectsOnly.listeners();
    // handedOver must be nonzero, or the later sums could not tell the objects' connections from
    // none.
    QVERIFY(handedOver > 0);
    hub.presenterManager()->disconnectServer(&objectsOnly);
    hub.snapShotDrawer()->disconnectServer(&objectsOnly);
    hub.cameraManager()->setEngineIterface(nullptr);
    hub.cursorSetHelper()->setEngineInterface(nullptr);
    hub.transformManager()->disconnectServer(&objectsOnly);
    // Each object's disconnect, or null setter, must undo every connection it made.
    QCOMPARE(objectsOnly.listeners(), 0);

    hub.setServer(&server);
    // The hub's own connections come on top of the objects' ones, and setting the same server a
    // second time must not add a second copy of any.
    QCOMPARE(server.listeners(), handedOver + 63);
    hub.setServer(&server);
    QCOMPARE(server.listeners(), handedOver + 63);

    // A null server removes everything, the objects' connections included, and clears server().
    hub.setServer(nullptr);
    QCOMPARE(server.listeners(), 0);
    QVERIFY(!hub.server());

    hub.setServer(&server);
    QCOMPARE(server.listeners(), handedOver + 63);
    // Moving to another server leaves nothing behind on the first.
    hub.setServer(&objectsOnly);
    QCOMPARE(server.listeners(), 0);
    QCOMPARE(objectsOnly.listeners(), handedOver + 63);
}

void TestAcceptorWiring::notificationsFollowTheClient_data()
{
    // Each row pairs a way to raise a notification inside the hub with the GUI-server signal it
    // must reach, written as the SIGNAL() string that QSignalSpy takes.
    QTest::addColumn<Emitter>("emitter");
    QTest::addColumn<QByteArray>("notification");

    QTest::newRow("hide toolbar") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.hideObjectToolBar_fromEngine(0); })
                                  << QByteArray(SIGNAL(hideObjectToolBar(int)));
    QTest::newRow("show toolbar") << Emitter([](AnnotGuiProxyAcceptor& h) {
        emit h.showObjectToolBar_fromEngine(QRectF(), AnnotationTextProperties(), 0, 0);
    }) << QByteArray(SIGNAL(showObjectToolBar(QRectF, AnnotationTextProperties, int, int)));
    QTest::newRow("cameras") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.enumVideoDevices({}, false); })
                             << QByteArray(SIGNAL(enumVideoDevices(QVector<nsVideoLM::stUVCCameraProp>, bool)));
    QTest::newRow("microphones") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.enumAudioDevices({}); })
                                 << QByteArray(SIGNAL(enumAudioDevices(QVector<nsVideoLM::MicCfg>)));
    QTest::newRow("snapshot") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.snapshot_formEngine({}, QImage()); })
                              << QByteArray(SIGNAL(takeSnapshot(QList<QUuid>, QImage)));
    QTest::newRow("interaction") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.beginInteractionToGui(); })
                                 << QByteArray(SIGNAL(beginInteraction()));
    QTest::newRow("show text editor") << Emitter([](AnnotGuiProxyAcceptor& h) {
        emit h.scene()->showEditText(1, QRectF(), 1.0, AnnotationTextProperties(), QString());
    }) << QByteArray(SIGNAL(showEditText(int, QRectF, double, AnnotationTextProperties, QString)));
    QTest::newRow("hide text editor") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.scene()->hideEditText(1, true); })
                                      << QByteArray(SIGNAL(hideEditText(int, bool)));
    QTest::newRow("object count") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.scene()->sceneObjectsCount(2); })
                                  << QByteArray(SIGNAL(sceneObjectsCount(int)));
    QTest::newRow("clipboard") << Emitter([](AnnotGuiProxyAcceptor& h) {
        // The mime data lives only for the emission; the row checks the emission and nothing that
        // keeps the pointer.
        QMimeData data;
        emit h.mimeDataManager()->pushMimeDataToClipboard(&data);
    }) << QByteArray(SIGNAL(pushMimeDataToClipboard(QMimeData*)));
    QTest::newRow("select tool") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.scene()->activateSelectTool(); })
                                 << QByteArray(SIGNAL(activateSelectTool()));
    QTest::newRow("device status")
        << Emitter([](AnnotGuiProxyAcceptor& h) {
               emit h.videoDeviceStatus("x", nsVideoLM::DeviceKind::Camera, nsVideoLM::DeviceStatus::RuntimeError, "m");
           })
        << QByteArray(SIGNAL(videoDeviceStatus(QString, nsVideoLM::DeviceKind, nsVideoLM::DeviceStatus, QString)));
    QTest::newRow("video codecs") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.enumVideoCodecs({}); })
                                  << QByteArray(SIGNAL(enumVideoCodecs(QList<record::InfoMedia>)));
    QTest::newRow("audio codecs") << Emitter([](AnnotGuiProxyAcceptor& h) { emit h.enumAudioCodecs({}); })
                                  << QByteArray(SIGNAL(enumAudioCodecs(QList<record::InfoMedia>)));
    QTest::newRow("record status") << Emitter([](AnnotGuiProxyAcceptor& h) {
        emit h.recordHelper()->recordStatusChange(record::RecordStatus(2));
    }) << QByteArray(SIGNAL(recordStatusChange(record::RecordStatus)));
    QTest::newRow("record time") << Emitter([](AnnotGuiProxyAcceptor& h) {
        emit h.recordHelper()->recordingTimeChange(QTime(0, 0, 5));
    }) << QByteArray(SIGNAL(recordingTimeChange(QTime)));
}

void TestAcceptorWiring::notificationsFollowTheClient()
{
    QFETCH(Emitter, emitter);
    QFETCH(QByteArray, notification);

    // A fresh rig for each row, so counts from one row cannot carry into the next.
    testsupport::HubRig rig;
    QSignalSpy received(&rig.guiServer, notification.constData());
    // An invalid spy means the signature names no signal of the GUI server, which would make the
    // counts below meaningless.
    QVERIFY(received.isValid());
    emitter(*rig.hub);
    QCOMPARE(received.count(), 1);

    // With no client the notification is dropped, not queued, so the count stays at one.
    rig.hub->setGuiClient(nullptr);
    emitter(*rig.hub);
    QCOMPARE(received.count(), 1);

    // Setting the same client twice must connect only once, so one more emission adds exactly one.
    rig.hub->setGuiClient(&rig.guiClient);
    rig.hub->setGuiClient(&rig.guiClient);
    emitter(*rig.hub);
    QCOMPARE(received.count(), 2);
}

void TestAcceptorWiring::viewIsAttachedResizedAndDetached()
{
    testsupport::HubRig rig;
    AnnotGuiProxyAcceptor& hub = *rig.hub;
    // The rig attaches its view on construction. The hub then hands its scene, transform manager,
    // view size, engine and camera manager to each part that needs them.
    QCOMPARE(rig.view.scene(), hub.scene());
    QCOMPARE(rig.view.transformManager(), hub.transformManager());
    const QSize size(testsupport::HubRig::ViewWidth, testsupport::HubRig::ViewHeight);
    QCOMPARE(hub.transformManager()->viewSize(), size);
    QCOMPARE(hub.snapShotDrawer()->viewSize(), size);
    QCOMPARE(hub.countdownRecordDrawer()->viewSize(), size);
    QCOMPARE(hub.presenterManager()->view(), &rig.view);
    QCOMPARE(hub.presenterManager()->engine(), hub.scene());
    QCOMPARE(hub.presenterManager()->cameraManager(), hub.cameraManager().data());
    QCOMPARE(hub.scene()->snapShotDrawer(), hub.snapShotDrawer());

    // The same view again is not detached, but its new size is taken over.
    rig.view.resize(400, 300);
    // Setting the same view again keeps it attached and only passes on its new size.
    hub.setView(&rig.view);
    QCOMPARE(rig.view.scene(), hub.scene());
    QCOMPARE(hub.transformManager()->viewSize(), QSize(400, 300));

    ViewOut full;
    full.resize(320, 200);
    // Moving to another view detaches the old one completely, both scene and transform manager.
    hub.setView(&full);
    QVERIFY(!rig.view.scene());
    QVERIFY(!rig.view.transformManager());
    QCOMPARE(full.scene(), hub.scene());
    const qreal ratio = qGuiApp->devicePixelRatio();
    // The size taken over is in device pixels: 320×200 at a ratio of 2 becomes 640×400.
    QCOMPARE(hub.transformManager()->viewSize(), QSize(int(320 * ratio), int(200 * ratio)));

    // A null view detaches the current one and leaves the presenter manager without a view.
    hub.setView(nullptr);
    QVERIFY(!full.scene());
    QVERIFY(!hub.view());
    QVERIFY(!hub.presenterManager()->view());
}

void TestAcceptorWiring::bareHubSchedulesThePlaceholderAndGoesQuietly()
{
    auto hub = std::make_unique<AnnotGuiProxyAcceptor>(nullptr);
    // The placeholder camera's start is only scheduled, so it is not ticking until the event loop
    // runs.
    QVERIFY(hub->fakeCamera()->isStartPending());
    QVERIFY(!hub->fakeCamera()->isTicking());
    QCOMPARE(hub->presenterManager()->toolCount(), 4);
    QCOMPARE(hub->highlighterTool()->typeItem(), 4);
    QCOMPARE(hub->penTool()->typeItem(), 3);
    QCOMPARE(hub->currentGroup(), QStringLiteral("pen"));
    // The QPointer turns null once the hub is destroyed, which shows that the hub deletes its
    // scene.
    QPointer<DrawEngineScene> scene = hub->scene();
    hub.reset();
    QVERIFY(!scene);
}

LUMORA_APPLICATION_TEST_MAIN(TestAcceptorWiring)

#include "tst_acceptorwiring.moc"
