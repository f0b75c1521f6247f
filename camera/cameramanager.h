#pragma once

#include "core/cameracfg.h"
#include "core/cameratype.h"
#include "core/cameraviewstate.h"
#include "core/devicestatus.h"
#include "core/miccfg.h"
#include "core/pipgeometry.h"
#include "core/recordoptions.h"

#include <QImage>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QSharedPointer>

#include <memory>

class CameraHolderBase;
class CameraHolderMain;
class CameraHolderPip;
class CameraScene;
class EngineInterface;
class GuiInterface;
class QPainter;
class QPoint;
class TransformManager;
class VideoFrameProcessing;
class CameraView;
class audioDataContainer;

// Owns the camera holders: at most one main camera and one picture-in-picture holder per
// camera key. Decides whether a camera request opens, replaces or is refused; starts and
// stops capture by camera key; forwards the picture commands of the bus to the holders;
// paints the camera pictures into the scene's frame. Main thread only.
class CameraManager : public QObject
{
    Q_OBJECT

public:
    explicit CameraManager(QObject* parent = nullptr);
    ~CameraManager() override;

    void setScene(CameraScene* scene);
    void setEngineIterface(EngineInterface* engine);
    void setViewOut(CameraView* view);
    void setGuiInterface(GuiInterface* gui);
    void setTransformManager(const QSharedPointer<TransformManager>& manager);
    // Kept for main holders created later.
    void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container);

    void drawMainCamera(QPainter& painter, const QPoint& offset);
    void drawPip(QPainter& painter);
    // True when the inset lies under the annotations (and when there is none).
    bool drawAnnotationsOverPip() const;

    QImage lastMainCameraFrame() const;
    // An empty camera identifier asks whether any main camera is there.
    bool isMainCameraPresent(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic) const;
    QSize mianCameraResolution() const;
    nsVideoLM::CameraViewState stateMainCamera() const;
    void setStateMainCamera(const nsVideoLM::CameraViewState& state);
    VideoFrameProcessing* videoProcessingMainCamera() const;
    CameraHolderBase* findPipCamera(QString key) const;
    CameraHolderMain* mainCamera() const { return m_mainHolder.get(); }

    // Whether a device status ends the camera it names. Microphone failures and the
    // sample-rate warning do not: the camera goes on without sound.
    static bool statusEndsCamera(nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code);
    // The request with its size replaced by one the camera offers (CameraSizes).
    static nsVideoLM::CameraCfg withUsableResolution(const nsVideoLM::CameraCfg& camera);

public slots:
    bool addCamera(nsVideoLM::CameraType type, nsVideoLM::CameraCfg cameraCfg,
        nsVideoLM::MicCfg mic = nsVideoLM::MicCfg());
    // A negative waitTimeOut means the holder's default delay.
    void startCapture(QString cameraId, bool on, int waitTimeOut = -1);
    void releaseCameraPip(QString cameraId);
    void releaseMainCamera();
    void videoDeviceStatus(QString id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code,
        QString message = QString());
    void startRecord(record::RecordOptions opt);
    void stopRecord();
    void setNegativeCamera(QString cameraId, bool on);
    void setBlackAndWhiteCamera(QString cameraId, bool on);
    void setFreezeCamera(QString cameraId, bool on);
    void splitScreen(QString cameraId, bool on);
    void beginPipTransform(QString cameraID);
    void endPipTransform(QString cameraID);
    void setCameraGeometry(QString cameraId, nsVideoLM::PipGeometry geometry);
    nsVideoLM::PipGeometry cameraGeometry(QString cameraId) const;

signals:
    void pipConfiguration(bool on);
    void mainCameraPosChange(QPointF pos);
    // The main camera reported a status that ends it.
    void clearCameraConnections();
    void mainCameraStarted(QString cameraId);
    void mainCameraStopped(QString cameraId);
    void newAudioFrame();

private:
    bool addMainCamera(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic);
    bool addPipCamera(const nsVideoLM::CameraCfg& camera);
    void releaseMainCamera(const QString& key);
    void wireHolder(CameraHolderBase* holder);
    CameraHolderPip* pipHolder(const QString& key) const;

    CameraScene* m_scene = nullptr;
    EngineInterface* m_engine = nullptr;
    CameraView* m_view = nullptr;
    GuiInterface* m_gui = nullptr;
    std::unique_ptr<CameraHolderMain> m_mainHolder;
    QList<QMetaObject::Connection> m_mainHolderConnections;
    QSharedPointer<TransformManager> m_transformManager;
    QMetaObject::Connection m_transformManagerConnection;
    QSharedPointer<audioDataContainer> m_audioDataContainer;
    nsVideoLM::MicCfg m_mic;  // of the last accepted main camera request
    nsVideoLM::CameraCfg m_camera;
    QMap<QString, QSharedPointer<CameraHolderPip>> m_pipHolders;
    QMetaObject::Connection m_sceneConnection;
    QList<QMetaObject::Connection> m_engineConnections;
};
