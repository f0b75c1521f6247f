/*
 * Engine-side hub between the GUI and the drawing engine. It owns the scene, the annotation tools
 * and the parts for cameras, presenter tools, transforms, undo history, snapshots, countdown,
 * recording and a placeholder camera, and wires them together once in the constructor. setServer
 * and setGuiClient pass the bus peers to EngineBusWiring, and setView gives a view to the scene
 * and managers. GUI requests arrive in the *_toEngine and *_fromGui slots and leave as signals to
 * the scene or as manager calls. Scene answers come back through slots that re-emit them toward
 * the GUI, and the destructor takes everything down in a fixed order.
 */
#include "engine/annotguiproxyacceptor.h"

#include "camera/cameramanager.h"
#include "camera/fakecamera.h"
#include "camera/transformmanager.h"
#include "capture/audiodatacontainer.h"
#include "capture/deviceenumerator.h"
#include "core/engineserver.h"
#include "core/guiclient.h"
#include "core/settingskeys.h"
#include "engine/cursorsethelper.h"
#include "engine/enginebuswiring.h"
#include "engine/enginelog.h"
#include "engine/historymanager.h"
#include "engine/lasertool.h"
#include "engine/magnifytool.h"
#include "engine/mimedatamanager.h"
#include "engine/picturereader.h"
#include "engine/presentermanager.h"
#include "engine/sceneview.h"
#include "engine/simpleannotarrow.h"
#include "engine/simpleannotellipse.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannotline.h"
#include "engine/simpleannotpen.h"
#include "engine/simpleannotrect.h"
#include "engine/simpleannottext.h"
#include "engine/simpleannottriangle.h"
#include "engine/spotlighttool.h"
#include "engine/timestamptool.h"
#include "recording/countdownrecorddrawer.h"
#include "recording/encodehelper.h"
#include "recording/recordhelper.h"
#include "snapshots/snapshotdrawer.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace __internal {

// The microphone of no camera: no device and no sample rate. The model id and the stereo flag
// are kept.
void clearMicCfg(nsVideoLM::MicCfg& mic)
{
    mic.devName = QString();
    mic.subType = QString();
    mic.devUniqueID = QStringLiteral("");
    // setMainCamera treats any sample rate of 0 or less as no audio, so -1 marks this microphone
    // as unusable.
    mic.sampleRate = -1.0f;
    mic.legacySampleRate = true;
}

// Audio parameters that mark a recording as having none.
void invalidateAudioParams(record::audioCodecParam& param)
{
    // audioCodecParamText returns an empty string when either of these values is present, so
    // invalidated parameters print as nothing.
    param.sampleRate = 0.0f;
    param.bitRate = -1;
}

// The placeholder ticker takes over this long after start-up or after the main camera ends,
// unless a camera starts first.
constexpr int PlaceholderAfterStartMs = 5000;
constexpr int PlaceholderAfterReleaseMs = 1500;

// Rounds an odd value up to the next even one: 7 becomes 8 and 8 stays 8. recordSizeFor uses it on
// the width and on a height taken from the camera.
int evenUp(int value)
{
    return value % 2 ? value + 1 : value;
}

}  // namespace __internal

using namespace __internal;

// Every part is created before any connection is made, because makeConstructorConnections and the
// setters below dereference them all. The style is built from the same settings object.
AnnotGuiProxyAcceptor::AnnotGuiProxyAcceptor(AppSettings* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_style(settings)
    , m_busWiring(std::make_unique<EngineBusWiring>(*this))
{
    m_scene = new DrawEngineScene();
    m_mimeDataManager = QSharedPointer<MimeDataManager>::create();
    m_presenterManager = QSharedPointer<PresenterManager>::create();
    m_cameraManager = QSharedPointer<CameraManager>::create();
    m_historyManager = new HistoryManager();
    m_cursorSetHelper = QSharedPointer<CursorSetHelper>::create();
    m_snapShotDrawer = QSharedPointer<SnapShotDrawer>::create();
    m_countdownRecordDrawer = QSharedPointer<CountdownRecordDrawer>::create();
    m_recordHelper = QSharedPointer<RecordHelper>::create();
    m_transformManager = QSharedPointer<TransformManager>::create();
    m_audioDataContainer = QSharedPointer<audioDataContainer>(new audioDataContainer());
    m_fakeCamera = new FakeCamera();

    // Outline shapes, filled shapes, lines and arrows take their pen or brush from this group
    // until choosePenTool switches it.
    m_currentGroup = SGroup::Pen;

    m_textTool = new SimpleAnnotText(nullptr, -1);
    m_rectTool = new SimpleAnnotRect(nullptr, -1);
    m_ellipseTool = new SimpleAnnotEllipse(nullptr, -1);
    m_lineTool = new SimpleAnnotLine(nullptr, -1);
    m_arrowTool = new SimpleAnnotArrow(nullptr, -1);
    m_triangleTool = new SimpleAnnotTriangle(nullptr, -1);
    m_penTool = new SimpleAnnotPen(nullptr, -1);
    // Apart from the changeObjType call in makeConstructorConnections, the highlighter tool is
    // built exactly like the pen tool.
    m_highlighterTool = new SimpleAnnotPen(nullptr, -1);
    m_imageTool = new SimpleAnnotImage(nullptr, -1);

    // The camera manager and the record helper are given one shared audio container.
    m_recordHelper->setAudioDataContainer(m_audioDataContainer);
    m_cameraManager->setAudioDataContainer(m_audioDataContainer);
    m_scene->setTransformManager(m_transformManager);

    makeConstructorConnections();
    // The placeholder camera starts after PlaceholderAfterStartMs unless setMainCamera stops it
    // because a main camera came up first.
    m_fakeCamera->delayedStart(PlaceholderAfterStartMs);
}

// Makes the fixed wiring between the parts. Camera and recorder events reach the transform manager
// and the scene, and the scene's requests for the current style come back here. This object's
// GUI-facing signals go to the scene, and history, clipboard and placeholder frames also feed the
// scene.
void AnnotGuiProxyAcceptor::makeConstructorConnections()
{
    CameraManager* cameras = m_cameraManager.data();
    TransformManager* transforms = m_transformManager.data();
    RecordHelper* recorder = m_recordHelper.data();
    // Camera audio frames go straight to the recorder. Main-camera and recording start and stop
    // reach the transform manager, and recording start and stop also reach the scene.
    connect(cameras, &CameraManager::newAudioFrame, recorder, &RecordHelper::addAudioFrame);
    connect(cameras, &CameraManager::mainCameraStarted, transforms, &TransformManager::mainCameraStarted);
    connect(cameras, &CameraManager::mainCameraStopped, transforms, &TransformManager::mainCameraStopped);
    connect(recorder, &RecordHelper::recordStarted, transforms, &TransformManager::recordStart);
    connect(recorder, &RecordHelper::recordStopped, transforms, &TransformManager::recordStop);
    connect(recorder, &RecordHelper::recordStarted, m_scene, &DrawEngineScene::recordStarted);
    connect(recorder, &RecordHelper::recordStopped, m_scene, &DrawEngineScene::recordStopped);

    // Presenter tools are pushed in this order: laser, spotlight, magnify, time stamp.
    m_presenterManager->pushTool(new LaserTool());
    m_presenterManager->pushTool(new SpotLightTool());
    m_presenterManager->pushTool(new MagnifyTool());
    m_presenterManager->pushTool(new TimeStampTool());
    m_presenterManager->setTransformManager(m_transformManager);
    m_snapShotDrawer->setTransformManager(m_transformManager);
    m_snapShotDrawer->setCameraManager(m_cameraManager);
    m_snapShotDrawer->setScene(m_scene);
    // The lambda holds the raw scene pointer. The destructor clears this source before it deletes
    // the scene, so the lambda is never called on a freed scene.
    m_snapShotDrawer->setAnnotationLayerSource([scene = m_scene] { return scene->lastFrame(); });

    connect(m_snapShotDrawer.data(), &SnapShotDrawer::redraw, m_scene, &DrawEngineScene::redraw);
    connect(m_scene, &DrawEngineScene::showCursor, m_cursorSetHelper.data(),
            &CursorSetHelper::setAnnotItemCursorHelper);
    connect(cameras, &CameraManager::clearCameraConnections, this, &AnnotGuiProxyAcceptor::clearCameraConnections);

    m_highlighterTool->changeObjType(SimpleAnnotPen::HighlighterKind);

    DrawEngineScene* scene = m_scene;
    // Kept so the destructor can cut this link first, before any part it reaches is taken down.
    m_drawItemChangeConnection =
        connect(this, &AnnotGuiProxyAcceptor::drawItemChange, scene, &DrawEngineScene::drawItemTypeChange);
    connect(this, &AnnotGuiProxyAcceptor::changeSelectedItemColor, scene, &DrawEngineScene::changeSelectedItemColor);
    connect(this, &AnnotGuiProxyAcceptor::changeSelectedItempenWidth, scene,
            &DrawEngineScene::changeSelectedItempenWidth);
    connect(this, &AnnotGuiProxyAcceptor::changeSelectedItemPenOpacity, scene,
            &DrawEngineScene::changeSelectedItemPenOpacity);
    connect(scene, &DrawEngineScene::showObjectToolBar, this, &AnnotGuiProxyAcceptor::showObjectToolBar);
    connect(scene, &DrawEngineScene::hideObjectToolBar, this, &AnnotGuiProxyAcceptor::hideObjectToolBar);
    // The scene asks for the current pen, brush, eraser, font and text style through these
    // signals. The slots here write the answer into the reference each signal carries.
    connect(scene, &DrawEngineScene::getActualBrush, this, &AnnotGuiProxyAcceptor::getActualBrush);
    connect(scene, &DrawEngineScene::getActualPen, this, &AnnotGuiProxyAcceptor::getActualPen);
    connect(scene, &DrawEngineScene::getActualEraser, this, &AnnotGuiProxyAcceptor::getActualEraser);
    connect(scene, &DrawEngineScene::getActualFont, this, &AnnotGuiProxyAcceptor::getActualFont);
    connect(scene, &DrawEngineScene::getActualTextOpacity, this, &AnnotGuiProxyAcceptor::getActualTextOpacity);
    connect(scene, &DrawEngineScene::getActualTextColor, this, &AnnotGuiProxyAcceptor::getActualTextColor);
    connect(scene, &DrawEngineScene::snapshotToGui, this, &AnnotGuiProxyAcceptor::snapshotFromEngine);
    connect(scene, &DrawEngineScene::beginInteraction, this, &AnnotGuiProxyAcceptor::beginInteraction);
    connect(this, &AnnotGuiProxyAcceptor::deleteSelectedItem, scene, &DrawEngineScene::deleteSelectedItem);
    connect(this, &AnnotGuiProxyAcceptor::deselectItems, scene, &DrawEngineScene::deselectItems);
    connect(this, &AnnotGuiProxyAcceptor::sceneRotation, scene, &DrawEngineScene::sceneRotation);
    connect(this, &AnnotGuiProxyAcceptor::getSnapshot, scene, &DrawEngineScene::getSnapshot);
    connect(this, &AnnotGuiProxyAcceptor::getSnapshotRect, scene, &DrawEngineScene::getSnapshotRect);
    connect(this, &AnnotGuiProxyAcceptor::getSnapshotFree, scene, &DrawEngineScene::getSnapshotFree);
    connect(this, &AnnotGuiProxyAcceptor::changeSelectedItemFont, scene, &DrawEngineScene::changeSelectedItemFont);
    connect(m_mimeDataManager.data(), &MimeDataManager::insertItemToScene, scene, &DrawEngineScene::insertItemToScene);
    connect(scene, &DrawEngineScene::copyObjectToClipboard, m_mimeDataManager.data(),
            &MimeDataManager::copyObjectToClipboard);
    // Undo and redo reach the scene as applyState, an open text edit is closed before a history
    // move, and every state the scene pushes goes into the history.
    connect(m_historyManager, &HistoryManager::applyState, scene, &DrawEngineScene::applyState);
    connect(m_historyManager, &HistoryManager::aboutToMove, scene, &DrawEngineScene::closeTextEdit);
    connect(scene, &DrawEngineScene::pushState, m_historyManager, &HistoryManager::pushState);
    connect(this, &AnnotGuiProxyAcceptor::changeVideoResolutionNoRotation, scene,
            &DrawEngineScene::changeVideoResolutionNoRotation);
    // Placeholder frames only make the scene redraw.
    connect(m_fakeCamera, &FakeCamera::update, scene, &DrawEngineScene::redraw);
}

// Tears down in a fixed order. First the outside links go: the draw-item link, the presenter's
// video processing and the bus peers. Then the view and every pointer to the scene are cleared,
// and the scene is deleted. Last come the tools and then the other parts, each group in the
// reverse of its creation order.
AnnotGuiProxyAcceptor::~AnnotGuiProxyAcceptor()
{
    disconnect(m_drawItemChangeConnection);
    if (m_presenterManager) {
        qCDebug(lcEngine) << " call m_presenterManager->setVideoProcessing(nullptr)";
        m_presenterManager->setVideoProcessing(nullptr);
    }
    // An attached peer is unwired before its pointer is dropped, so no bus connection made through
    // EngineBusWiring is left pointing at this object.
    if (m_guiClient) {
        disconnectGuiClient();
        m_guiClient = nullptr;
    }
    if (m_engineServer) {
        disconnectServer();
        m_engineServer = nullptr;
    }
    // The scene goes with the hub: a view still attached lets go of it first, and the
    // cameras and tools stop pointing at it.
    setView(nullptr);
    // setView re-points the presenter and camera manager at the scene even for a null view, so
    // these links are cut again here, before the delete.
    m_cameraManager->setScene(nullptr);
    m_presenterManager->setEngine(nullptr);
    m_snapShotDrawer->setScene(nullptr);
    m_snapShotDrawer->setAnnotationLayerSource(nullptr);
    delete m_scene;
    m_scene = nullptr;

    delete m_imageTool;
    delete m_highlighterTool;
    delete m_penTool;
    delete m_triangleTool;
    delete m_arrowTool;
    delete m_lineTool;
    delete m_ellipseTool;
    delete m_rectTool;
    delete m_textTool;

    delete m_fakeCamera;
    // Each reset drops this object's reference only; a part is deleted once no other holder still
    // has one.
    m_audioDataContainer.reset();
    m_transformManager.reset();
    m_recordHelper.reset();
    m_countdownRecordDrawer.reset();
    m_snapShotDrawer.reset();
    m_cursorSetHelper.reset();
    delete m_historyManager;
    m_cameraManager.reset();
    m_presenterManager.reset();
    m_mimeDataManager.reset();
}

// ---- Attaching -----------------------------------------------------------------------------

void AnnotGuiProxyAcceptor::setServer(EngineServer* server)
{
    // Passing the server that is already attached returns before any unwiring, so nothing changes.
    if (server == m_engineServer)
        return;
    // disconnectServer reads m_engineServer, so the old server is unwired before the member
    // changes; a null server just detaches.
    if (m_engineServer)
        disconnectServer();
    m_engineServer = server;
    if (m_engineServer)
        connectServer();
}

void AnnotGuiProxyAcceptor::setGuiClient(GuiClient* client)
{
    if (client == m_guiClient)
        return;
    // Likewise, disconnectGuiClient reads m_guiClient, so the old client is unwired while the
    // member still points at it.
    if (m_guiClient)
        disconnectGuiClient();
    m_guiClient = client;
    if (m_guiClient)
        connectGuiClient();
}

void AnnotGuiProxyAcceptor::connectServer()
{
    if (m_engineServer)
        m_busWiring->connectServer(m_engineServer);
}

void AnnotGuiProxyAcceptor::disconnectServer()
{
    if (m_engineServer)
        m_busWiring->disconnectServer(m_engineServer);
}

// Unlike connectServer there is no null check here; setGuiClient and the destructor call these two
// only while m_guiClient is set.
void AnnotGuiProxyAcceptor::connectGuiClient()
{
    m_busWiring->connectGuiClient(m_guiClient);
}

void AnnotGuiProxyAcceptor::disconnectGuiClient()
{
    m_busWiring->disconnectGuiClient(m_guiClient);
}

// Detaches the previous view when it differs; passing the same view skips that step. It then
// attaches the new view to the transform manager and drawers with its size, and points the scene,
// presenter and camera manager at the view, which is null when detaching.
void AnnotGuiProxyAcceptor::setView(SceneView* view)
{
    // The old view drops every part it was given, so it holds nothing of this hub after the
    // switch.
    if (m_view && m_view != view) {
        m_view->resetTransformManager();
        m_view->setScene(nullptr);
        m_view->setSnapshotDrawer(nullptr);
        m_view->resetCountdownRecordDrawer();
        m_view->setPresenterManager(QSharedPointer<PresenterManager>());
    }
    m_view = view;
    if (view) {
        view->setTransformManager(m_transformManager);
        QSize size(view->width(), view->height());
        // Non-preview views are sized in device pixels. For example, an 801x600 view at ratio 1.5
        // gives int(1201.5) = 1201 by 900.
        if (!view->isPreview()) {
            const qreal ratio = qGuiApp->devicePixelRatio();
            size = QSize(int(size.width() * ratio), int(size.height() * ratio));
        }
        m_transformManager->setViewSize(size);
        // Applies the current zoom again, anchored at (0, 0), after the view size was set.
        m_transformManager->setZoom(m_transformManager->zoom(), QPointF(0, 0));
        view->setScene(m_scene);
        view->setSnapshotDrawer(m_snapShotDrawer);
        m_snapShotDrawer->changeView(size);
        view->setCountdownRecordDrawer(m_countdownRecordDrawer);
        m_countdownRecordDrawer->changeView(size);
        view->setPresenterManager(m_presenterManager);
    }
    if (!m_scene)
        return;
    m_scene->setView(view);
    m_presenterManager->setView(view);
    // This also runs for a null view, which is why the destructor clears the presenter's engine
    // again afterwards.
    m_presenterManager->setEngine(m_scene);
    m_presenterManager->setCameraManager(m_cameraManager.data());
    m_cameraManager->setViewOut(view);
    m_cameraManager->setScene(m_scene);
    m_scene->setSnapShotDrawer(m_snapShotDrawer);
    m_scene->setPresenterManager(m_presenterManager);
    m_scene->setCameraManager(m_cameraManager);
    m_scene->setRecordHelper(m_recordHelper);
}

// Reached from CameraManager::clearCameraConnections. The presenter lets go of the video
// processing, then the main camera is released and the placeholder is scheduled.
void AnnotGuiProxyAcceptor::clearCameraConnections()
{
    m_presenterManager->setVideoProcessing(nullptr);
    releaseMainCamera();
}

// ---- Tools and properties ------------------------------------------------------------------

void AnnotGuiProxyAcceptor::chooseOutlineShape(ItemInterface* tool)
{
    // Outline shapes draw with the current group's pen and an empty brush. drawItemChange then
    // makes the tool the scene's drawing tool.
    tool->setPenItem(m_style.pen(m_currentGroup));
    tool->setBrushItem(QBrush());
    emit drawItemChange(tool, DrawEngineScene::Draw);
}

void AnnotGuiProxyAcceptor::chooseFilledShape(ItemInterface* tool)
{
    // Filled shapes are the opposite, with no pen and the group's solid brush. The outline and
    // filled choices of one tool therefore overwrite each other's settings.
    tool->setPenItem(QPen(Qt::NoPen));
    tool->setBrushItem(m_style.solidBrush(m_currentGroup));
    emit drawItemChange(tool, DrawEngineScene::Draw);
}

void AnnotGuiProxyAcceptor::choosePenTool(SimpleAnnotPen* tool, const QString& group)
{
    // Choosing pen or highlighter also sets the group that later shape, line and arrow choices
    // take their style from.
    m_currentGroup = group;
    tool->setBrushItem(QBrush(Qt::NoBrush));
    tool->setPenItem(m_style.pen(group));
    emit drawItemChange(tool, DrawEngineScene::Draw);
}

void AnnotGuiProxyAcceptor::chooseMode(DrawEngineScene::WorkMode mode)
{
    // No tool is given, only a work mode: select, erase, delete by click, clear all or none.
    emit drawItemChange(nullptr, mode);
}

void AnnotGuiProxyAcceptor::lineSelected_toEngine(int)
{
    // Lines and arrows only get a pen; their brush is left as it was.
    m_lineTool->setPenItem(m_style.pen(m_currentGroup));
    emit drawItemChange(m_lineTool, DrawEngineScene::Draw);
}

void AnnotGuiProxyAcceptor::arrowSelected_toEngine(int)
{
    m_arrowTool->setPenItem(m_style.pen(m_currentGroup));
    emit drawItemChange(m_arrowTool, DrawEngineScene::Draw);
}

void AnnotGuiProxyAcceptor::rectSelected_toEngine(int)
{
    chooseOutlineShape(m_rectTool);
}

void AnnotGuiProxyAcceptor::rectFilledSelected_toEngine(int)
{
    chooseFilledShape(m_rectTool);
}

void AnnotGuiProxyAcceptor::trangleSelected_toEngine(int)
{
    chooseOutlineShape(m_triangleTool);
}

void AnnotGuiProxyAcceptor::trangleFilledSelected_toEngine(int)
{
    chooseFilledShape(m_triangleTool);
}

void AnnotGuiProxyAcceptor::ellipseSelected_toEngine(int)
{
    chooseOutlineShape(m_ellipseTool);
}

void AnnotGuiProxyAcceptor::ellipseFilledSelected_toEngine(int)
{
    chooseFilledShape(m_ellipseTool);
}

void AnnotGuiProxyAcceptor::penSelected_toEngine(int)
{
    choosePenTool(m_penTool, SGroup::Pen);
}

void AnnotGuiProxyAcceptor::highlighterSelected_toEngine(int)
{
    choosePenTool(m_highlighterTool, SGroup::Hilighter);
}

void AnnotGuiProxyAcceptor::textSelected_toEngine(int)
{
    // The text tool gets no style here. Font, text color and text opacity are answered by the
    // getActual* slots when the scene asks for them.
    emit drawItemChange(m_textTool, DrawEngineScene::Draw);
}

QImage AnnotGuiProxyAcceptor::readToolPicture(const QString& path, qint64 maxPixels, QString* refusal)
{
    qCDebug(lcEngine) << "img path" << path;
    return PictureReader::readFile(path, maxPixels, refusal);
}

void AnnotGuiProxyAcceptor::imageSelected_toEngine(const QString& path, int)
{
    QString refusal;
    // A null image means the read was refused, and refusal then holds the reason passed to
    // refusedText.
    const QImage picture = readToolPicture(path, MaxPicturePixels, &refusal);
    if (picture.isNull()) {
        // The tool stays as it was; the user learns why, in the words of a refused drop. No
        // path is no choice, and nothing to explain.
        if (m_guiClient && !path.isEmpty())
            emit m_guiClient->picturesRefused({PictureReader::refusedText(QDir::toNativeSeparators(path), refusal)});
        return;
    }
    // Only a picture that was actually read replaces the image tool's picture and makes it the
    // drawing tool.
    m_imageTool->setImage(picture);
    emit drawItemChange(m_imageTool, DrawEngineScene::Draw);
}

void AnnotGuiProxyAcceptor::selectionTools_toEngine(int)
{
    chooseMode(DrawEngineScene::Select);
}

void AnnotGuiProxyAcceptor::eraserPathSelected(int)
{
    chooseMode(DrawEngineScene::Erase);
}

void AnnotGuiProxyAcceptor::eraseItemSelected_toEngine(int)
{
    chooseMode(DrawEngineScene::DeleteByClick);
}

void AnnotGuiProxyAcceptor::eraseAllSelected_toEngine(int)
{
    chooseMode(DrawEngineScene::ClearAll);
}

void AnnotGuiProxyAcceptor::noneSelected_toEngine(int)
{
    // Without a view, nothing is deselected or switched. With one, the selection is cleared before
    // the mode goes to None.
    if (!m_view)
        return;
    emit deselectItems();
    chooseMode(DrawEngineScene::None);
}

void AnnotGuiProxyAcceptor::fontChange_toEngine(const QFont& newFont, int)
{
    emit changeSelectedItemFont(newFont);
}

void AnnotGuiProxyAcceptor::colorChange_toEngine(const QColor& newColor, int)
{
    emit changeSelectedItemColor(newColor);
}

void AnnotGuiProxyAcceptor::penWidthChange_toEngine(double newWidth, int)
{
    // GUI widths are multiplied by the scene's PenWidthMultipayer before they reach the selected
    // item.
    emit changeSelectedItempenWidth(newWidth * DrawEngineScene::PenWidthMultipayer);
}

void AnnotGuiProxyAcceptor::penOpacitychange_toEngine(double newOpacity, int)
{
    emit changeSelectedItemPenOpacity(newOpacity);
}

void AnnotGuiProxyAcceptor::deleteSelectedItem_toEngine(int)
{
    emit deleteSelectedItem();
}

void AnnotGuiProxyAcceptor::deselectObject_toEngine(int)
{
    // Deselecting from the GUI only hides the object tool bar, with the same trailing 0 that
    // hideObjectToolBar sends.
    emit hideObjectToolBar_fromEngine(0);
}

void AnnotGuiProxyAcceptor::setSceneRotation_toEngine(const OrthogonalRotation& value)
{
    emit sceneRotation(value);
}

void AnnotGuiProxyAcceptor::showObjectToolBar(QRectF itemBoundingRect, AnnotationTextProperties prop, int typeOpt)
{
    emit showObjectToolBar_fromEngine(itemBoundingRect, prop, typeOpt, 0);
}

void AnnotGuiProxyAcceptor::hideObjectToolBar()
{
    emit hideObjectToolBar_fromEngine(0);
}

void AnnotGuiProxyAcceptor::beginInteraction()
{
    emit beginInteractionToGui();
}

QString AnnotGuiProxyAcceptor::groupForKind(int type) const
{
    // Pen and highlighter strokes keep their own group's style; any other kind takes the group
    // chosen last.
    if (type == m_penTool->typeItem())
        return SGroup::Pen;
    if (type == m_highlighterTool->typeItem())
        return SGroup::Hilighter;
    return m_currentGroup;
}

void AnnotGuiProxyAcceptor::getActualPen(QPen& pen, int type)
{
    pen = m_style.pen(groupForKind(type));
}

void AnnotGuiProxyAcceptor::getActualBrush(QBrush& brush, int type)
{
    brush = m_style.solidBrush(groupForKind(type));
}

void AnnotGuiProxyAcceptor::getActualEraser(QPen& pen)
{
    pen = m_style.eraserPen();
}

void AnnotGuiProxyAcceptor::getActualFont(QFont& font)
{
    font = m_style.font();
}

void AnnotGuiProxyAcceptor::getActualTextColor(QColor& color)
{
    color = m_style.textColor();
}

void AnnotGuiProxyAcceptor::getActualTextOpacity(qreal& opacity)
{
    opacity = m_style.textOpacity();
}

// ---- Cameras, devices, codecs and recording ------------------------------------------------

bool AnnotGuiProxyAcceptor::isCameraPresent(const nsVideoLM::CameraCfg& cam) const
{
    // Enumerates the cameras again on every call and matches on devUniqueID alone; names and model
    // ids are not compared.
    QVector<nsVideoLM::stUVCCameraProp> cameras;
    DeviceEnumerator::connectedCamerasList(cameras, false);
    return std::any_of(cameras.cbegin(), cameras.cend(), [&](const nsVideoLM::stUVCCameraProp& camera) {
        return camera.devUniqueID == cam.devUniqueID;
    });
}

// Reports the camera as not found through videoDeviceStatus, with the device name in the message.
// No settings are opened here.
void AnnotGuiProxyAcceptor::callCameraSettings(const QString& name)
{
    emit videoDeviceStatus(name, nsVideoLM::DeviceKind::Camera, CameraNotFoundStatus,
                           QStringLiteral("Camera not found: ") + name);
}

// A missing camera is reported and nothing else changes. Otherwise the options and microphone are
// stored, and audio is picked automatically when the codec id is -1. Audio is dropped when no
// microphone is usable, and the main camera is replaced unless the same camera with this
// microphone already runs.
void AnnotGuiProxyAcceptor::setMainCamera(const nsVideoLM::CameraCfg& cam, const nsVideoLM::MicCfg& mic,
                                          const record::RecordOptions& opt)
{
    if (!isCameraPresent(cam)) {
        callCameraSettings(cam.devName);
        return;
    }
    m_recordOptions = opt;
    clearMicCfg(m_micCfg);
    m_micCfg = mic;
    // Stereo first follows the record options, not the given microphone; applyAutomaticAudio may
    // overwrite it below.
    m_micCfg.stereo = opt.audio.stereo != 0;

    // For automatic audio, the first audio codec that goes with the video codec is used, or -1
    // when there is none. Its parameters for this microphone then decide the rest.
    if (m_recordOptions.audioCodecId == -1) {
        const QList<record::InfoMedia> codecs = EncodeHelper::availableAudioCodecs(m_recordOptions.videoCodecId);
        const int codecId = codecs.isEmpty() ? -1 : codecs.first().id;
        record::audioCodecParamList params;
        EncodeHelper::getAudioCodecParam(params, codecId, m_micCfg.devUniqueID);
        applyAutomaticAudio(m_recordOptions, m_micCfg, codecId, params);
    }
    // No id, the id "None", or a sample rate of 0 or less each mean the recording gets no audio
    // parameters.
    if (m_micCfg.devUniqueID.isEmpty() || m_micCfg.devUniqueID == QLatin1String("None") || m_micCfg.sampleRate <= 0) {
        qCDebug(lcEngine) << "setMainCamera->invalidate audio params";
        invalidateAudioParams(m_recordOptions.audio);
    }

    // When the same camera with this microphone already runs, only the placeholder is stopped and
    // the presenter keeps its video processing.
    if (m_cameraManager->isMainCameraPresent(cam, m_micCfg)) {
        m_fakeCamera->stop();
        return;
    }
    // The presenter lets go of the old video processing before the main camera is replaced.
    m_presenterManager->setVideoProcessing(nullptr);
    nsVideoLM::CameraViewState state;
    nsVideoLM::MicCfg noMic;
    clearMicCfg(noMic);
    // Queries with an empty camera config and a cleared microphone. When the answer is true, the
    // running main camera's view state is carried over to the new one; otherwise a default state
    // is used.
    if (m_cameraManager->isMainCameraPresent(nsVideoLM::CameraCfg(), noMic))
        state = m_cameraManager->stateMainCamera();
    // If the camera cannot be added, the placeholder keeps its schedule and the presenter stays
    // without video processing.
    if (!m_cameraManager->addCamera(nsVideoLM::CameraType::Main, cam, m_micCfg))
        return;
    m_fakeCamera->stop();
    m_cameraManager->setTransformManager(m_transformManager);
    m_cameraManager->setStateMainCamera(state);
    // Capture starts under the camera's config key, and the presenter then gets the new main
    // camera's video processing.
    m_cameraManager->startCapture(nsVideoLM::cameraCfgKey(cam), true, -1);
    m_presenterManager->setVideoProcessing(m_cameraManager->videoProcessingMainCamera());
    // The scene hears the new resolution only for a camera that has a unique id.
    if (!cam.devUniqueID.isEmpty())
        emit changeVideoResolutionNoRotation(m_cameraManager->mianCameraResolution());
}

// Stores codecId even when it is -1. With parameters, the last entry wins. For example, with
// params [A, B, C] the options take C, and the microphone takes C's sample rate, stereo flag and
// legacy flag.
void AnnotGuiProxyAcceptor::applyAutomaticAudio(record::RecordOptions& options, nsVideoLM::MicCfg& mic, int codecId,
                                                const record::audioCodecParamList& params)
{
    options.audioCodecId = codecId;
    if (params.isEmpty()) {
        // Nothing the codec accepts from this microphone: the recording has no audio parameters.
        invalidateAudioParams(options.audio);
        return;
    }
    const record::audioCodecParam& chosen = params.last();
    options.audio = chosen;
    mic.sampleRate = chosen.sampleRate;
    mic.stereo = chosen.stereo != 0;
    mic.legacySampleRate = chosen.legacy;
    qCDebug(lcEngine) << "auto audio codec param:" << audioCodecParamText(chosen);
}

// The picture-in-picture camera gets a microphone config with no names or ids, and capture starts
// only when the camera was added.
void AnnotGuiProxyAcceptor::setPipCamera(const nsVideoLM::CameraCfg& cam)
{
    if (!isCameraPresent(cam)) {
        callCameraSettings(cam.devName);
        return;
    }
    nsVideoLM::MicCfg noMic;
    noMic.devName = noMic.devModelID = noMic.devUniqueID = noMic.subType = QStringLiteral("");
    if (m_cameraManager->addCamera(nsVideoLM::CameraType::Pip, cam, noMic))
        m_cameraManager->startCapture(nsVideoLM::cameraCfgKey(cam), true, -1);
}

// The placeholder is scheduled PlaceholderAfterReleaseMs later; setMainCamera stops it if a camera
// starts before then.
void AnnotGuiProxyAcceptor::releaseMainCamera()
{
    qCDebug(lcEngine) << "release main camera";
    m_presenterManager->setVideoProcessing(nullptr);
    m_cameraManager->releaseMainCamera();
    m_fakeCamera->delayedStart(PlaceholderAfterReleaseMs);
}

// Each request enumerates the devices again; nothing is cached between requests.
void AnnotGuiProxyAcceptor::enumVideoDevices_toEngine()
{
    QVector<nsVideoLM::stUVCCameraProp> cameras;
    DeviceEnumerator::connectedCamerasList(cameras, false);
    emit enumVideoDevices(cameras, false);
}

void AnnotGuiProxyAcceptor::enumAudioDevices_toEngine()
{
    QVector<nsVideoLM::MicCfg> mics;
    DeviceEnumerator::connectedMicsList(mics);
    emit enumAudioDevices(mics);
}

void AnnotGuiProxyAcceptor::getEnumVideoCodecs()
{
    emit enumVideoCodecs(EncodeHelper::availableVideoCodecs());
}

void AnnotGuiProxyAcceptor::getEnumAudioCodecs(int videoCodecId)
{
    emit enumAudioCodecs(EncodeHelper::availableAudioCodecs(videoCodecId));
}

// Unlike the enumeration requests, this answers through the reference argument rather than a
// signal.
void AnnotGuiProxyAcceptor::getAudioCodecParam(record::audioCodecParamList& outRes, int codecId,
                                               const QString& micID)
{
    EncodeHelper::getAudioCodecParam(outRes, codecId, micID);
}

void AnnotGuiProxyAcceptor::getDefaultCodecID(int& id)
{
    id = DefaultVideoCodecId;
}

// A resolution index inside RecordHeights picks that height as stored. Any other index uses the
// camera's height rounded up to even, or RecordHeights[1] when the camera size is unknown. The
// width keeps the camera's aspect and is rounded up to even, at least 2. For example, index -1
// with a 1280x721 camera gives height 722 and width int(1280*722/721) = 1281, so 1282x722.
QSize AnnotGuiProxyAcceptor::recordSizeFor(int resolutionIndex, const QSize& cameraSize)
{
    const bool cameraKnown = cameraSize.width() > 0 && cameraSize.height() > 0;
    int height = RecordHeights[1];
    if (resolutionIndex >= 0 && resolutionIndex < int(std::size(RecordHeights)))
        height = RecordHeights[resolutionIndex];
    else if (cameraKnown)
        height = evenUp(cameraSize.height());
    // Without a usable camera size the picture is square.
    const int width = cameraKnown ? int(double(cameraSize.width()) * height / cameraSize.height()) : height;
    return QSize(evenUp(qMax(2, width)), height);
}

// Everything but audio comes from the GUI's options; the codec id and audio parameters come from
// the last setMainCamera. A size with a side of 0 or less is replaced by recordSizeFor, using the
// main camera's resolution. The camera manager is told before the record helper.
void AnnotGuiProxyAcceptor::startRecordProxy(const record::RecordOptions& opt)
{
    record::RecordOptions request = opt;
    request.audioCodecId = m_recordOptions.audioCodecId;
    request.audio = m_recordOptions.audio;
    if (request.size.width() <= 0 || request.size.height() <= 0)
        request.size = recordSizeFor(request.resolution, m_cameraManager->mianCameraResolution());
    m_cameraManager->startRecord(request);
    m_recordHelper->startRecord(request);
}

void AnnotGuiProxyAcceptor::stopRecord()
{
    m_cameraManager->stopRecord();
}

void AnnotGuiProxyAcceptor::setVideoRotationMode(const VideoRotationMode&) {}

// Returns empty for invalidated parameters. Otherwise, for example, 44.1, 128, stereo and not
// legacy give "44.1 kHz, 128  kbit/s stereo"; the 'g' format with 6 digits drops trailing zeros.
QString AnnotGuiProxyAcceptor::audioCodecParamText(const record::audioCodecParam& param)
{
    if (param.bitRate == -1 || param.sampleRate == 0.0f)
        return QString();
    QString text;
    if (param.legacy)
        text += QLatin1String("legacy ");
    text += QString::number(param.sampleRate, 'g', 6) + QLatin1String(" kHz, ") + QString::number(param.bitRate)
        + QLatin1String("  kbit/s") + (param.stereo ? QLatin1String(" stereo") : QLatin1String(" mono"));
    return text;
}

// ---- Snapshots -----------------------------------------------------------------------------

void AnnotGuiProxyAcceptor::getSnapshot_fromGui(const QUuid& tag)
{
    // The tag goes with the request to the scene; the answer comes back through snapshotFromEngine
    // with a list of tags.
    emit getSnapshot(tag);
}

void AnnotGuiProxyAcceptor::getSnapshotRect_fromGui(const QUuid& tag, const QRectF& rect)
{
    emit getSnapshotRect(tag, rect);
}

void AnnotGuiProxyAcceptor::getSnapshotFree_fromGui(const QUuid& tag, const QPolygonF& poly)
{
    emit getSnapshotFree(tag, poly);
}

// Passes the scene's answer on toward the GUI as snapshot_formEngine, with tags and picture
// unchanged.
void AnnotGuiProxyAcceptor::snapshotFromEngine(QList<QUuid> tags, QImage img)
{
    emit snapshot_formEngine(tags, img);
}
