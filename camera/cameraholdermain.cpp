/*
 * Specialises the camera holder for the main camera: effects, freeze, split screen, view state and
 * recording are passed on to the frame processor and the worker, and each announced picture
 * becomes a scene redraw plus a position signal when the picture's top-left corner moves. On start
 * it reports the opened resolution and the camera key. Its connect hooks add the scene's size
 * links, the engine's rotation and the GUI's start and resolution signals to the base class's
 * connection lists, so the base disconnect hooks remove them.
 */
#include "camera/cameraholdermain.h"

#include "camera/cameralog.h"
#include "camera/camerascene.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "capture/cameraworkerbace.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"

#include <QDebug>

CameraHolderMain::CameraHolderMain(QObject* parent)
    : CameraHolderBase(nsVideoLM::CameraType::Main, parent)
{
    // Worker audio frames are re-emitted as this holder's signal for the holder's whole life.
    if (m_worker)
        m_ownConnections << connect(m_worker, &CameraWorkerBace::newAudioFrame, this, &CameraHolderMain::newAudioFrame);
}

CameraHolderMain::~CameraHolderMain() = default;

void CameraHolderMain::setNegativeCamera(bool on)
{
    m_frameProcessor->negativeEffect(on);
}

void CameraHolderMain::setBlackAndWhiteCamera(bool on)
{
    m_frameProcessor->blackAndWhiteEffect(on);
}

void CameraHolderMain::setAudioDataContainer(const QSharedPointer<audioDataContainer>& container)
{
    if (m_worker)
        m_worker->setAudioDataContainer(container);
}

nsVideoLM::CameraViewState CameraHolderMain::cameraViewState() const
{
    // The processor supplies the state first; the transform manager, when present, fills in its
    // part.
    nsVideoLM::CameraViewState state = m_frameProcessor->viewState();
    if (m_transformManager)
        m_transformManager->fillMainCameraState(state);
    return state;
}

void CameraHolderMain::setCameraViewState(const nsVideoLM::CameraViewState& state)
{
    // The same state goes to the processor, the worker's rotation and the transform manager, the
    // last two only when present.
    m_frameProcessor->setViewState(state);
    if (m_worker)
        m_worker->applyRotationFromState(state);
    if (m_transformManager)
        m_transformManager->setMainCameraState(state);
}

void CameraHolderMain::freezeCamera(bool on)
{
    m_frameProcessor->freeze(on);
}

void CameraHolderMain::splitScreen(bool on)
{
    m_frameProcessor->splitScreen(on);
}

void CameraHolderMain::startRecord(const record::RecordOptions&)
{
    if (m_worker)
        m_worker->startRecord();
}

void CameraHolderMain::stopRecord()
{
    if (m_worker)
        m_worker->stopRecord();
}

void CameraHolderMain::bufferSizeChanged(const QSize& size)
{
    // Only recorded; nothing is redrawn here.
    m_lastBufferSize = size;
}

void CameraHolderMain::newVideoFrame(const QImage*, const QPointF&)
{
    emit redrawScene();
    // The pointer and position arguments are not used; the corner is read from the processor, and
    // two frames with the same corner give one signal.
    const QPointF corner = m_frameProcessor->videoViewTopLeftCorner();
    if (corner != m_lastTopLeftCorner) {
        m_lastTopLeftCorner = corner;
        emit mainCameraPosChange(corner);
    }
    if (!m_started)
        qCDebug(lcCamera) << "Main camera: capture not started, BUT new frame reseived!";
}

void CameraHolderMain::cameraStarted()
{
    // A repeated started signal while already started emits nothing again.
    if (m_started)
        return;
    CameraHolderBase::cameraStarted();
    if (m_worker)
        emit mainCameraResolution(m_worker->openedResolution());
    emit mainCameraStarted(cameraKey());
}

void CameraHolderMain::connectScene()
{
    // Base links first; the size links join m_sceneConnections, so disconnectScene() in the base
    // removes them too.
    CameraHolderBase::connectScene();
    if (m_worker)
        m_sceneConnections << connect(m_worker, &CameraWorkerBace::changeVideoSize, m_scene,
            &CameraScene::changeVideoFrameSize);
    m_sceneConnections << connect(m_scene, &CameraScene::viewSizeChangeToCam, m_frameProcessor,
        &VideoFrameProcessing::viewOutSizeChange);
}

void CameraHolderMain::connentEngineIterface()
{
    if (m_worker)
        m_engineConnections << connect(m_engine, &EngineInterface::setSceneRotation, m_worker,
            &CameraWorkerBace::setRotation);
}

void CameraHolderMain::connectGuiInterface()
{
    // The base may add nothing when there is no worker, but these two signals are connected in any
    // case.
    CameraHolderBase::connectGuiInterface();
    m_guiConnections << connect(this, &CameraHolderMain::mainCameraStarted, m_gui, &GuiInterface::mainCameraStarted);
    m_guiConnections << connect(this, &CameraHolderMain::mainCameraResolution, m_gui, &GuiInterface::mainCameraResolution);
}
