#pragma once

#include "camera/camerascene.h"
#include "core/annotationtextproperties.h"
#include "core/cursortypes.h"
#include "core/objectposition.h"
#include "core/orthogonalrotation.h"
#include "core/recordstatus.h"
#include "core/textmirrorwritemode.h"
#include "core/transformparameter.h"
#include "engine/edgemask.h"
#include "engine/iteminterface.h"
#include "engine/sceneaction.h"
#include "engine/scenelayers.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QSet>
#include <QSharedPointer>
#include <QList>
#include <QTime>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <unordered_map>
#include <vector>

class AnnotTransformGridBox;
class CameraManager;
class Debounce;
class PresenterManager;
class RecordHelper;
class SceneCameraPainter;
class SceneComposition;
class SceneInput;
class SceneItems;
class SceneSelection;
class SceneSnapshots;
class SceneViewGeometry;
class SnapShotDrawer;
class TransformManager;

// The annotation scene and the compositor of the displayed picture. Keeps the items in z-order
// (index 0 at the bottom), caches them in layers, turns pointer input into items and composes
// every frame: background, mask, main camera, inset under or over the annotations, annotations,
// presenter tools, mask again, time stamp. Main thread only.
//
// Coordinate spaces: view pixels (device pixels of the view; every pointer position), the
// annotation world of SCENE_SIZE (item geometry) and frame pixels (the composed frame).
//
// The scene is the face of its concerns, each a class of its own that the scene owns: the item
// store (SceneItems), layer caches and composition (SceneComposition), input and strokes
// (SceneInput), selection (SceneSelection), view geometry (SceneViewGeometry), and snapshots and
// record frames (SceneSnapshots). Its slots are the one way in; the concerns reach each other
// through the scene.
class DrawEngineScene : public CameraScene
{
    Q_OBJECT
public:
    enum WorkMode { None = 0, Draw = 2, Select = 3, Erase = 5, DeleteByClick = 6, ClearAll = 7, Pan = 8 };
    Q_ENUM(WorkMode)

    static const QSizeF SCENE_SIZE;
    static const QPointF SinglePressShift;
    static constexpr double MinPointDistance = 10.0;
    static constexpr double PenWidthMultipayer = 5.0;
    static constexpr QPainter::RenderHints RenderHintsForPainter =
        QPainter::RenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    static constexpr QImage::Format ImageCreateFormat = QImage::Format_ARGB32_Premultiplied;
    static QColor FillBackgroundColor;

    explicit DrawEngineScene(QObject* parent = nullptr);
    ~DrawEngineScene() override;

    // The view widget (not owned). Its size times its device pixel ratio is the view size.
    void setView(QWidget* view);
    void setTransformManager(const QSharedPointer<TransformManager>& manager);
    void setPresenterManager(const QSharedPointer<PresenterManager>& manager);
    void setCameraManager(const QSharedPointer<CameraManager>& manager);
    // Another source of camera pictures in place of the camera manager.
    void setCameraPainter(const std::shared_ptr<SceneCameraPainter>& painter);
    void setRecordHelper(const QSharedPointer<RecordHelper>& helper);
    void setSnapShotDrawer(const QSharedPointer<SnapShotDrawer>& drawer);
    const QSharedPointer<SnapShotDrawer>& snapShotDrawer() const { return m_snapShotDrawer; }
    const QSharedPointer<TransformManager>& transformManager() const { return m_transformManager; }

    // The transforms of the transform manager, identity without one.
    QTransform viewToAnnotationTransform() const;
    // The annotation scale of one logical pixel of the view: new text is written at it, so that
    // it shows at its point size and breaks its lines alike at every device pixel ratio.
    QTransform logicalPixelToAnnotationScale() const;
    QTransform frameToViewTransform() const;
    // World -> frame: every item is painted into the scene's images with it.
    QTransform worldToFrame() const;
    QTransform viewToFrame() const;

    void addItem(ItemInterface* item);
    ItemInterface* itemAt(const QPointF& worldPos) const;
    bool itemsAt(const QPointF& worldPos, std::vector<ItemInterface*>& out) const;
    int findIndexByItem(const ItemInterface* item) const;
    const std::vector<ItemInterface*>& sceneItems() const;
    QSet<int> itemsListId() const;
    void showEgg(bool show);
    QRectF getSceneRect() const;

    WorkMode workMode() const { return m_workMode; }
    bool inputEnabled() const { return m_inputEnabled; }
    bool smoothRendering() const;
    QSize viewSize() const;
    QSize frameSize() const;
    QPointF drawOffset() const;
    double inverseZoom() const;
    OrthogonalRotation rotation() const;
    double rotationAngle() const;
    bool isMirrored() const;
    const EdgeMask& edgeMask() const;
    const SceneLayers& layers() const;
    const QImage* resultImage() const;
    AnnotTransformGridBox* selectionFrame() const;
    ItemInterface* selectedItem() const;

    QImage lastFrame() const;
    // The whole view as a snapshot shows it: cameras, annotations, presenter tools, masks and
    // time stamp, unscaled and without the view transform. Null before the first frame size.
    QImage renderSnapshot();
    TextMirrorWriteMode textMirrorWriteMode() const { return m_textMirrorWriteMode; }
    void annotationsCash(QImage& resalt) const;
    // The item being drawn under touch id 0, or null.
    ItemInterface* drawingMouseItem() const;

    void selectItem(int itemIndex);
    void selectItem(ItemInterface* item);
    void deselectItemsHelper(bool noCommit);
    void deleteItemHelper(ItemInterface* item);
    void pushStateHelper(SceneAction::ActionType type, ItemInterface* item, const ItemMemento* memento,
                         SceneAction::SkipActionMode skip, const QSet<int>& ids);
    void pushStateHelperChangeGroupItems(const QVector<ItemInterface*>& changed, SceneAction::SkipActionMode skip);

public slots:
    void onStartApp();
    void redraw() override;
    void redrawForce();
    void redrawPartial(QRect rect);
    void redrawBuffer(bool updateItems);
    // `rect` is in world units; an empty one asks for the whole frame.
    void update(const QRectF& rect);
    void invalidateAllCache();
    void updateRequestTransformManager();
    void getSceneObjectsCount();
    // The selection frame asks for a cursor through the scene.
    void showTransformCursor(const CursorTypes& cursor, const TransformParameter& region, int d, double itemRotation);
    void commitObjectState(int toolBar = 0);

    // View geometry.
    void changeView(QSize viewSize = QSize(-1, -1));
    void changeVideoFrameSize(QSizeF size) override;
    void changeVideoResolutionNoRotation(QSize newSize);
    void bufferSizeChange(QSize size);
    void changeBufferSize(QSize bufferSize, QPoint offset);
    void sceneRotation(OrthogonalRotation value);
    void setenableMask(bool on);
    void setmaskEdges(Qt::Edges edges);
    void setmaskColor(QColor color);
    void setmaskSize(double value, double minSizePx);
    void setZoom(double zoomFactor, QPointF ancor = QPointF());
    void setZoomDebounce();
    void selectedUpdateAfterZoom();
    void beginPan(QPointF pos);
    void panScene(QPointF delta);
    void endPan();
    void zoomMagnifier(double zoom, QPointF ancor);
    void drawMagnifierAnnotations(QPoint centerPos, QImage* buffer, bool useSmooth);
    void setFullScreenMode(bool on);
    void drawAnnotationsAllow(bool on) override;

    // Input, positions in view pixels; id is the touch id (0 is the mouse).
    void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);
    void mouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseMoveMulti2(std::unordered_map<int, std::vector<QPointF>> locations, Qt::MouseButtons buttons,
                         Qt::KeyboardModifiers modifiers);
    void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);
    void mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void drawItemTypeChange(const ItemInterface* it = nullptr, DrawEngineScene::WorkMode mode = None);

    // Snapshot requests: every request of one kind that arrives before the event loop comes
    // back is answered by one snapshotToGui. Regions are in view pixels.
    void getSnapshot(QUuid uuid);
    void getSnapshotRect(QUuid tag, QRectF rect);
    void getSnapshotFree(QUuid tag, QPolygonF poly);
    // The transform manager has switched the frame to the record size before these arrive.
    void recordStarted(QSize resolution);
    void recordStopped();

    // The selected item.
    void deleteSelectedItem();
    void deselectItems();
    void changeSelectedItemFont(QFont newFont);
    void changeSelectedItemColor(QColor newColor);
    void changeSelectedItempenWidth(double newWidth);
    void changeSelectedItemPenOpacity(double newOpacity);
    void copySelectedObject();
    // Takes ownership of `item`.
    void insertItemToScene(ItemInterface* item, ObjectPosition position, QRectF rc, bool needPrepare = false);
    void applyState(const SceneAction& state, int screenId);
    void setMirrorToScene(bool on);
    void updateText(int idText, QString newText);
    // Commits an open text editor.
    void closeTextEdit();
    void setTextMirrorWriteMode(const TextMirrorWriteMode& mode);

signals:
    void showCursor(CursorTypes cursor, TransformParameter region, int d, double itemRotation);
    void magnifiedAnnotations(QImage* img);
    void activateSelectTool();
    void selectedItemChange();
    void viewTransformChange();
    void panChangeToCam(QPointF pan);
    void showObjectToolBar(QRectF itemBoundingRect, AnnotationTextProperties prop, int typeOpt);
    void hideObjectToolBar();
    void snapshotToGui(QList<QUuid> tag, QImage img);
    void showEditText(int id, QRectF position, double scale, AnnotationTextProperties props, QString text);
    void hideEditText(int id, bool commitText);
    void copyObjectToClipboard(const ItemInterface* item);
    void sceneObjectsCount(int count);
    void recordStatusChange(record::RecordStatus status);
    void recordingTimeChange(QTime time);
    void redrawViewImg();
    // Answered at once, through direct connections, by the engine hub.
    void getActualBrush(QBrush& brush, int type);
    void getActualPen(QPen& pen, int type);
    void getActualEraser(QPen& pen);
    void getActualFont(QFont& font);
    void getActualTextColor(QColor& color);
    void getActualTextOpacity(qreal& opacity);
    void beginInteraction();
    // The receiver takes ownership of `state`.
    void pushState(SceneAction* state, int screenId);
    // A composed frame for the recorder; connected to RecordHelper::addVideoFrame.
    void recordFrame(QImage frame);

protected slots:
    void onUpdateTimer();
    void onVideoRenderTimer();
    void onInvalidateAllchache();
    void onEraserUpdateTimer();
    void updateBuffeerSmootDebounce();
    void returnSnapshotSimple();
    void returnSnapshotRect();
    void returnSnapshotPoly();
    // Places the picture of a single press with the image tool.
    void onCreateImageDebounce();

private:
    friend class SceneComposition;
    friend class SceneInput;
    friend class SceneSelection;
    friend class SceneSnapshots;
    friend class SceneViewGeometry;

    void connectTransformManager();
    void disconnectTransformManager();

    std::unique_ptr<SceneItems> m_items;
    std::unique_ptr<SceneComposition> m_composition;
    std::unique_ptr<SceneSelection> m_selection;
    std::unique_ptr<SceneViewGeometry> m_geometry;
    std::unique_ptr<SceneSnapshots> m_snapshots;
    std::unique_ptr<SceneInput> m_input;

    WorkMode m_workMode = None;
    // The tool to hand back when a pan drag ends.
    WorkMode m_savedMode = None;
    // False while the inset camera is being placed: pointer input, pan and double clicks are ignored.
    bool m_inputEnabled = true;
    TextMirrorWriteMode m_textMirrorWriteMode;

    QPointer<QWidget> m_view;
    QSharedPointer<PresenterManager> m_presenterManager;
    QSharedPointer<TransformManager> m_transformManager;
    QSharedPointer<CameraManager> m_cameraManager;
    std::shared_ptr<SceneCameraPainter> m_cameraPainter;
    QSharedPointer<RecordHelper> m_recordHelper;
    QSharedPointer<SnapShotDrawer> m_snapShotDrawer;
};
