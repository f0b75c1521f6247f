#pragma once

#include "core/annotationtextproperties.h"
#include "core/audiocodecparam.h"
#include "core/cameracfg.h"
#include "core/devicestatus.h"
#include "core/infomedia.h"
#include "core/miccfg.h"
#include "core/orthogonalrotation.h"
#include "core/recordoptions.h"
#include "core/stuvccameraprop.h"
#include "core/videorotationmode.h"
#include "engine/drawenginescene.h"
#include "engine/drawingstylereader.h"
#include "engine/sceneview.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPen>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QUuid>
#include <QVector>

#include <memory>

class AppSettings;
class CameraManager;
class CountdownRecordDrawer;
class CursorSetHelper;
class EngineBusWiring;
class EngineServer;
class FakeCamera;
class GuiClient;
class HistoryManager;
class ItemInterface;
class MimeDataManager;
class PresenterManager;
class RecordHelper;
class SimpleAnnotArrow;
class SimpleAnnotEllipse;
class SimpleAnnotImage;
class SimpleAnnotLine;
class SimpleAnnotPen;
class SimpleAnnotRect;
class SimpleAnnotText;
class SimpleAnnotTriangle;
class SnapShotDrawer;
class TransformManager;
class audioDataContainer;

// The engine hub: builds, owns and wires the whole engine side (scene, cameras, presenter
// tools, snapshot overlay, recording, history, clipboard, tool prototypes) and turns the
// commands of the bus into engine calls. Main thread only; every connection it makes is
// direct, which the requests that fill a reference rely on. Its bus connections are kept by
// EngineBusWiring; the drawing style comes from the settings through DrawingStyleReader.
class AnnotGuiProxyAcceptor : public QObject
{
    Q_OBJECT

public:
    // Record heights by resolution index.
    static constexpr int RecordHeights[] = {240, 480, 720, 1080, 1440, 2160, 4320};
    // A picture for the image tool larger than this is scaled down as it is read.
    static constexpr qint64 MaxPicturePixels = 64LL * 1000 * 1000;
    // A picture that announces more than this many times the maximum is not read at all.
    static constexpr int RefusedPictureFactor = 4;
    static constexpr int DefaultVideoCodecId = 27;  // AV_CODEC_ID_H264
    static constexpr double OpacityFactor = DrawingStyleReader::OpacityFactor;
    static constexpr nsVideoLM::DeviceStatus CameraNotFoundStatus = nsVideoLM::DeviceStatus::RuntimeError;

    // `settings` may be null: every settings answer then falls back to its default.
    explicit AnnotGuiProxyAcceptor(AppSettings* settings, QObject* parent = nullptr);
    ~AnnotGuiProxyAcceptor() override;

    // Attaching the pointer already attached changes nothing; null detaches. The server and
    // the client must outlive the hub or be detached first.
    void setServer(EngineServer* server);
    void setGuiClient(GuiClient* client);
    void setView(SceneView* view);

    AppSettings* settings() const { return m_settings; }
    EngineServer* server() const { return m_engineServer; }
    GuiClient* guiClient() const { return m_guiClient; }
    SceneView* view() const { return m_view; }
    DrawEngineScene* scene() const { return m_scene; }
    const QSharedPointer<CameraManager>& cameraManager() const { return m_cameraManager; }
    const QSharedPointer<TransformManager>& transformManager() const { return m_transformManager; }
    const QSharedPointer<PresenterManager>& presenterManager() const { return m_presenterManager; }
    const QSharedPointer<RecordHelper>& recordHelper() const { return m_recordHelper; }
    const QSharedPointer<SnapShotDrawer>& snapShotDrawer() const { return m_snapShotDrawer; }
    const QSharedPointer<CountdownRecordDrawer>& countdownRecordDrawer() const { return m_countdownRecordDrawer; }
    const QSharedPointer<CursorSetHelper>& cursorSetHelper() const { return m_cursorSetHelper; }
    const QSharedPointer<MimeDataManager>& mimeDataManager() const { return m_mimeDataManager; }
    const QSharedPointer<audioDataContainer>& audioContainer() const { return m_audioDataContainer; }
    HistoryManager* historyManager() const { return m_historyManager; }
    FakeCamera* fakeCamera() const { return m_fakeCamera; }
    QString currentGroup() const { return m_currentGroup; }
    const nsVideoLM::MicCfg& micCfg() const { return m_micCfg; }
    const record::RecordOptions& recordOptions() const { return m_recordOptions; }

    // The prototypes, never put into the scene.
    const SimpleAnnotText* textTool() const { return m_textTool; }
    const SimpleAnnotRect* rectTool() const { return m_rectTool; }
    const SimpleAnnotEllipse* ellipseTool() const { return m_ellipseTool; }
    const SimpleAnnotLine* lineTool() const { return m_lineTool; }
    const SimpleAnnotArrow* arrowTool() const { return m_arrowTool; }
    const SimpleAnnotTriangle* triangleTool() const { return m_triangleTool; }
    const SimpleAnnotPen* penTool() const { return m_penTool; }
    const SimpleAnnotPen* highlighterTool() const { return m_highlighterTool; }
    const SimpleAnnotImage* imageTool() const { return m_imageTool; }

    // Display text of audio parameters; empty when they carry no bit rate or no sample rate.
    static QString audioCodecParamText(const record::audioCodecParam& param);
    // The record size for a resolution index and the main camera's size: always positive and even.
    static QSize recordSizeFor(int resolutionIndex, const QSize& cameraSize);

    // The automatic audio choice: the codec and the last of its parameter sets, which also set
    // the microphone's rate and channels. No parameter sets: no audio parameters.
    static void applyAutomaticAudio(record::RecordOptions& options, nsVideoLM::MicCfg& mic, int codecId,
                                    const record::audioCodecParamList& params);
    // Reads a picture for the image tool, its header checked before anything is decoded: an
    // unreadable file or one far too large gives a null picture, and one that announces more
    // than `maxPixels` is scaled down to fit while it is read.
    static QImage readToolPicture(const QString& path, qint64 maxPixels = MaxPicturePixels, QString* refusal = nullptr);

    bool isCameraPresent(const nsVideoLM::CameraCfg& cam) const;
    void callCameraSettings(const QString& name);

public slots:
    void clearCameraConnections();

    // Tool choices; the screen id is ignored.
    void lineSelected_toEngine(int screenId = 0);
    void arrowSelected_toEngine(int screenId = 0);
    void rectSelected_toEngine(int screenId = 0);
    void rectFilledSelected_toEngine(int screenId = 0);
    void trangleSelected_toEngine(int screenId = 0);
    void trangleFilledSelected_toEngine(int screenId = 0);
    void ellipseSelected_toEngine(int screenId = 0);
    void ellipseFilledSelected_toEngine(int screenId = 0);
    void selectionTools_toEngine(int screenId = 0);
    void penSelected_toEngine(int screenId = 0);
    void highlighterSelected_toEngine(int screenId = 0);
    void textSelected_toEngine(int screenId = 0);
    void imageSelected_toEngine(const QString& path, int screenId = 0);
    void noneSelected_toEngine(int screenId = 0);
    void eraseAllSelected_toEngine(int screenId = 0);
    void eraseItemSelected_toEngine(int screenId = 0);
    void eraserPathSelected(int screenId = 0);

    // The selected item; the toolbar id is ignored.
    void fontChange_toEngine(const QFont& newFont, int toolBarId = 0);
    void colorChange_toEngine(const QColor& newColor, int toolBarId = 0);
    void penWidthChange_toEngine(double newWidth, int toolBarId = 0);
    void penOpacitychange_toEngine(double newOpacity, int toolBarId = 0);
    void deleteSelectedItem_toEngine(int toolBarId = 0);
    void deselectObject_toEngine(int toolBarId = 0);
    void setSceneRotation_toEngine(const OrthogonalRotation& value);

    // Relays from the scene.
    void showObjectToolBar(QRectF itemBoundingRect, AnnotationTextProperties prop, int typeOpt);
    void hideObjectToolBar();
    void beginInteraction();

    // The scene's questions when it starts an item; each fills its argument.
    void getActualPen(QPen& pen, int type);
    void getActualBrush(QBrush& brush, int type);
    void getActualEraser(QPen& pen);
    void getActualFont(QFont& font);
    void getActualTextColor(QColor& color);
    void getActualTextOpacity(qreal& opacity);

    // Cameras, devices, codecs and recording.
    void setMainCamera(const nsVideoLM::CameraCfg& selectedCam, const nsVideoLM::MicCfg& mic,
                       const record::RecordOptions& recOpt);
    void setPipCamera(const nsVideoLM::CameraCfg& selectedCam);
    void releaseMainCamera();
    void enumVideoDevices_toEngine();
    void enumAudioDevices_toEngine();
    void getEnumVideoCodecs();
    void getEnumAudioCodecs(int videoCodecId);
    void getAudioCodecParam(record::audioCodecParamList& outRes, int codecId, const QString& micID);
    void getDefaultCodecID(int& id);
    void startRecordProxy(const record::RecordOptions& opt);
    void stopRecord();
    void setVideoRotationMode(const VideoRotationMode& mode);

    // Snapshots.
    void getSnapshot_fromGui(const QUuid& tag);
    void getSnapshotRect_fromGui(const QUuid& tag, const QRectF& rect);
    void getSnapshotFree_fromGui(const QUuid& tag, const QPolygonF& poly);
    void snapshotFromEngine(QList<QUuid> tags, QImage img);

signals:
    void drawItemChange(const ItemInterface* tool, DrawEngineScene::WorkMode mode);
    void hideObjectToolBar_fromEngine(int toolBarId);
    void showObjectToolBar_fromEngine(QRectF itemBoundingRect, AnnotationTextProperties prop, int typeOpt,
                                      int toolBarId);
    void changeSelectedItemFont(QFont newFont);
    void changeSelectedItemColor(QColor newColor);
    void changeSelectedItempenWidth(double newWidth);
    void changeSelectedItemPenOpacity(double newOpacity);
    void deleteSelectedItem();
    void enumVideoDevices(QVector<nsVideoLM::stUVCCameraProp> camerasList, bool cameraNeeded);
    void enumAudioDevices(QVector<nsVideoLM::MicCfg> audioList);
    void deselectItems();
    void sceneRotation(OrthogonalRotation value);
    void getSnapshot(QUuid tag);
    void getSnapshotRect(QUuid tag, QRectF rect);
    void getSnapshotFree(QUuid tag, QPolygonF poly);
    void snapshot_formEngine(QList<QUuid> tags, QImage img);
    void beginInteractionToGui();
    void changeVideoResolutionNoRotation(QSize size);
    void videoDeviceStatus(QString id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code, QString message);
    void enumVideoCodecs(QList<record::InfoMedia> list);
    void enumAudioCodecs(QList<record::InfoMedia> list);

private:
    void connectServer();
    void disconnectServer();
    void connectGuiClient();
    void disconnectGuiClient();
    void makeConstructorConnections();

    QString groupForKind(int type) const;
    void chooseOutlineShape(ItemInterface* tool);
    void chooseFilledShape(ItemInterface* tool);
    void choosePenTool(SimpleAnnotPen* tool, const QString& group);
    void chooseMode(DrawEngineScene::WorkMode mode);

    nsVideoLM::MicCfg m_micCfg;
    record::RecordOptions m_recordOptions;
    AppSettings* m_settings = nullptr;
    DrawingStyleReader m_style;
    DrawEngineScene* m_scene = nullptr;
    QPointer<SceneView> m_view;
    QSharedPointer<MimeDataManager> m_mimeDataManager;
    QSharedPointer<PresenterManager> m_presenterManager;
    QSharedPointer<CameraManager> m_cameraManager;
    HistoryManager* m_historyManager = nullptr;
    QSharedPointer<CursorSetHelper> m_cursorSetHelper;
    QSharedPointer<SnapShotDrawer> m_snapShotDrawer;
    QSharedPointer<CountdownRecordDrawer> m_countdownRecordDrawer;
    QSharedPointer<RecordHelper> m_recordHelper;
    QSharedPointer<TransformManager> m_transformManager;
    QSharedPointer<audioDataContainer> m_audioDataContainer;
    FakeCamera* m_fakeCamera = nullptr;
    GuiClient* m_guiClient = nullptr;
    EngineServer* m_engineServer = nullptr;
    QString m_currentGroup;
    SimpleAnnotText* m_textTool = nullptr;
    SimpleAnnotRect* m_rectTool = nullptr;
    SimpleAnnotEllipse* m_ellipseTool = nullptr;
    SimpleAnnotLine* m_lineTool = nullptr;
    SimpleAnnotArrow* m_arrowTool = nullptr;
    SimpleAnnotTriangle* m_triangleTool = nullptr;
    SimpleAnnotPen* m_penTool = nullptr;
    SimpleAnnotPen* m_highlighterTool = nullptr;
    SimpleAnnotImage* m_imageTool = nullptr;

    std::unique_ptr<EngineBusWiring> m_busWiring;
    QMetaObject::Connection m_drawItemChangeConnection;
};
