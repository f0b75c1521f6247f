/*
 * Runs one camera's engine-side life: the constructor routes the frame processor's pictures into
 * this thread and the worker's start and stop signals into m_started, initCamera opens the
 * devices, startCapture folds start and stop requests into one delayed worker call, and draw
 * paints the last announced picture while capture runs. Scene, engine interface, view, GUI
 * interface and transform manager are each swapped through a detach and attach pair that fills or
 * empties that object's own connection list, so changing one never touches another's links. The
 * destructor drops all links and stops and releases the worker before deleting it and then the
 * processor.
 */
#include "camera/cameraholderbase.h"

#include "camera/cameralog.h"
#include "camera/cameramanager.h"
#include "camera/camerascene.h"
#include "camera/retimeddebounce.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "capture/cameraworkerbace.h"
#include "capture/objectfactory.h"
#include "core/guiinterface.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPointer>

CameraHolderBase::CameraHolderBase(nsVideoLM::CameraType type, QObject* parent)
    : QObject(parent)
    , m_cameraType(type)
    , m_frameProcessor(new VideoFrameProcessing())
    , m_worker(ObjectFactory::getCameraWorker())
{
    // Queued connections can only carry registered argument types, and the lambda below receives
    // this pointer through a queued connection.
    qRegisterMetaType<const QImage*>("const QImage*");
    // Device statuses reach the buses through queued connections.
    qRegisterMetaType<nsVideoLM::DeviceKind>();
    qRegisterMetaType<nsVideoLM::DeviceStatus>();
    // The processor announces pictures from the capture thread too; take them in this thread.
    m_ownConnections << connect(m_frameProcessor, &VideoFrameProcessing::newFrame, this,
        [this](const QImage* img, QPointF pos) {
            // Stored before newVideoFrame() runs, so subclass code calling resultPicture() there
            // already sees the new picture; draw() dereferences this pointer later.
            m_resultPicture = img;
            newVideoFrame(img, pos);
        },
        Qt::QueuedConnection);
    if (m_worker) {
        // The destructor clears this link again before deleting the worker and the processor.
        m_worker->setVideoProcessor(m_frameProcessor);
        m_ownConnections << connect(m_worker, &CameraWorkerBace::cameraStarted, this, &CameraHolderBase::cameraStarted);
        m_ownConnections << connect(m_worker, &CameraWorkerBace::cameraStopped, this, &CameraHolderBase::cameraStopped);
    }
}

CameraHolderBase::~CameraHolderBase()
{
    // Own links go first because the lambda calls the pure virtual newVideoFrame(), which must not
    // be reached once the derived part of the object is destroyed.
    disconnectAll(m_ownConnections);
    // Setting each attached object to null runs its disconnect hook; the transform manager only
    // loses its connections here and is released below.
    detachAll();
    if (m_worker) {
        // Stop before release, the same order initCamera and releaseCamera use.
        m_worker->stopCapture();
        m_worker->releaseActiveCamera();
        // No picture arrives once the worker has released its devices.
        m_worker->setVideoProcessor(nullptr);
        delete m_worker;
        m_worker = nullptr;
    }
    m_transformManager.reset();
    // The processor goes last, after the worker that was given it is deleted.
    delete m_frameProcessor;
    m_frameProcessor = nullptr;
}

void CameraHolderBase::detachAll()
{
    setScene(nullptr);
    setEngineInterface(nullptr);
    setViweOut(nullptr);
    setGuiInterface(nullptr);
    if (m_transformManager)
        disconectTransformManager();
}

// Clearing the list lets the next attach start empty instead of piling up dead connections.
void CameraHolderBase::disconnectAll(Connections& connections)
{
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
}

// Only these four fields decide whether initCamera reopens the devices.
bool CameraHolderBase::sameCamera(const nsVideoLM::CameraCfg& a, const nsVideoLM::CameraCfg& b)
{
    return a.devName == b.devName && a.devUniqueID == b.devUniqueID && a.codec == b.codec
           && a.resolution == b.resolution;
}

bool CameraHolderBase::sameMicrophone(const nsVideoLM::MicCfg& a, const nsVideoLM::MicCfg& b)
{
    return a.devName == b.devName && a.devUniqueID == b.devUniqueID && a.subType == b.subType
           && a.stereo == b.stereo && a.sampleRate == b.sampleRate && a.legacySampleRate == b.legacySampleRate;
}

void CameraHolderBase::initCamera(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic)
{
    // With an empty unique ID or no worker the call leaves the stored configuration unchanged.
    if (camera.devUniqueID.isEmpty() || !m_worker)
        return;
    if (sameCamera(m_cameraCfg, camera) && sameMicrophone(m_micCfg, mic))
        return;
    // The configuration is stored before the open is tried, so after a failed open a repeated call
    // with the same camera and microphone returns early above.
    m_cameraCfg = camera;
    m_micCfg = mic;
    m_worker->stopCapture();
    m_worker->releaseActiveCamera();
    // The worker is stopped now; a later start request must reach it.
    m_startRequested = false;
    // A failure is only logged; m_started is not touched here.
    if (!m_worker->initInputDevices(camera, mic))
        qCDebug(lcCamera) << "camera" << cameraKey() << "could not be opened";
}

void CameraHolderBase::releaseCamera()
{
    // A pending delayed start is cancelled first so it cannot restart the worker after the release
    // below.
    if (m_startDebounce)
        m_startDebounce->cancel();
    m_startRequested = false;
    if (m_worker) {
        m_worker->stopCapture();
        m_worker->releaseActiveCamera();
    }
    // Cleared directly, without waiting for the worker's cameraStopped signal.
    m_started = false;
    m_cameraCfg = nsVideoLM::CameraCfg();
    m_micCfg = nsVideoLM::MicCfg();
}

QImage CameraHolderBase::lastFrame() const
{
    // Gives a null image whenever capture is not marked started, whatever the processor still
    // holds.
    return m_started ? m_frameProcessor->lastFrame() : QImage();
}

void CameraHolderBase::draw(QPainter& painter, const QPoint& offset)
{
    if (!m_started)
        return;
    // The picture is placed at m_drawPosition shifted by offset; drawExtra() runs even before the
    // first picture has arrived.
    if (m_resultPicture)
        painter.drawImage(m_drawPosition + QPointF(offset), *m_resultPicture);
    drawExtra(painter);
}

void CameraHolderBase::startCapture(bool start, int waitTimeOut)
{
    if (m_cameraCfg.devUniqueID.isEmpty() || !m_worker) {
        qCDebug(lcCamera) << "camera cfg or cameraWorker is empty";
        return;
    }
    // Compared with the pending request, not with m_started, so a repeat of the requested state
    // neither calls the worker nor re-arms the delay. Example: true, false, true within 400 ms end
    // in one startCapture() call on the worker.
    if (start == m_startRequested)
        return;
    qCDebug(lcCamera) << "start capture " << (start ? "true" : "false") << cameraKey();
    m_startRequested = start;
    // A negative waitTimeOut, such as -1, becomes the 400 ms default.
    startRetimedDebounce(m_startDebounce, waitTimeOut < 0 ? DefaultStartDelayMs : waitTimeOut, this,
        &CameraHolderBase::startCaptureDebounce);
}

void CameraHolderBase::startCaptureDebounce()
{
    if (!m_worker)
        return;
    // The flag is read when the delay ends, so only the last requested state reaches the worker.
    if (m_startRequested)
        m_worker->startCapture();
    else
        m_worker->stopCapture();
}

// The base ignores these four requests; CameraHolderMain overrides them.
void CameraHolderBase::freezeCamera(bool) {}

void CameraHolderBase::splitScreen(bool) {}

void CameraHolderBase::startRecord(const record::RecordOptions&) {}

void CameraHolderBase::stopRecord() {}

template <typename Attached>
void CameraHolderBase::replaceAttached(Attached*& attached, Attached* next, void (CameraHolderBase::*detach)(),
    void (CameraHolderBase::*attach)())
{
    // Setting the same object again returns here, so its connections are not added twice.
    if (attached == next)
        return;
    // Detach runs while the member still holds the old object and attach after it holds the new
    // one, since both hooks read the member; a null next only detaches.
    if (attached)
        (this->*detach)();
    attached = next;
    if (attached)
        (this->*attach)();
}

void CameraHolderBase::setScene(CameraScene* scene)
{
    replaceAttached(m_scene, scene, &CameraHolderBase::disconnectScene, &CameraHolderBase::connectScene);
}

void CameraHolderBase::setEngineInterface(EngineInterface* engine)
{
    replaceAttached(m_engine, engine, &CameraHolderBase::disconnentEngineIterface, &CameraHolderBase::connentEngineIterface);
}

void CameraHolderBase::setViweOut(CameraView* view)
{
    replaceAttached(m_view, view, &CameraHolderBase::disconnectView, &CameraHolderBase::connectView);
}

void CameraHolderBase::setGuiInterface(GuiInterface* gui)
{
    replaceAttached(m_gui, gui, &CameraHolderBase::disconnectGuiInterface, &CameraHolderBase::connectGuiInterface);
}

void CameraHolderBase::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    // The processor is given the manager on every call, even when the early return below follows.
    m_frameProcessor->setTransformManager(manager);
    if (m_transformManager == manager)
        return;
    if (m_transformManager)
        disconectTransformManager();
    m_transformManager = manager;
    if (m_transformManager)
        conectTransformManager();
}

// Called by cameraStarted(); the base does nothing with it.
void CameraHolderBase::requestUpdate() {}

void CameraHolderBase::cameraStarted()
{
    m_started = true;
    requestUpdate();
}

void CameraHolderBase::cameraStopped()
{
    m_started = false;
}

void CameraHolderBase::connectScene()
{
    // The worker's owner follows the scene and is set back to null in disconnectScene().
    m_sceneConnections << connect(this, &CameraHolderBase::redrawScene, m_scene, &CameraScene::redraw);
    if (m_worker)
        m_worker->setOwner(m_scene);
}

void CameraHolderBase::disconnectScene()
{
    disconnectAll(m_sceneConnections);
    if (m_worker)
        m_worker->setOwner(nullptr);
}

void CameraHolderBase::connentEngineIterface() {}

void CameraHolderBase::disconnentEngineIterface()
{
    disconnectAll(m_engineConnections);
}

void CameraHolderBase::connectView() {}

void CameraHolderBase::disconnectView()
{
    disconnectAll(m_viewConnections);
}

void CameraHolderBase::connectGuiInterface()
{
    if (!m_worker || !m_gui)
        return;
    // Queued, as the manager's: a status raised while the devices are being set up must not
    // run a receiver that could release this holder in the middle of that set-up.
    m_guiConnections << connect(m_worker, &CameraWorkerBace::videoDeviceStatus, m_gui,
        &GuiInterface::videoDeviceStatus, Qt::QueuedConnection);
    // The manager receives the same status only if setCameraManager() ran before the GUI interface
    // was set; with the manager as context object, Qt drops this link when the manager is
    // destroyed.
    if (m_cameraManager) {
        CameraManager* manager = m_cameraManager;
        QPointer<CameraHolderBase> holder(this);
        // A status still queued when this holder is gone is stale and dropped.
        m_guiConnections << connect(m_worker, &CameraWorkerBace::videoDeviceStatus, manager,
            [manager, holder](QString id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code, QString message) {
                if (holder)
                    manager->videoDeviceStatus(id, kind, code, message);
            },
            Qt::QueuedConnection);
    }
}

void CameraHolderBase::disconnectGuiInterface()
{
    disconnectAll(m_guiConnections);
}

void CameraHolderBase::conectTransformManager()
{
    // Buffer size changes reach the pure virtual bufferSizeChanged().
    m_transformConnections << connect(m_transformManager.data(), &TransformManager::bufferSizeChange, this,
        &CameraHolderBase::bufferSizeChanged);
}

void CameraHolderBase::disconectTransformManager()
{
    disconnectAll(m_transformConnections);
}

// Painted after the camera picture in draw(); the base adds nothing.
void CameraHolderBase::drawExtra(QPainter&) {}
