#pragma once

#include "camera/cameraholderbase.h"
#include "core/cameraviewstate.h"

#include <QSize>

class audioDataContainer;

// The holder of the main camera: picture effects, freeze and split screen, the microphone,
// the view state carried over to a replacement camera, and the notice that capture started.
class CameraHolderMain : public CameraHolderBase
{
    Q_OBJECT

public:
    explicit CameraHolderMain(QObject* parent = nullptr);
    ~CameraHolderMain() override;

    void setNegativeCamera(bool on);
    void setBlackAndWhiteCamera(bool on);
    VideoFrameProcessing* videoProcessingMainCamera() const { return m_frameProcessor; }
    void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container);
    nsVideoLM::CameraViewState cameraViewState() const;
    void setCameraViewState(const nsVideoLM::CameraViewState& state);

public slots:
    void freezeCamera(bool on) override;
    void splitScreen(bool on) override;
    void startRecord(const record::RecordOptions& options) override;
    void stopRecord() override;
    void bufferSizeChanged(const QSize& size) override;
    void newVideoFrame(const QImage* img, const QPointF& pos) override;
    void cameraStarted() override;

signals:
    void mainCameraPosChange(QPointF pos);
    // The size the started main camera delivers, as it was opened.
    void mainCameraResolution(const QSize& size);

protected:
    void connectScene() override;
    void connentEngineIterface() override;
    void connectGuiInterface() override;

private:
    QPointF m_lastTopLeftCorner;
    QSize m_lastBufferSize{-1, -1};
};
