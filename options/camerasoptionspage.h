#pragma once

#include "core/miccfg.h"
#include "core/stuvccameraprop.h"
#include "options/optionsservices.h"
#include "view/widgethelper.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QVector>
#include <QWidget>

#include <memory>

class QComboBox;

// The Device tab of the options: main and inset camera with size and pixel format, the inset
// switch and its settings dialog, the microphone, text in a mirrored scene and keep-zoom.
// The device lists come from the engine over the bus, answered before each request returns.
// Writes the settings only in save(), except the inset geometry, which is stored when the
// inset dialog is accepted. Main thread only.
class CamerasOptionsPage : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit CamerasOptionsPage(const OptionsServices& services, QWidget* parent = nullptr);
    ~CamerasOptionsPage() override;

    // Tried in order when the stored size is not offered; else the nearest to the first.
    const QList<QSize>& preferredResolutions() const { return m_preferredResolutions; }

    static QSize findBestSupportedResolution(const QList<QSize>& supported, const QList<QSize>& preferred);
    static QSize findBestSupportedResolution(const QList<QSize>& supported, QSize preferred);

public slots:
    void load();
    void save();
    void refreshCamerasList();
    void refreshAudioList();
    void refreshDevices();
    void refreshDeviceResolutions();
    void refreshDeviceCompressions();
    void refreshPiPDevices();
    void refreshPiPDeviceResolutions();
    void refreshPiPDeviceCompressions();
    void refreshAudios();
    void on_videoDevicesListed(const QVector<nsVideoLM::stUVCCameraProp>& camerasList, bool cameraNeeded);
    void on_audioDevicesListed(const QVector<nsVideoLM::MicCfg>& audios);
    void on_mainVideoDeviceCombo_currentIndexChanged(int index);
    void on_mainVideoDeviceResolutionCombo_currentIndexChanged(int index);
    void on_pipSettingsButton_clicked();
    void on_pipVideoDeviceCombo_currentIndexChanged(int index);
    void on_pipVideoDeviceResolutionCombo_currentIndexChanged(int index);
    void on_pipModeCheckBox_toggled(bool value);
    void on_videoDeviceStatus();
    void on_recordingStoped();
    void on_mainAudioDeviceCombo_currentIndexChanged(int index);

signals:
    // The microphone the record page offers audio formats for ("None" or empty: none).
    void templateMicChange(const QString& micId);

private:
    struct Form;
    using CameraTable = QMap<QString, nsVideoLM::stUVCCameraProp>;

    void postSetupUi();
    void refreshPipState();
    void enableComponentWhenRecord(bool enable);
    void refreshMirrorAndRotateMainCam();
    void refreshMirrorAndRotatePiPCam();
    bool isRecording() const;
    void fillResolutions(QComboBox* cameraCombo, QComboBox* sizeCombo, const CameraTable& table,
                         const QString& storedKey);
    void fillCompressions(QComboBox* cameraCombo, QComboBox* sizeCombo, QComboBox* formatCombo,
                          const CameraTable& table, const QString& storedKey);
    QVariant stored(const QString& group, const QString& key) const;

    OptionsServices m_services;
    std::unique_ptr<Form> ui;
    CameraTable cameraTable;
    CameraTable pipCameraTable;
    QMap<QString, nsVideoLM::MicCfg> micTable;
    QList<QSize> m_preferredResolutions;
    QMetaObject::Connection m_recordingStopedConnection;
};
