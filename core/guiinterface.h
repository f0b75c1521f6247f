#pragma once

#include "core/annotationtextproperties.h"
#include "core/cursortypes.h"
#include "core/devicestatus.h"
#include "core/infomedia.h"
#include "core/miccfg.h"
#include "core/pipgeometry.h"
#include "core/recordstatus.h"
#include "core/stuvccameraprop.h"
#include "core/transformparameter.h"

#include <QImage>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTime>
#include <QUuid>
#include <QVector>

// The notifications and replies from the engine to the widgets. The engine emits on the
// GuiClient; the widgets listen on the GuiServer; GuiTransport forwards between them, all in
// the main thread with direct connections.
class GuiInterface : public QObject {
    Q_OBJECT

public:
    explicit GuiInterface(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

signals:
    void hideObjectToolBar(int toolBarId = 0);
    void showObjectToolBar(const QRectF& itemBoundingRect, const AnnotationTextProperties& prop, int typeOpt = 0,
        int toolBarId = 0);
    void hideEditText(int id, bool commitText);
    void showEditText(int id, const QRectF& position, double scale, const AnnotationTextProperties& props,
        const QString& text);
    void takeSnapshot(const QList<QUuid>& tags, const QImage& img);
    void enumVideoDevices(const QVector<nsVideoLM::stUVCCameraProp>& camerasList, bool cameraNeeded = false);
    void enumAudioDevices(const QVector<nsVideoLM::MicCfg>& audioList);
    // id: the camera's key, also for its microphone; kind: which of the two the status is about
    void videoDeviceStatus(const QString& id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code,
        const QString& message = QString());
    void beginInteraction();
    void confirmAndDeleteSelectedObject();
    void sceneObjectsCount(int count);
    // The sender owns data and deletes it after the emit returns; a receiver that keeps the
    // payload (the clipboard) keeps a copy, so there is exactly one owner whoever listens.
    void pushMimeDataToClipboard(QMimeData* data);
    // Pasted or dropped pictures that were not inserted, one sentence each saying which and why.
    void picturesRefused(const QStringList& reasons);
    void activateSelectTool();
    void getTimeStampProperties();
    void getLaserProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void getSpotLightProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void getMagnifyProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void hideLaserProperties();
    void hideSpotLightProperties();
    void hideMagnifyProperties();
    void savePipGeometry(const QString& camera, const nsVideoLM::PipGeometry& geometry);
    void showPipTransformCursor(const CursorTypes& cursor, const TransformParameter& region);
    void setCustomCursor(const CursorTypes& type, int id = 0);
    void setAnnotItemCursor(const CursorTypes& type, const TransformParameter& param, int id = 0);
    void saveCursor();  // not forwarded: sender and receiver both use the client
    void refreshSaveCursor();  // not forwarded, as saveCursor
    void rejectSnapShot(const QUuid& tag);
    void requestSnapShotDialog(const QUuid& tag, bool snapSetMode = false);
    void mainCameraStarted(const QString& cameraId);
    // The size the started main camera was opened at, which may differ from the stored one.
    void mainCameraResolution(const QSize& size);
    void recordStatusChange(const record::RecordStatus& status);
    // The recording stopped because its file could not be written (errno `error`); the stop
    // status follows.
    void recordWriteFailed(int error);
    void recordingTimeChange(const QTime& time);
    void enumVideoCodecs(const QList<record::InfoMedia>& list);
    void enumAudioCodecs(const QList<record::InfoMedia>& list);
};
