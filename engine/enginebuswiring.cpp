/*
 * Connects the engine server's commands to the hub and the engine objects the hub owns, and
 * connects the hub's, scene's, clipboard's and recorder's notifications to the GUI client. Each
 * connect call stores its handle in one of two lists, one per end, and the matching disconnect
 * call removes exactly those handles. Some objects (presenter, snapshot drawer, camera, cursor and
 * transform managers) make their own connections and are only handed the endpoint, and on detach
 * are given the endpoint back or a null one. Attach and detach of one end are meant to alternate;
 * each end is independent of the other.
 */
#include "engine/enginebuswiring.h"

#include "camera/cameramanager.h"
#include "camera/transformmanager.h"
#include "core/engineserver.h"
#include "core/guiclient.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/cursorsethelper.h"
#include "engine/historymanager.h"
#include "engine/mimedatamanager.h"
#include "engine/presentermanager.h"
#include "recording/countdownrecorddrawer.h"
#include "recording/recordhelper.h"
#include "snapshots/snapshotdrawer.h"

EngineBusWiring::EngineBusWiring(AnnotGuiProxyAcceptor& hub)
    : m_hub(hub)
{
}

void EngineBusWiring::connectServer(EngineServer* server)
{
    // These objects listen on the server themselves; their connections are not kept in
    // m_serverConnections.
    m_hub.presenterManager()->connectServer(server);
    m_hub.snapShotDrawer()->connectServer(server);
    m_hub.cameraManager()->setEngineIterface(server);
    m_hub.cursorSetHelper()->setEngineInterface(server);
    m_hub.transformManager()->connectServer(server);

    using E = EngineInterface;
    using H = AnnotGuiProxyAcceptor;
    // Pointers are taken once so each connect below names its receiver by a short local; the
    // QPointer-like accessors are unwrapped with data().
    AnnotGuiProxyAcceptor* hub = &m_hub;
    DrawEngineScene* scene = m_hub.scene();
    MimeDataManager* clipboard = m_hub.mimeDataManager().data();
    HistoryManager* history = m_hub.historyManager();
    RecordHelper* recorder = m_hub.recordHelper().data();
    CountdownRecordDrawer* countdown = m_hub.countdownRecordDrawer().data();
    // Appending to this list is what lets disconnectServer remove these connections; a second
    // connectServer without a disconnectServer in between adds a second set, and each command
    // would then arrive twice.
    QList<QMetaObject::Connection>& c = m_serverConnections;
    c << QObject::connect(server, &E::lineSelected, hub, &H::lineSelected_toEngine);
    c << QObject::connect(server, &E::arrowSelected, hub, &H::arrowSelected_toEngine);
    c << QObject::connect(server, &E::rectSelected, hub, &H::rectSelected_toEngine);
    c << QObject::connect(server, &E::rectFilledSelected, hub, &H::rectFilledSelected_toEngine);
    c << QObject::connect(server, &E::trangleSelected, hub, &H::trangleSelected_toEngine);
    c << QObject::connect(server, &E::trangleFilledSelected, hub, &H::trangleFilledSelected_toEngine);
    c << QObject::connect(server, &E::ellipseSelected, hub, &H::ellipseSelected_toEngine);
    c << QObject::connect(server, &E::ellipseFilledSelected, hub, &H::ellipseFilledSelected_toEngine);
    c << QObject::connect(server, &E::selectionTools, hub, &H::selectionTools_toEngine);
    c << QObject::connect(server, &E::penSelected, hub, &H::penSelected_toEngine);
    c << QObject::connect(server, &E::highlighterSelected, hub, &H::highlighterSelected_toEngine);
    c << QObject::connect(server, &E::fontChange, hub, &H::fontChange_toEngine);
    c << QObject::connect(server, &E::colorChange, hub, &H::colorChange_toEngine);
    c << QObject::connect(server, &E::penWidthChange, hub, &H::penWidthChange_toEngine);
    // The server's opacity signal goes to the hub's pen opacity slot.
    c << QObject::connect(server, &E::opacityChanged, hub, &H::penOpacitychange_toEngine);
    c << QObject::connect(server, &E::deleteObject, hub, &H::deleteSelectedItem_toEngine);
    // Copying goes straight to the scene, while deleting and deselecting go through the hub.
    c << QObject::connect(server, &E::copyObjectToClipboard, scene, &DrawEngineScene::copySelectedObject);
    c << QObject::connect(server, &E::deselectObject, hub, &H::deselectObject_toEngine);
    c << QObject::connect(server, &E::noneSelected, hub, &H::noneSelected_toEngine);
    c << QObject::connect(server, &E::textSelected, hub, &H::textSelected_toEngine);
    // The three erase tools map to erase all, erase a whole item, and erase along the eraser path.
    c << QObject::connect(server, &E::eraseallSelectedTEST, hub, &H::eraseAllSelected_toEngine);
    c << QObject::connect(server, &E::eraseobjectSelectedTEST, hub, &H::eraseItemSelected_toEngine);
    c << QObject::connect(server, &E::eraseSelectedTEST, hub, &H::eraserPathSelected);
    c << QObject::connect(server, &E::imageSelected, hub, &H::imageSelected_toEngine);
    c << QObject::connect(server, &E::getSnapshot, hub, &H::getSnapshot_fromGui);
    c << QObject::connect(server, &E::getSnapshotRect, hub, &H::getSnapshotRect_fromGui);
    c << QObject::connect(server, &E::getSnapshotFree, hub, &H::getSnapshotFree_fromGui);
    c << QObject::connect(server, &E::setMainCamera, hub, &H::setMainCamera);
    c << QObject::connect(server, &E::setPipCamera, hub, &H::setPipCamera);
    c << QObject::connect(server, &E::enumVideoDevices, hub, &H::enumVideoDevices_toEngine);
    c << QObject::connect(server, &E::enumAudioDevices, hub, &H::enumAudioDevices_toEngine);
    c << QObject::connect(server, &E::setMirrorScene, scene, &DrawEngineScene::setMirrorToScene);
    c << QObject::connect(server, &E::setZoom, scene, &DrawEngineScene::setZoom);
    c << QObject::connect(server, &E::setSceneRotation, hub, &H::setSceneRotation_toEngine);
    c << QObject::connect(server, &E::beginPanViewport, scene, &DrawEngineScene::beginPan);
    c << QObject::connect(server, &E::panViewportBy, scene, &DrawEngineScene::panScene);
    c << QObject::connect(server, &E::endPanViewport, scene, &DrawEngineScene::endPan);
    c << QObject::connect(server, &E::updateText, scene, &DrawEngineScene::updateText);
    c << QObject::connect(server, &E::getSceneObjectsCount, scene, &DrawEngineScene::getSceneObjectsCount);
    c << QObject::connect(server, &E::annotationsCash, scene, &DrawEngineScene::annotationsCash);
    // Objects arriving from outside are added through the clipboard manager, which builds items
    // from MIME data.
    c << QObject::connect(server, &E::addObject, clipboard, &MimeDataManager::addObject);
    // Undo and redo go to the history manager directly, bypassing the hub.
    c << QObject::connect(server, &E::undoCommand, history, &HistoryManager::undoCommand);
    c << QObject::connect(server, &E::redoCommand, history, &HistoryManager::redoCommand);
    c << QObject::connect(server, &E::mouseDoubleClick, scene, &DrawEngineScene::mouseDoubleClick);
    c << QObject::connect(server, &E::setFullScreenMode, scene, &DrawEngineScene::setFullScreenMode);
    c << QObject::connect(server, &E::setTextMirrorWriteMode, scene, &DrawEngineScene::setTextMirrorWriteMode);
    c << QObject::connect(server, &E::releaseMainCamera, hub, &H::releaseMainCamera);
    c << QObject::connect(server, &E::commitObjectState, scene, &DrawEngineScene::commitObjectState);
    c << QObject::connect(server, &E::enableMask, scene, &DrawEngineScene::setenableMask);
    c << QObject::connect(server, &E::maskEdges, scene, &DrawEngineScene::setmaskEdges);
    c << QObject::connect(server, &E::maskColor, scene, &DrawEngineScene::setmaskColor);
    c << QObject::connect(server, &E::maskSize, scene, &DrawEngineScene::setmaskSize);
    c << QObject::connect(server, &E::setVideoRotationMode, hub, &H::setVideoRotationMode);
    c << QObject::connect(server, &E::startRecord, hub, &H::startRecordProxy);
    c << QObject::connect(server, &E::stopRecord, hub, &H::stopRecord);
    // The stop command reaches both the hub and the recorder; Qt calls slots in connection order,
    // so the hub's stopRecord runs first.
    c << QObject::connect(server, &E::stopRecord, recorder, &RecordHelper::stopRecord);
    c << QObject::connect(server, &E::enumVideoCodecs, hub, &H::getEnumVideoCodecs);
    c << QObject::connect(server, &E::enumAudioCodecs, hub, &H::getEnumAudioCodecs);
    c << QObject::connect(server, &E::getAudioCodecParam, hub, &H::getAudioCodecParam);
    c << QObject::connect(server, &E::getDefaultVideoCodecID, hub, &H::getDefaultCodecID);
    // Countdown start and stop drive the countdown drawer's timeout before recording begins.
    c << QObject::connect(server, &E::countdownStarted, countdown, &CountdownRecordDrawer::startRecordTimeOut);
    c << QObject::connect(server, &E::countdownStoped, countdown, &CountdownRecordDrawer::stopRecordTimeOut);
    // The laser switch tells the cursor helper whether it may change the cursor.
    c << QObject::connect(server, &E::enableLaser, m_hub.cursorSetHelper().data(),
                          &CursorSetHelper::forbitChangeCursor);
}

// Removes only the connections stored by connectServer; the server argument is passed on to the
// objects that wired themselves.
void EngineBusWiring::disconnectServer(EngineServer* server)
{
    m_hub.presenterManager()->disconnectServer(server);
    m_hub.snapShotDrawer()->disconnectServer(server);
    m_hub.transformManager()->disconnectServer(server);
    // The camera and cursor helpers hold the server as a plain interface, so they are given null
    // instead of a disconnect call.
    m_hub.cameraManager()->setEngineIterface(nullptr);
    m_hub.cursorSetHelper()->setEngineInterface(nullptr);
    for (const QMetaObject::Connection& connection : qAsConst(m_serverConnections))
        QObject::disconnect(connection);
    // Clearing the list keeps a later disconnect from touching handles already broken.
    m_serverConnections.clear();
}

// Direction is reversed here: engine-side senders are connected to the client's GuiInterface
// slots.
void EngineBusWiring::connectGuiClient(GuiClient* client)
{
    m_hub.presenterManager()->connectGui(client);
    m_hub.cameraManager()->setGuiInterface(client);
    m_hub.snapShotDrawer()->connectGui(client);
    m_hub.cursorSetHelper()->setGuiInterface(client);

    using G = GuiInterface;
    using H = AnnotGuiProxyAcceptor;
    AnnotGuiProxyAcceptor* hub = &m_hub;
    DrawEngineScene* scene = m_hub.scene();
    RecordHelper* recorder = m_hub.recordHelper().data();
    QList<QMetaObject::Connection>& c = m_guiConnections;
    c << QObject::connect(hub, &H::hideObjectToolBar_fromEngine, client, &G::hideObjectToolBar);
    c << QObject::connect(hub, &H::showObjectToolBar_fromEngine, client, &G::showObjectToolBar);
    c << QObject::connect(hub, &H::enumVideoDevices, client, &G::enumVideoDevices);
    c << QObject::connect(hub, &H::enumAudioDevices, client, &G::enumAudioDevices);
    c << QObject::connect(hub, &H::snapshot_formEngine, client, &G::takeSnapshot);
    c << QObject::connect(hub, &H::beginInteractionToGui, client, &G::beginInteraction);
    // The scene reports the text editor, object count and select-tool request itself, not through
    // the hub.
    c << QObject::connect(scene, &DrawEngineScene::showEditText, client, &G::showEditText);
    c << QObject::connect(scene, &DrawEngineScene::hideEditText, client, &G::hideEditText);
    c << QObject::connect(scene, &DrawEngineScene::sceneObjectsCount, client, &G::sceneObjectsCount);
    // Clipboard output and refused pictures come from the clipboard manager.
    c << QObject::connect(m_hub.mimeDataManager().data(), &MimeDataManager::pushMimeDataToClipboard, client,
                          &G::pushMimeDataToClipboard);
    c << QObject::connect(m_hub.mimeDataManager().data(), &MimeDataManager::picturesRefused, client,
                          &G::picturesRefused);
    c << QObject::connect(scene, &DrawEngineScene::activateSelectTool, client, &G::activateSelectTool);
    c << QObject::connect(hub, &H::videoDeviceStatus, client, &G::videoDeviceStatus);
    c << QObject::connect(hub, &H::enumVideoCodecs, client, &G::enumVideoCodecs);
    c << QObject::connect(hub, &H::enumAudioCodecs, client, &G::enumAudioCodecs);
    // Recording failures, status and elapsed time come from the record helper.
    c << QObject::connect(recorder, &RecordHelper::recordWriteFailed, client, &G::recordWriteFailed);
    c << QObject::connect(recorder, &RecordHelper::recordStatusChange, client, &G::recordStatusChange);
    c << QObject::connect(recorder, &RecordHelper::recordingTimeChange, client, &G::recordingTimeChange);
}

// Mirrors connectGuiClient: hands null to the helpers holding the client as an interface and
// breaks every stored GUI handle.
void EngineBusWiring::disconnectGuiClient(GuiClient* client)
{
    m_hub.presenterManager()->disconnectGui(client);
    m_hub.cameraManager()->setGuiInterface(nullptr);
    m_hub.snapShotDrawer()->disconnectGui(client);
    m_hub.cursorSetHelper()->setGuiInterface(nullptr);
    for (const QMetaObject::Connection& connection : qAsConst(m_guiConnections))
        QObject::disconnect(connection);
    m_guiConnections.clear();
}
