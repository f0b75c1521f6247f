#pragma once

#include "core/cameracfg.h"
#include "core/cameratype.h"
#include "core/miccfg.h"
#include "core/recordoptions.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QSharedPointer>

class CameraManager;
class CameraWorkerBace;
class Debounce;
class CameraScene;
class EngineInterface;
class GuiInterface;
class QImage;
class QPainter;
class TransformManager;
class VideoFrameProcessing;
class CameraView;

// Everything one open camera needs on the engine side: the capture worker, its frame
// processor, a debounced start and stop, the chosen camera and microphone, and the wiring
// to the scene, the command and notification buses, the view and the transform manager.
// Main thread only; pictures reach newVideoFrame() through a queued connection.
class CameraHolderBase : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultStartDelayMs = 400;

    CameraHolderBase(nsVideoLM::CameraType type, QObject* parent = nullptr);
    ~CameraHolderBase() override;

    nsVideoLM::CameraType cameraType() const { return m_cameraType; }
    const nsVideoLM::CameraCfg& cameraCfg() const { return m_cameraCfg; }
    const nsVideoLM::MicCfg& micCfg() const { return m_micCfg; }
    QString cameraKey() const { return nsVideoLM::cameraCfgKey(m_cameraCfg); }
    bool isStarted() const { return m_started; }
    QPointF drawPosition() const { return m_drawPosition; }
    VideoFrameProcessing* frameProcessor() const { return m_frameProcessor; }
    const QSharedPointer<TransformManager>& transformManager() const { return m_transformManager; }

    // Status of this holder's devices reaches the manager (if set) when the GUI interface is set.
    void setCameraManager(CameraManager* manager) { m_cameraManager = manager; }

    // Opens the devices unless the same camera and microphone are open already.
    void initCamera(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic);
    // Stops capture, drops the devices and forgets the configuration.
    void releaseCamera();
    // A copy of the newest raw camera picture while capture runs, else a null image.
    QImage lastFrame() const;
    void draw(QPainter& painter, const QPoint& offset);

    static bool sameCamera(const nsVideoLM::CameraCfg& a, const nsVideoLM::CameraCfg& b);
    static bool sameMicrophone(const nsVideoLM::MicCfg& a, const nsVideoLM::MicCfg& b);

public slots:
    // A burst of requests ends in one worker call with the last requested state;
    // a negative waitTimeOut means DefaultStartDelayMs.
    virtual void startCapture(bool start, int waitTimeOut);
    virtual void freezeCamera(bool on);
    virtual void splitScreen(bool on);
    virtual void startRecord(const record::RecordOptions& options);
    virtual void stopRecord();
    virtual void setScene(CameraScene* scene);
    virtual void setEngineInterface(EngineInterface* engine);
    virtual void setViweOut(CameraView* view);
    virtual void setGuiInterface(GuiInterface* gui);
    virtual void setTransformManager(const QSharedPointer<TransformManager>& manager);
    virtual void requestUpdate();
    virtual void bufferSizeChanged(const QSize& size) = 0;
    virtual void newVideoFrame(const QImage* img, const QPointF& pos) = 0;
    virtual void cameraStarted();
    virtual void cameraStopped();

signals:
    void redrawScene();
    void mainCameraStarted(QString cameraId);
    void mainCameraStopped(QString cameraId);
    void newAudioFrame();

protected:
    using Connections = QList<QMetaObject::Connection>;

    // Each connect operation adds to its list; the matching disconnect removes the whole list.
    virtual void connectScene();
    virtual void disconnectScene();
    virtual void connentEngineIterface();
    virtual void disconnentEngineIterface();
    virtual void connectView();
    virtual void disconnectView();
    virtual void connectGuiInterface();
    virtual void disconnectGuiInterface();
    virtual void conectTransformManager();
    virtual void disconectTransformManager();
    virtual void drawExtra(QPainter& painter);

    static void disconnectAll(Connections& connections);

    // The processor's result picture, as announced with the last newVideoFrame().
    const QImage* resultPicture() const { return m_resultPicture; }

    nsVideoLM::CameraType m_cameraType;
    bool m_started = false;
    bool m_startRequested = false;
    nsVideoLM::CameraCfg m_cameraCfg;
    nsVideoLM::MicCfg m_micCfg;
    QPointF m_drawPosition;
    CameraScene* m_scene = nullptr;
    EngineInterface* m_engine = nullptr;
    CameraView* m_view = nullptr;
    GuiInterface* m_gui = nullptr;
    CameraManager* m_cameraManager = nullptr;
    VideoFrameProcessing* m_frameProcessor = nullptr;
    QSharedPointer<TransformManager> m_transformManager;
    CameraWorkerBace* m_worker = nullptr;

    Connections m_sceneConnections;
    Connections m_engineConnections;
    Connections m_viewConnections;
    Connections m_guiConnections;
    Connections m_transformConnections;
    // To the frame processor and the worker, for the holder's whole life.
    Connections m_ownConnections;

private slots:
    void startCaptureDebounce();

private:
    // Runs detach for the old object and attach for the new one, unless they are the same.
    template <typename Attached>
    void replaceAttached(Attached*& attached, Attached* next, void (CameraHolderBase::*detach)(),
        void (CameraHolderBase::*attach)());
    void detachAll();

    Debounce* m_startDebounce = nullptr;  // made when first needed
    const QImage* m_resultPicture = nullptr;
};
