/*
 * Declares the one signal set that both ends of the widget-to-engine bus inherit, so every command
 * exists under the same name on client and server and can be relayed by its metaobject. The
 * signals cover object editing, tool choice, snapshots and undo, cameras and devices, the view
 * transform and picture effects, presenter tools, masks and recording. A few of them hand data
 * back to the caller through non-const reference parameters rather than through a reply signal.
 */
#pragma once

#include "core/audiocodecparam.h"
#include "core/cameracfg.h"
#include "core/laserproperties.h"
#include "core/magnifyproperties.h"
#include "core/miccfg.h"
#include "core/objectposition.h"
#include "core/orthogonalrotation.h"
#include "core/pipgeometry.h"
#include "core/recordoptions.h"
#include "core/snapshotproperties.h"
#include "core/spotlightproperties.h"
#include "core/textmirrorwritemode.h"
#include "core/timestampproperties.h"
#include "core/videorotationmode.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <chrono>

// The commands from the widgets to the engine. Widgets emit on the EngineClient; the engine
// listens on the EngineServer; EngineTransport forwards between them. Every bus object lives
// in the main thread and every connection is direct, so an emit returns after the engine has
// handled the command, and a non-const reference parameter is filled in by then.
// screenId: the view meant (always 0); toolBarId: the object toolbar that sends (0 unless the
// object options flyout sends).
class EngineInterface : public QObject {
    Q_OBJECT

public:
    // Holds no state; the client and the server differ only in their type, which is how the two
    // ends of the bus are told apart.
    explicit EngineInterface(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

signals:
    // selected-item editing
    void fontChange(const QFont& newColor, int toolBarId = 0);
    void colorChange(const QColor& newColor, int toolBarId = 0);
    void penWidthChange(double newWidth, int toolBarId = 0);
    void opacityChanged(double newOpacity, int toolBarId = 0);
    void deleteObject(int toolBarId = 0);
    void commitObjectState(int toolBar = 0);
    void copyObjectToClipboard();
    void deselectObject(int toolBarId = 0);

    // tool choice
    void noneSelected(int screenId = 0);
    void lineSelected(int screenId = 0);
    void arrowSelected(int screenId = 0);
    void rectSelected(int screenId = 0);
    void rectFilledSelected(int screenId = 0);
    void trangleSelected(int screenId = 0);
    void trangleFilledSelected(int screenId = 0);
    void ellipseSelected(int screenId = 0);
    void ellipseFilledSelected(int screenId = 0);
    void selectionTools(int screenId = 0);
    void pasteSelected(int screenId = 0);
    void penSelected(int screenId = 0);
    void highlighterSelected(int screenId = 0);
    void textSelected(int screenId = 0);
    void imageSelected(const QString& path, int screenId = 0);
    // Unlike the tool signals, this one takes no screenId; the new object comes as QMimeData, with
    // its position and a rectangle.
    void addObject(const QMimeData& mimeData, const ObjectPosition& position, const QRectF& rc);
    void eraseSelectedTEST(int screenId = 0);
    void eraseallSelectedTEST(int screenId = 0);
    void eraseobjectSelectedTEST(int screenId = 0);
    void erasepathSelectedTEST(int screenId = 0);

    // text, snapshots, history
    void updateText(int idText, const QString& newText);
    void getSnapshot(const QUuid& tag);
    void getSnapshotRect(const QUuid& tag, const QRectF& rect);
    void getSnapshotFree(const QUuid& tag, const QPolygonF& poly);
    void undoCommand(int screenId = 0);
    void redoCommand(int screenId = 0);

    // devices and cameras
    void enumVideoDevices();
    void enumAudioDevices();
    // When only a camera is given, a default MicCfg and default RecordOptions go with it; a
    // CameraCfg with an empty devUniqueID stands for no camera.
    void setMainCamera(const nsVideoLM::CameraCfg& selectedCam, const nsVideoLM::MicCfg& mic = nsVideoLM::MicCfg(),
        const record::RecordOptions& opt = record::RecordOptions());
    void setPipCamera(const nsVideoLM::CameraCfg& selectedCam);
    void releasePipCamera(const QString& cameraId);
    void releaseMainCamera();
    void setPipGeometry(const QString& cameraID, const nsVideoLM::PipGeometry& geometry);
    void beginPipTransform(const QString& cameraID);
    void endPipTransform(const QString& cameraID);

    // view transform and picture effects
    void setSceneRotation(const OrthogonalRotation& value);
    void setMirrorScene(bool on);
    void setNegativeCamera(const QString& cameraId, bool on);
    void setBlackAndWhiteCamera(const QString& cameraId, bool on);
    void setFreezeCamera(const QString& cameraId, bool on);
    void splitScreen(const QString& cameraId, bool on);
    // Without an anchor, ancor is QPointF(), the point (0,0).
    void setZoom(double zoom, const QPointF& ancor = QPointF());
    void beginPanViewport(const QPointF& pos);
    void panViewportBy(const QPointF& delta);
    void endPanViewport();
    void resetTransform();
    void getSceneObjectsCount();
    // The transport leaves this signal out by name, so emitting it on the client reaches no
    // engine; the engine fills resalt only when it is emitted on the server.
    void annotationsCash(QImage& resalt);  // not forwarded: emit it on the server
    void mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    // presenter tools
    void setTimeStampProperties(const TimeStampProperties& prop);
    void setLaserProperties(const LaserProperties& prop);
    void setSpotLightProperties(const SpotLightProperties& prop);
    void setMagnifyProperties(const MagnifyProperties& prop);
    // Unlike the other enable signals, this one takes a TimeStampProperties::ShowMode rather than
    // a bool.
    void enableTimeStamp(const TimeStampProperties::ShowMode& state);
    void enableLaser(bool value);
    void enableSpotLight(bool value);
    void enableMagnify(bool value);

    // view modes
    void setFullScreenMode(bool on);
    void setVideoRotationMode(const VideoRotationMode& mode);
    void setTextMirrorWriteMode(const TextMirrorWriteMode& mode);

    // snapshot overlay and share bar
    void beginSnapShotDraw(const QUuid& tag, const SnapShotProperties& prop, bool useAnnotations = true,
        bool snapSetMode = false);
    // The painter belongs to the caller; the engine paints with it only while the emit runs.
    void redrawSnapShot(QPainter& painter);
    void endSnapShotDraw(const QUuid& tag);
    void requestSnapShot(const QUuid& tag);
    void saveAsSnapShot(const QUuid& tag);
    void openAsPdfSnapShot(const QUuid& tag);
    void printSnapShot(const QUuid& tag);
    void copySnapShotToClipboard(const QUuid& tag);
    void shareSnapShot(const QUuid& tag);

    // masks
    void enableMask(bool value);
    void maskEdges(Qt::Edges value);
    void maskColor(const QColor& value);
    void maskSize(double value, double minSizePx);

    // recording
    void startRecord(const record::RecordOptions& opt);
    void stopRecord();
    void enumVideoCodecs();
    void enumAudioCodecs(int videoCodecId);
    // id is an output: a listening engine writes it before the emit returns, but with nothing
    // connected the emit leaves it unchanged, so set it to a fallback first.
    void getDefaultVideoCodecID(int& id);
    // The results come back in outRes during the emit; entries with legacy set were not checked
    // against the microphone's formats, and micID is empty unless given.
    void getAudioCodecParam(record::audioCodecParamList& outRes, int codecId, const QString& micID = QString());
    // The countdown length is passed as std::chrono::seconds, so the receiver gets whole seconds.
    void countdownStarted(const std::chrono::seconds& sec);
    void countdownStoped();
};
