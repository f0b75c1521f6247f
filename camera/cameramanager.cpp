/*
 * Keeps one main camera holder, owned uniquely, and a map of picture-in-picture holders keyed by
 * camera key. The scene, engine, view and GUI setters store their target and pass it to the
 * existing holders, and wireHolder gives the same targets to each new holder. addCamera swaps in a
 * usable resolution, then refuses a duplicate request or releases a conflicting holder before it
 * creates, wires and opens a new one. Engine commands arrive as signals; the main-camera effects
 * ignore the camera id. Device statuses that end the main camera are passed on as
 * clearCameraConnections.
 */
#include "camera/cameramanager.h"

#include "camera/cameraholdermain.h"
#include "camera/cameraholderpip.h"
#include "camera/cameralog.h"
#include "camera/camerascene.h"
#include "camera/transformmanager.h"
#include "capture/camerasizes.h"
#include "core/engineinterface.h"

#include <QDebug>
#include <QPainter>

CameraManager::CameraManager(QObject* parent)
    : QObject(parent)
{
}

CameraManager::~CameraManager()
{
    // Pip holders go first and the main holder last; the shared pointers only drop this manager's
    // references.
    m_pipHolders.clear();
    m_audioDataContainer.reset();
    m_transformManager.reset();
    m_mainHolder.reset();
}

void CameraManager::setScene(CameraScene* scene)
{
    if (m_scene == scene)
        return;
    // The old scene stops receiving pipConfiguration.
    QObject::disconnect(m_sceneConnection);
    m_scene = scene;
    if (m_scene)
        m_sceneConnection = connect(this, &CameraManager::pipConfiguration, m_scene, &CameraScene::drawAnnotationsAllow);
    if (m_mainHolder)
        m_mainHolder->setScene(scene);
    for (const QSharedPointer<CameraHolderPip>& holder : qAsConst(m_pipHolders))
        holder->setScene(scene);
}

void CameraManager::setEngineIterface(EngineInterface* engine)
{
    // Connections are replaced only when the engine changes, but the holders are given the engine
    // on every call.
    if (m_engine != engine) {
        for (const QMetaObject::Connection& connection : qAsConst(m_engineConnections))
            QObject::disconnect(connection);
        m_engineConnections.clear();
        m_engine = engine;
        if (m_engine) {
            m_engineConnections << connect(m_engine, &EngineInterface::setNegativeCamera, this, &CameraManager::setNegativeCamera)
                                << connect(m_engine, &EngineInterface::setBlackAndWhiteCamera, this,
                                       &CameraManager::setBlackAndWhiteCamera)
                                << connect(m_engine, &EngineInterface::setFreezeCamera, this, &CameraManager::setFreezeCamera)
                                << connect(m_engine, &EngineInterface::beginPipTransform, this, &CameraManager::beginPipTransform)
                                << connect(m_engine, &EngineInterface::endPipTransform, this, &CameraManager::endPipTransform)
                                << connect(m_engine, &EngineInterface::setPipGeometry, this, &CameraManager::setCameraGeometry)
                                << connect(m_engine, &EngineInterface::releasePipCamera, this, &CameraManager::releaseCameraPip)
                                << connect(m_engine, &EngineInterface::splitScreen, this, &CameraManager::splitScreen);
        }
    }
    if (m_mainHolder)
        m_mainHolder->setEngineInterface(engine);
    for (const QSharedPointer<CameraHolderPip>& holder : qAsConst(m_pipHolders))
        holder->setEngineInterface(engine);
}

void CameraManager::setViewOut(CameraView* view)
{
    // An unchanged view returns early, so the holders are not updated again.
    if (m_view == view)
        return;
    m_view = view;
    if (m_mainHolder)
        m_mainHolder->setViweOut(view);
    for (const QSharedPointer<CameraHolderPip>& holder : qAsConst(m_pipHolders))
        holder->setViweOut(view);
}

void CameraManager::setGuiInterface(GuiInterface* gui)
{
    // There is no equality check: the holders are given the GUI again on every call.
    m_gui = gui;
    if (m_mainHolder)
        m_mainHolder->setGuiInterface(gui);
    for (const QSharedPointer<CameraHolderPip>& holder : qAsConst(m_pipHolders))
        holder->setGuiInterface(gui);
}

void CameraManager::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    if (m_transformManager == manager)
        return;
    QObject::disconnect(m_transformManagerConnection);
    m_transformManager = manager;
    if (m_mainHolder) {
        // The main camera's resolution is set on the manager before the holder receives it.
        if (manager)
            manager->setCameraResolution(m_mainHolder->cameraCfg().resolution);
        m_mainHolder->setTransformManager(manager);
    }
    // The manager's top-left corner changes are passed on as mainCameraPosChange.
    if (manager)
        m_transformManagerConnection = connect(manager.data(), &TransformManager::videoViewTopLeftCornerChange, this,
            &CameraManager::mainCameraPosChange);
}

void CameraManager::setAudioDataContainer(const QSharedPointer<audioDataContainer>& container)
{
    m_audioDataContainer = container;
}

void CameraManager::drawMainCamera(QPainter& painter, const QPoint& offset)
{
    if (m_mainHolder)
        m_mainHolder->draw(painter, offset);
}

void CameraManager::drawPip(QPainter& painter)
{
    for (const QSharedPointer<CameraHolderPip>& holder : qAsConst(m_pipHolders))
        holder->draw(painter, QPoint(0, 0));
}

bool CameraManager::drawAnnotationsOverPip() const
{
    if (m_pipHolders.isEmpty())
        return true;
    // Only the first holder, the one with the smallest key in the map, is asked; if it has no
    // transform manager the answer is false.
    const QSharedPointer<TransformManager>& manager = m_pipHolders.first()->transformManager();
    return manager && manager->pipGeometry().showOnTop;
}

QImage CameraManager::lastMainCameraFrame() const
{
    return m_mainHolder ? m_mainHolder->lastFrame() : QImage();
}

bool CameraManager::isMainCameraPresent(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic) const
{
    if (!m_mainHolder)
        return false;
    // An empty identifier matches any main camera, and the microphone is not checked.
    if (camera.devUniqueID.isEmpty())
        return true;
    // The request is adjusted first because the holder keeps the adjusted size; the microphone is
    // compared with the last accepted one.
    return CameraHolderBase::sameCamera(m_mainHolder->cameraCfg(), withUsableResolution(camera))
           && CameraHolderBase::sameMicrophone(m_mic, mic);
}

nsVideoLM::CameraCfg CameraManager::withUsableResolution(const nsVideoLM::CameraCfg& camera)
{
    nsVideoLM::CameraCfg usable = camera;
    // Without an identifier, the size is left as requested.
    if (!camera.devUniqueID.isEmpty())
        usable.resolution = CameraSizes::usableSize(camera.devUniqueID, camera.resolution);
    return usable;
}

QSize CameraManager::mianCameraResolution() const
{
    // (-1, -1) when there is no main camera.
    return m_mainHolder ? m_mainHolder->cameraCfg().resolution : QSize(-1, -1);
}

nsVideoLM::CameraViewState CameraManager::stateMainCamera() const
{
    return m_mainHolder ? m_mainHolder->cameraViewState() : nsVideoLM::CameraViewState();
}

void CameraManager::setStateMainCamera(const nsVideoLM::CameraViewState& state)
{
    if (m_mainHolder)
        m_mainHolder->setCameraViewState(state);
}

VideoFrameProcessing* CameraManager::videoProcessingMainCamera() const
{
    return m_mainHolder ? m_mainHolder->videoProcessingMainCamera() : nullptr;
}

CameraHolderBase* CameraManager::findPipCamera(QString key) const
{
    return pipHolder(key);
}

CameraHolderPip* CameraManager::pipHolder(const QString& key) const
{
    for (const QSharedPointer<CameraHolderPip>& holder : qAsConst(m_pipHolders)) {
        // Scans the holders and compares each one's own key.
        if (holder->cameraKey() == key)
            return holder.data();
    }
    return nullptr;
}

bool CameraManager::addCamera(nsVideoLM::CameraType type, nsVideoLM::CameraCfg cameraCfg, nsVideoLM::MicCfg mic)
{
    // Settled before anything is sized after it: the frame, the scene and the record size.
    switch (type) {
    case nsVideoLM::CameraType::Main:
        return addMainCamera(withUsableResolution(cameraCfg), mic);
    case nsVideoLM::CameraType::Pip:
        return addPipCamera(withUsableResolution(cameraCfg));
    // Any other camera type is refused.
    default:
        return false;
    }
}

bool CameraManager::addMainCamera(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic)
{
    const QString key = nsVideoLM::cameraCfgKey(camera);
    // A pip showing this same camera is released first, so the device is not held by two holders.
    if (pipHolder(key)) {
        qCDebug(lcCamera) << "pip present -> release it.";
        releaseCameraPip(key);
    }
    if (m_mainHolder) {
        const bool sameCamera = CameraHolderBase::sameCamera(m_mainHolder->cameraCfg(), camera);
        const bool sameMic = CameraHolderBase::sameMicrophone(m_mic, mic);
        // An identical camera and microphone request is refused, and the running holder stays.
        if (sameCamera && sameMic) {
            qCDebug(lcCamera) << "camera and mic is the sames. Ignore";
            return false;
        }
    }
    // The request is recorded before the old holder is released.
    m_mic = mic;
    m_camera = camera;

    // The old holder goes first, so that its devices are free when the new one opens them.
    if (m_mainHolder)
        releaseMainCamera(m_mainHolder->cameraKey());
    // The holder has no Qt parent; the unique pointer alone owns it.
    m_mainHolder = std::make_unique<CameraHolderMain>();
    CameraHolderMain* holder = m_mainHolder.get();
    holder->setAudioDataContainer(m_audioDataContainer);
    // These connections are tracked so that releaseMainCamera can cut them before deleting the
    // holder.
    m_mainHolderConnections
        << connect(holder, &CameraHolderMain::mainCameraPosChange, this, &CameraManager::mainCameraPosChange)
        << connect(holder, &CameraHolderMain::newAudioFrame, this, &CameraManager::newAudioFrame)
        << connect(holder, &CameraHolderMain::mainCameraStarted, this, &CameraManager::mainCameraStarted)
        << connect(holder, &CameraHolderMain::mainCameraStopped, this, &CameraManager::mainCameraStopped);
    wireHolder(holder);
    // The layout is sized to the new camera before it opens.
    if (m_transformManager) {
        holder->setTransformManager(m_transformManager);
        m_transformManager->setCameraResolution(camera.resolution);
    }
    // The camera is opened last, once every connection and target is in place.
    holder->initCamera(camera, mic);
    return true;
}

bool CameraManager::addPipCamera(const nsVideoLM::CameraCfg& camera)
{
    const QString key = nsVideoLM::cameraCfgKey(camera);
    // A camera that is already the main camera cannot also be an inset.
    if (m_mainHolder && m_mainHolder->cameraKey() == key)
        return false;
    if (CameraHolderPip* existing = pipHolder(key)) {
        // The same key with the same camera is refused; a differing camera under that key replaces
        // the old holder.
        if (CameraHolderBase::sameCamera(existing->cameraCfg(), camera))
            return false;
        releaseCameraPip(key);
    }
    QSharedPointer<CameraHolderPip> holder(new CameraHolderPip());
    m_pipHolders.insert(key, holder);
    wireHolder(holder.data());
    if (m_transformManager) {
        holder->setTransformManager(m_transformManager);
        // The inset size is set from the camera, and the holder is placed at once, before any
        // frame arrives.
        m_transformManager->setPipResolution(camera.resolution);
        holder->bufferSizeChanged(m_transformManager->pipSize());
    }
    holder->initCamera(camera, nsVideoLM::MicCfg());
    return true;
}

void CameraManager::wireHolder(CameraHolderBase* holder)
{
    holder->setCameraManager(this);
    holder->setScene(m_scene);
    holder->setEngineInterface(m_engine);
    holder->setViweOut(m_view);
    holder->setGuiInterface(m_gui);
}

void CameraManager::startCapture(QString cameraId, bool on, int waitTimeOut)
{
    // The main holder is checked first; an id that matches no holder is ignored.
    if (m_mainHolder && m_mainHolder->cameraKey() == cameraId) {
        m_mainHolder->startCapture(on, waitTimeOut);
        return;
    }
    if (CameraHolderPip* holder = pipHolder(cameraId))
        holder->startCapture(on, waitTimeOut);
}

void CameraManager::releaseCameraPip(QString cameraId)
{
    qCDebug(lcCamera) << "release camera " << cameraId;
    CameraHolderPip* holder = pipHolder(cameraId);
    if (!holder)
        return;
    // The camera is released before the holder leaves the map.
    holder->releaseCamera();
    // Deleted here unless someone still holds a reference.
    m_pipHolders.remove(cameraId);
}

void CameraManager::releaseMainCamera()
{
    if (m_mainHolder)
        releaseMainCamera(m_mainHolder->cameraKey());
}

void CameraManager::releaseMainCamera(const QString& key)
{
    // A key that is not the current main camera's does nothing.
    if (!m_mainHolder || m_mainHolder->cameraKey() != key)
        return;
    // Disconnecting first keeps signals of the dying holder from reaching the manager.
    for (const QMetaObject::Connection& connection : qAsConst(m_mainHolderConnections))
        QObject::disconnect(connection);
    m_mainHolderConnections.clear();
    m_mainHolder.reset();
}

bool CameraManager::statusEndsCamera(nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code)
{
    using nsVideoLM::DeviceStatus;
    // Example: Camera with SampleRateWarning gives false; Camera with any status but Running or
    // that warning gives true; any other device kind gives false.
    return kind == nsVideoLM::DeviceKind::Camera && code != DeviceStatus::Running
           && code != DeviceStatus::SampleRateWarning;
}

void CameraManager::videoDeviceStatus(QString id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code,
    QString message)
{
    // Only statuses that name the current main camera count; pip ids and empty ids are ignored.
    if (code == nsVideoLM::DeviceStatus::Running || id.isEmpty() || !m_mainHolder || m_mainHolder->cameraKey() != id)
        return;
    if (!statusEndsCamera(kind, code)) {
        qCDebug(lcCamera) << "camera" << id << "goes on after status" << int(code) << message;
        return;
    }
    // The manager releases nothing itself; listeners of this signal decide.
    emit clearCameraConnections();
}

void CameraManager::startRecord(record::RecordOptions opt)
{
    if (m_mainHolder)
        m_mainHolder->startRecord(opt);
}

void CameraManager::stopRecord()
{
    if (m_mainHolder)
        m_mainHolder->stopRecord();
}

void CameraManager::setNegativeCamera(QString, bool on)
{
    if (m_mainHolder)
        m_mainHolder->setNegativeCamera(on);
}

void CameraManager::setBlackAndWhiteCamera(QString, bool on)
{
    if (m_mainHolder)
        m_mainHolder->setBlackAndWhiteCamera(on);
}

void CameraManager::setFreezeCamera(QString, bool on)
{
    if (m_mainHolder)
        m_mainHolder->freezeCamera(on);
}

void CameraManager::splitScreen(QString, bool on)
{
    if (m_mainHolder)
        m_mainHolder->splitScreen(on);
}

void CameraManager::beginPipTransform(QString cameraID)
{
    // The signal is sent even when no inset matches the id.
    emit pipConfiguration(true);
    if (CameraHolderPip* holder = pipHolder(cameraID))
        holder->setTransformMode(true);
}

void CameraManager::endPipTransform(QString cameraID)
{
    emit pipConfiguration(false);
    if (CameraHolderPip* holder = pipHolder(cameraID))
        holder->setTransformMode(false);
}

void CameraManager::setCameraGeometry(QString cameraId, nsVideoLM::PipGeometry geometry)
{
    // Unknown ids are ignored.
    if (CameraHolderPip* holder = pipHolder(cameraId))
        holder->setGeometry(geometry);
}

nsVideoLM::PipGeometry CameraManager::cameraGeometry(QString cameraId) const
{
    CameraHolderPip* holder = pipHolder(cameraId);
    if (holder && holder->transformManager())
        return holder->transformManager()->pipGeometry();
    // A default geometry is returned when there is no holder or no transform manager.
    return nsVideoLM::PipGeometry();
}
