/*
 * Turns the viewport's Qt input into scene and engine signals and hosts the floating object and
 * presenter toolbars. setServices wires the engine's tool choices, the presenter control and the
 * snapshot manager to slots that set m_tool, the cursor and whether the stroke source runs. Each
 * mouse handler first rescales positions to device pixels. The stroke source, the
 * picture-in-picture and snapshot modes, drag-out and panning can then claim the event before it
 * is forwarded to ViewOut or sent as a multi-point move. Pen, touch and mouse input all reach the
 * scene as press, multi-point move and release signals keyed by an id.
 */
#include "view/sceneviewport.h"

#include "core/appsettings.h"
#include "core/cursortypes.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "core/timestampproperties.h"
#include "snapshots/snapshotmanager.h"
#include "view/editobjecttoolbar.h"
#include "view/dragoutfolder.h"
#include "view/editpresentertoolbar.h"
#include "view/strokeinputbase.h"
#include "view/viewlog.h"

#include <QApplication>
#include <QDebug>
#include <QClipboard>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QSettings>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Font and format go with every time stamp request; only the show mode is read from settings.
const QString kTimeStampFont = QStringLiteral("Roboto,14,-1,5,75,0,0,0,0,0");
const QString kTimeStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Rounds each coordinate with qRound, e.g. (10.5, 3.4) becomes (11, 3), so drag distances and
// emitted move positions are whole pixels.
QPointF roundedPoint(const QPointF& point)
{
    return QPointF(qRound(point.x()), qRound(point.y()));
}
}  // namespace

SceneViewport::SceneViewport(QWidget* parent)
    : ViewOut(parent)
    , WidgetHelper(this)
    , m_dragOutFolder(std::make_unique<DragOutFolder>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SceneViewport"));
    resize(400, 300);
    postSetupUi();
    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_AcceptTouchEvents, false);

    m_strokeInput = StrokeInputBase::getStrokeInputInstance(this);
    connect(m_strokeInput, &StrokeInputBase::beginStroke, this, &SceneViewport::inkBeginStroke);
    connect(m_strokeInput, &StrokeInputBase::continueStroke, this, &SceneViewport::inkContinueStroke);
    connect(m_strokeInput, &StrokeInputBase::endStroke, this, &SceneViewport::inkEndStroke);
    // The stroke source starts switched off; the pen slot and the presenter and snapshot slots
    // decide when it runs.
    setEnabledStrokeInput(false);
}

SceneViewport::~SceneViewport()
{
    delete m_strokeInput;
    // data() gives the raw toolbar pointer. hidePresenterToolBar resets that pointer to null after
    // handing the toolbar to deleteLater, so only a toolbar still in use is deleted here.
    delete m_presenterToolBar.data();
}

void SceneViewport::postSetupUi()
{
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    // The scene follows the pointer without a button too: handle hover cursors, the laser dot.
    setMouseTracking(true);
}

void SceneViewport::setServices(const UiServices& services)
{
    // connectApp reads every client from these services, so they are stored first; any client left
    // null simply gets no connections.
    m_services = services;
    connectApp();
}

void SceneViewport::connectApp()
{
    if (GuiServer* gui = m_services.bus.guiServer) {
        connect(gui, &GuiInterface::showObjectToolBar, this, &SceneViewport::showObjectToolBar);
        connect(gui, &GuiInterface::hideObjectToolBar, this, &SceneViewport::hideObjectToolBar);
        connect(gui, &GuiInterface::confirmAndDeleteSelectedObject, this,
                &SceneViewport::confirmAndDeleteSelectedObject);
        connect(gui, &GuiInterface::pushMimeDataToClipboard, this, &SceneViewport::pushMimeDataToClipboard);
        connect(gui, &GuiInterface::picturesRefused, this, &SceneViewport::showRefusedPictures);
        connect(gui, &GuiInterface::getTimeStampProperties, this, &SceneViewport::getTimeStampPropertiess);
        connect(gui, &GuiInterface::getSpotLightProperties, this, &SceneViewport::getSpotLightProperties);
        connect(gui, &GuiInterface::getMagnifyProperties, this, &SceneViewport::getMagnifyProperties);
        connect(gui, &GuiInterface::hideSpotLightProperties, this, &SceneViewport::hidePresenterToolBar);
        connect(gui, &GuiInterface::hideMagnifyProperties, this, &SceneViewport::hidePresenterToolBar);
    }
    // The tool choices are taken where the toolbars emit them, within the same emission as
    // the engine's.
    if (EngineClient* engine = m_services.bus.engineClient) {
        connect(engine, &EngineInterface::noneSelected, this, &SceneViewport::on_engineNoToolSelected);
        connect(engine, &EngineInterface::selectionTools, this, &SceneViewport::on_engineSelectToolSelected);
        // All eight shape signals share the slot's signature and lead to the same DrawTool state
        // with the pen cursor, so one loop connects them.
        for (auto shape : {&EngineInterface::lineSelected, &EngineInterface::arrowSelected,
                           &EngineInterface::rectSelected, &EngineInterface::rectFilledSelected,
                           &EngineInterface::trangleSelected, &EngineInterface::trangleFilledSelected,
                           &EngineInterface::ellipseSelected, &EngineInterface::ellipseFilledSelected})
            connect(engine, shape, this, &SceneViewport::on_engineDrawToolSelected);
        connect(engine, &EngineInterface::penSelected, this, &SceneViewport::on_enginePenToolSelected);
        // The highlighter goes through the pen slot, so it gets the same stroke input and pen
        // cursor.
        connect(engine, &EngineInterface::highlighterSelected, this, &SceneViewport::on_enginePenToolSelected);
        connect(engine, &EngineInterface::textSelected, this, &SceneViewport::on_engineTextToolSelected);
        connect(engine, &EngineInterface::imageSelected, this, &SceneViewport::on_engineImageToolSelected);
        connect(engine, &EngineInterface::eraseSelectedTEST, this, &SceneViewport::on_engineEraceToolSelected);
        connect(engine, &EngineInterface::eraseobjectSelectedTEST, this,
                &SceneViewport::on_engineEraseobjectToolSelected);
        connect(engine, &EngineInterface::erasepathSelectedTEST, this,
                &SceneViewport::on_engineErasepathToolSelected);
        connect(engine, &EngineInterface::setZoom, this, &SceneViewport::setZoom);
        connect(engine, &EngineInterface::beginSnapShotDraw, this, &SceneViewport::beginSnapShotDraw);
        connect(engine, &EngineInterface::endSnapShotDraw, this, &SceneViewport::endSnapShotDraw);
    }
    if (PresenterControl* presenter = m_services.presenterControl)
        connect(presenter, &PresenterControl::presenterToolChanged, this, &SceneViewport::on_presenterToolChanged);
    // isActive is a notified property of the snapshot manager.
    if (SnapshotManager* snapshots = m_services.snapshotManager;
        snapshots && snapshots->metaObject()->indexOfSignal("isActiveChanged()") >= 0)
        connect(snapshots, SIGNAL(isActiveChanged()), this, SLOT(on_snapshotManagerIsChanged()));
}

EngineInterface* SceneViewport::engineClient() const
{
    return m_services.bus.engineClient;
}

GuiInterface* SceneViewport::guiClient() const
{
    return m_services.bus.guiClient;
}

int SceneViewport::currentPresenterTool() const
{
    // Reads 0 when there is no presenter control.
    return m_services.presenterControl ? int(m_services.presenterControl->presenterTool()) : 0;
}

bool SceneViewport::presenterToolOwnsMouse() const
{
    // These three tools keep the pointer: the stroke source stays off for them, and a left press
    // with NoTool goes to ViewOut instead of panning.
    const int tool = currentPresenterTool();
    return tool == PresenterControl::PresenterTool::SpotLight || tool == PresenterControl::PresenterTool::Magnify
        || tool == PresenterControl::PresenterTool::Laser;
}

bool SceneViewport::snapshotManagerActive() const
{
    // Read through the property system; without a manager, or when the property is missing, the
    // invalid QVariant converts to false.
    return m_services.snapshotManager && m_services.snapshotManager->property("isActive").toBool();
}

// ---- Tools ---------------------------------------------------------------------------------

void SceneViewport::setTool(Tool tool)
{
    m_tool = tool;
}

void SceneViewport::setEnabledStrokeInput(bool on)
{
    // The flag is kept even when there is no stroke source to switch.
    m_strokeInputEnabled = on;
    if (m_strokeInput)
        m_strokeInput->setActive(on);
}

void SceneViewport::initializeProperties()
{
}

void SceneViewport::requestCursor(int kind)
{
    // Without a gui client the cursor request is dropped.
    if (GuiInterface* gui = guiClient())
        emit gui->setCustomCursor(CursorTypes(kind), 0);
}

void SceneViewport::chooseTool(Tool tool, int cursorKind)
{
    // The cursor is requested even when the tool is unchanged, since text, image and both erasers
    // share DrawTool but each needs its own cursor.
    if (m_tool != tool)
        m_tool = tool;
    requestCursor(cursorKind);
}

void SceneViewport::on_engineNoToolSelected(int)
{
    setEnabledStrokeInput(false);
    // NoTool is what lets a plain left press pan the view in mousePressEvent.
    chooseTool(NoTool, CursorTypes::Pan);
}

void SceneViewport::on_enginePenToolSelected(int)
{
    // A presenter tool keeps the pointer: the stroke source stays as it was.
    if (!presenterToolOwnsMouse())
        setEnabledStrokeInput(true);
    chooseTool(PenTool, CursorTypes::Pen);
}

void SceneViewport::on_engineDrawToolSelected(int)
{
    setEnabledStrokeInput(false);
    chooseTool(DrawTool, CursorTypes::Pen);
}

void SceneViewport::on_engineSelectToolSelected(int)
{
    setEnabledStrokeInput(false);
    chooseTool(SelectTool, CursorTypes::Select);
}

void SceneViewport::on_engineTextToolSelected(int)
{
    setEnabledStrokeInput(false);
    chooseTool(DrawTool, CursorTypes::Text);
}

void SceneViewport::on_engineImageToolSelected(const QString&, int)
{
    setEnabledStrokeInput(false);
    chooseTool(DrawTool, CursorTypes::Image);
}

void SceneViewport::on_engineEraceToolSelected(int)
{
    // The path eraser's own signal, sent with this one, sets the cursor.
    m_tool = DrawTool;
}

void SceneViewport::on_engineEraseobjectToolSelected(int)
{
    setEnabledStrokeInput(false);
    chooseTool(DrawTool, CursorTypes::Eraser);
}

void SceneViewport::on_engineErasepathToolSelected(int)
{
    setEnabledStrokeInput(false);
    chooseTool(DrawTool, CursorTypes::Eraser);
}

void SceneViewport::on_presenterToolChanged(PresenterControl::PresenterTool& pTool)
{
    const int tool = int(pTool);
    // Turns the stroke source on only when the engine tool is the pen and the new presenter tool
    // is None or the value 3; every other presenter tool turns it off. The snapshot state is not
    // consulted here.
    setEnabledStrokeInput((tool == PresenterControl::PresenterTool::None || tool == 3) && m_tool == PenTool);
}

void SceneViewport::on_snapshotManagerIsChanged()
{
    // All three conditions must hold: a snapshot ending while the laser is chosen, for example,
    // leaves the stroke source off.
    setEnabledStrokeInput(!snapshotManagerActive() && m_tool == PenTool && !presenterToolOwnsMouse());
}

void SceneViewport::setZoom(double zoom, const QPointF& anchor)
{
    // Only the factor is kept; the anchor moves nothing here.
    Q_UNUSED(anchor)
    m_zoom = zoom;
}

void SceneViewport::reactivate()
{
    // The stroke source stays off after this until a later tool or state change turns it on.
    setEnabledStrokeInput(false);
    emit activateWindowRequested();
    setFocus(Qt::OtherFocusReason);
}

// ---- Floating toolbars ---------------------------------------------------------------------

QRect SceneViewport::globalRectOfDeviceBounds(const QRectF& bounds) const
{
    const qreal ratio = deviceRatio();
    // Bounds come in device pixels; dividing by the ratio gives widget coordinates, e.g. (200,
    // 100, 300, 150) at ratio 2 becomes (100, 50, 150, 75).
    const QRectF widget = QTransform::fromScale(1 / ratio, 1 / ratio).mapRect(bounds);
    const int x = qRound(widget.x());
    const int y = qRound(widget.y());
    const int w = qRound(widget.width());
    const int h = qRound(widget.height());
    // Corners are inclusive, so the bottom-right is x + w - 1: the example maps (100, 50) and
    // (249, 124) to the screen, keeping the 150 by 75 size.
    return QRect(mapToGlobal(QPoint(x, y)), mapToGlobal(QPoint(x + w - 1, y + h - 1)));
}

QRect SceneViewport::globalViewRect() const
{
    // Same inclusive corners: a 400 by 300 widget gives a 400 by 300 screen rectangle whose last
    // pixel is (399, 299) past its origin.
    return QRect(mapToGlobal(QPoint(0, 0)), mapToGlobal(QPoint(width() - 1, height() - 1)));
}

EditObjectToolBar* SceneViewport::objectToolBar(int toolBarId) const
{
    // Returns nullptr when no toolbar is open for the id.
    return m_objectToolBars.value(toolBarId, nullptr);
}

EditPresenterToolBar* SceneViewport::presenterToolBar() const
{
    return m_presenterToolBar;
}

void SceneViewport::showObjectToolBar(const QRectF& objectBounds, const AnnotationTextProperties& prop, int typeOpt,
                                      int toolBarId)
{
    const QRect objectRect = globalRectOfDeviceBounds(objectBounds);
    const QRect viewRect = globalViewRect();
    // One toolbar per id: an open one is reconfigured and moved in place; otherwise a new one is
    // created, recorded under the id and shown.
    if (EditObjectToolBar* toolBar = objectToolBar(toolBarId)) {
        toolBar->setConfig(prop, typeOpt, toolBarId);
        toolBar->locate(objectRect, viewRect);
        return;
    }
    auto* toolBar = new EditObjectToolBar(m_services, m_objectOptionsFactory, window(), this);
    m_objectToolBars.insert(toolBarId, toolBar);
    toolBar->locate(objectRect, viewRect);
    toolBar->setConfig(prop, typeOpt, toolBarId);
    toolBar->show();
}

void SceneViewport::hideObjectToolBar(int toolBarId)
{
    // The request may come from inside the toolbar's own handlers: hide now, delete later.
    if (EditObjectToolBar* toolBar = m_objectToolBars.take(toolBarId)) {
        // take() drops the id at once, so keyPressEvent, which counts any open object toolbar as a
        // selected item, stops offering delete right away; an unknown id does nothing.
        toolBar->hide();
        toolBar->deleteLater();
    }
}

void SceneViewport::confirmAndDeleteSelectedObject()
{
    const auto answer = QMessageBox::question(this, QString(), tr("Delete Object?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // No is the default button, so only an explicit Yes sends the delete.
    if (answer != QMessageBox::Yes)
        return;
    if (EngineInterface* engine = engineClient())
        emit engine->deleteObject(0);
}

void SceneViewport::pushMimeDataToClipboard(QMimeData* data)
{
    if (!data)
        return;
    // QClipboard takes ownership of the data it is given, so a fresh copy is handed over and the
    // caller's object is left as it is.
    auto* copy = new QMimeData;
    const QStringList formats = data->formats();
    for (const QString& format : formats)
        copy->setData(format, data->data(format));
    // Pictures, links and text are kept as values, not bytes: carry them over as such.
    if (data->hasImage())
        copy->setImageData(data->imageData());
    if (data->hasUrls())
        copy->setUrls(data->urls());
    if (data->hasText())
        copy->setText(data->text());
    if (data->hasHtml())
        copy->setHtml(data->html());
    QGuiApplication::clipboard()->setMimeData(copy, QClipboard::Clipboard);
}

void SceneViewport::showRefusedPictures(const QStringList& reasons)
{
    // An empty list shows no box.
    if (reasons.isEmpty())
        return;
    // Not exec(): this comes from within the drop or the paste key.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Error"), reasons.join(QLatin1Char('\n')), QMessageBox::Ok,
                                this);
    box->setObjectName(QStringLiteral("refusedPicturesMessage"));
    // The box deletes itself when closed, and open() returns at once; each reason appears on its
    // own line.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SceneViewport::getSpotLightProperties(bool request, const QRectF& itemBoundingRect)
{
    // A false request shows nothing; hiding arrives through the separate hide signals.
    if (request)
        showPresenterToolBar(PresenterControl::PresenterTool::SpotLight, itemBoundingRect);
}

void SceneViewport::getMagnifyProperties(bool request, const QRectF& itemBoundingRect)
{
    if (request)
        showPresenterToolBar(PresenterControl::PresenterTool::Magnify, itemBoundingRect);
}

void SceneViewport::showPresenterToolBar(const PresenterControl::PresenterTool& tool, const QRectF& rect)
{
    // One presenter toolbar is created on first use and reused for both spotlight and magnify; it
    // is moved and reconfigured on every request.
    if (!m_presenterToolBar)
        m_presenterToolBar = new EditPresenterToolBar(m_services, window(), this);
    m_presenterToolBar->locate(globalRectOfDeviceBounds(rect), globalViewRect());
    m_presenterToolBar->setConfig(tool);
    m_presenterToolBar->show();
}

void SceneViewport::hidePresenterToolBar()
{
    if (!m_presenterToolBar)
        return;
    // The request may come from inside the toolbar's own handlers: hide now, delete later.
    EditPresenterToolBar* toolBar = m_presenterToolBar;
    // The pointer is cleared before hiding, so a nested call finds no toolbar and the next show
    // creates a new one.
    m_presenterToolBar = nullptr;
    toolBar->hide();
    toolBar->deleteLater();
}

// ---- Time stamp, snapshots, picture-in-picture, drag-out -------------------------------------

void SceneViewport::getTimeStampPropertiess()
{
    // The show mode stays 0 without settings or a stored state, since a missing value converts to
    // 0.
    int state = 0;
    if (m_services.settings) {
        QSettings* settings = m_services.settings->settings();
        // The group is closed right after the read, so later reads of the shared settings are not
        // made inside the time stamp group.
        settings->beginGroup(SGroup::TimeStamp);
        state = settings->value(SKey::State).toInt();
        settings->endGroup();
    }
    TimeStampProperties properties{TimeStampProperties::ShowMode(state), kTimeStampFont, kTimeStampFormat};
    if (EngineInterface* engine = engineClient())
        emit engine->setTimeStampProperties(properties);
}

void SceneViewport::beginSnapShotDraw(const QUuid& tag, const SnapShotProperties& prop, bool useAnnotations)
{
    Q_UNUSED(tag)
    Q_UNUSED(useAnnotations)
    int cursor = CursorTypes::Arrow;
    // Rectangle and free-shape snapshots get their own cursors; any other kind keeps the arrow.
    if (prop == SnapShotProperties::Rectangle)
        cursor = CursorTypes::SnapRect;
    else if (prop == SnapShotProperties::FreeShape)
        cursor = CursorTypes::SnapFree;
    requestCursor(cursor);
    // While this is set, sceneTakesEverything sends every mouse event straight to ViewOut,
    // skipping drag-out and panning.
    m_snapshotDrawMode = true;
}

void SceneViewport::endSnapShotDraw(const QUuid& tag)
{
    Q_UNUSED(tag)
    requestCursor(CursorTypes::Restore);
    // Requests the Restore cursor and returns mouse handling to the normal path.
    m_snapshotDrawMode = false;
}

void SceneViewport::beginPipTransform(const QString& cameraId)
{
    // The flag is set before the engine hears of it, so input arriving from then on already goes
    // to ViewOut; double clicks of any button are forwarded too.
    m_pipTransformMode = true;
    if (EngineInterface* engine = engineClient())
        emit engine->beginPipTransform(cameraId);
}

void SceneViewport::endPipTransform(const QString& cameraId)
{
    m_pipTransformMode = false;
    if (EngineInterface* engine = engineClient())
        emit engine->endPipTransform(cameraId);
}


// ---- Pen strokes -----------------------------------------------------------------------------

void SceneViewport::inkBeginStroke(const long& penId, const QPointF& pt)
{
    // Pen strokes reach the scene as left-button mouse signals keyed by the pen id, the same shape
    // as touch strokes.
    emit mousePress(pt, Qt::LeftButton, Qt::NoModifier, int(penId));
}

void SceneViewport::inkContinueStroke(const long& penId, const QVector<QPointF>& points)
{
    std::unordered_map<int, std::vector<QPointF>> locations;
    // Builds a one-entry map {pen id: points}, e.g. pen 7 with three points gives {7: [p1, p2,
    // p3]}; the long id is narrowed to int.
    locations[int(penId)] = std::vector<QPointF>(points.cbegin(), points.cend());
    emit mouseMoveMulti2(locations, Qt::LeftButton, Qt::NoModifier);
}

void SceneViewport::inkEndStroke(const long& penId, const QPointF& pt)
{
    emit mouseRelease(pt, Qt::LeftButton, Qt::NoModifier, int(penId));
}

// ---- Input -----------------------------------------------------------------------------------

bool SceneViewport::event(QEvent* event)
{
    // Touch and gestures arrive as the platform's mouse and wheel events; the handlers below
    // are reached only when a caller routes those events to them.
    return ViewOut::event(event);
}

void SceneViewport::rewriteToDevicePixels(QMouseEvent* event) const
{
    // Every mouse handler calls this first, so the stroke check, pan steps and emitted positions
    // are all in device pixels.
    const qreal ratio = deviceRatio();
    const QPoint logical = roundedPoint(event->localPos()).toPoint();
    // The logical position is rounded first and the mapped point rounded again: (10.4, 20.6) at
    // ratio 1.5 becomes (10, 21), then (15, 32).
    const QPoint device = QTransform::fromScale(ratio, ratio).map(logical);
    event->setLocalPos(QPointF(device));
}

bool SceneViewport::strokeSourceTakes(const QMouseEvent* event) const
{
    // When the stroke source claims the point, the handlers drop the event; the source's own
    // begin, continue and end signals carry it.
    return m_strokeInput && m_strokeInput->handlesPoint(event->localPos());
}

bool SceneViewport::acceptsPointerInput() const
{
    const QWidget* active = QApplication::activeWindow();
    // Checked only on press: presses while any other kind of window is active are swallowed.
    return active && (qobject_cast<const QMainWindow*>(active) || active->inherits("PipSettings"));
}

bool SceneViewport::sceneTakesEverything() const
{
    // In these two modes every mouse event goes to ViewOut unchanged.
    return m_pipTransformMode || m_snapshotDrawMode;
}

void SceneViewport::mousePressEvent(QMouseEvent* event)
{
    rewriteToDevicePixels(event);
    if (strokeSourceTakes(event))
        return;
    const QWidget* active = QApplication::activeWindow();
    qCDebug(lcView) << "SceneViewport::mousePressEvent" << event->buttons() << (active ? active->objectName() : QString());
    if (!acceptsPointerInput()) {
        event->accept();
        return;
    }
    if (sceneTakesEverything()) {
        ViewOut::mousePressEvent(event);
        return;
    }
    // The application's current modifiers are read, not the event's. A middle press, or a left
    // press with Alt held, starts a drag-out candidate.
    const bool altHeld = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    const bool dragOut =
        event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && altHeld);
    if (!dragOut) {
        // A non-left press, any chosen tool or a pointer-owning presenter tool goes to ViewOut;
        // only a plain left press with NoTool pans.
        if (event->button() != Qt::LeftButton || m_tool != NoTool || presenterToolOwnsMouse()) {
            ViewOut::mousePressEvent(event);
            return;
        }
        m_panning = true;
        m_lastPanPosition = event->localPos();
        if (EngineInterface* engine = engineClient())
            emit engine->beginPanViewport(m_lastPanPosition);
        return;
    }
    // Nothing is emitted yet: the press only marks where a drag-out would start.
    m_dragCandidate = true;
    m_dragStart = roundedPoint(event->localPos()).toPoint();
}

void SceneViewport::mouseMoveEvent(QMouseEvent* event)
{
    rewriteToDevicePixels(event);
    if (strokeSourceTakes(event))
        return;
    if (sceneTakesEverything()) {
        ViewOut::mouseMoveEvent(event);
        return;
    }
    const QPointF position = roundedPoint(event->localPos());
    // The drag starts once the Manhattan distance reaches the start distance, e.g. from (100, 100)
    // to (104, 103) is 7, below a distance of 10.
    if (m_dragCandidate
        && (position.toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        beginToDrag();
        m_dragCandidate = false;
        event->accept();
        return;
    }
    // Below that distance a drag candidate falls through; when not panning, the move is sent under
    // id 0.
    if (m_panning) {
        // Each move pans by the step since the last one, e.g. last (50, 40) and now (53, 38) gives
        // (3, -2).
        if (EngineInterface* engine = engineClient())
            emit engine->panViewportBy(event->localPos() - m_lastPanPosition);
        m_lastPanPosition = event->localPos();
        return;
    }
    // Mouse moves take the scene's multi-point stroke path.
    emit mouseMoveMulti2({{0, {position}}}, event->buttons(), event->modifiers());
}

void SceneViewport::mouseReleaseEvent(QMouseEvent* event)
{
    rewriteToDevicePixels(event);
    if (strokeSourceTakes(event))
        return;
    qCDebug(lcView) << "SceneViewport::mouseReleaseEvent" << event->buttons();
    // Outside the take-everything modes, a release clears any drag candidate, and a pan ends with
    // endPanViewport without reaching ViewOut; every other release goes to ViewOut.
    if (!sceneTakesEverything()) {
        m_dragCandidate = false;
        if (m_panning) {
            if (EngineInterface* engine = engineClient())
                emit engine->endPanViewport();
            m_panning = false;
            return;
        }
    }
    ViewOut::mouseReleaseEvent(event);
}

void SceneViewport::mouseDoubleClickEvent(QMouseEvent* event)
{
    rewriteToDevicePixels(event);
    EngineInterface* engine = engineClient();
    const QPointF position = roundedPoint(event->localPos());
    // During a picture-in-picture transform every double click goes to the engine. Otherwise only
    // left clicks count, and with NoTool and neither spotlight nor magnify (the laser included)
    // the click resets the view transform instead.
    if (!m_pipTransformMode) {
        if (event->button() != Qt::LeftButton)
            return;
        const int presenter = currentPresenterTool();
        if (m_tool == NoTool && presenter != PresenterControl::PresenterTool::SpotLight
            && presenter != PresenterControl::PresenterTool::Magnify) {
            if (engine)
                emit engine->resetTransform();
            return;
        }
    }
    if (engine)
        emit engine->mouseDoubleClick(position, event->buttons(), event->modifiers());
}

void SceneViewport::wheelEvent(QWheelEvent* event)
{
    // Only a wheel turned with no button held is passed on; an ignored event propagates to the
    // parent widget.
    if (event->buttons() == Qt::NoButton)
        emit wheeled(*event);
    else
        event->ignore();
}

void SceneViewport::keyPressEvent(QKeyEvent* event)
{
    // The sequence joins the application's modifiers with the key, e.g. Ctrl held with V gives
    // Ctrl+V, which is then checked against the platform's bindings.
    const QKeySequence pressed(int(QGuiApplication::keyboardModifiers()) | event->key());
    const auto matches = [&pressed](const QKeySequence& wanted) {
        return pressed.matches(wanted) != QKeySequence::NoMatch;
    };
    // Any open object toolbar counts as a selected item.
    const bool itemSelected = !m_objectToolBars.isEmpty();
    EngineInterface* engine = engineClient();
    if (itemSelected
        && (matches(QKeySequence::fromString(QStringLiteral("Ctrl+Backspace"), QKeySequence::NativeText))
            || QKeySequence::keyBindings(QKeySequence::Delete).contains(pressed))) {
        // Delete goes through the gui's confirmation signal rather than straight to the engine.
        if (GuiInterface* gui = guiClient())
            emit gui->confirmAndDeleteSelectedObject();
        return;
    }
    if (QKeySequence::keyBindings(QKeySequence::Paste).contains(pressed)) {
        if (engine) {
            // Without clipboard data an empty QMimeData is pasted, and the object is placed at the
            // view centre; the paste and copy keys are consumed even without an engine.
            const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            QMimeData empty;
            emit engine->addObject(clipboard ? *clipboard : empty, ObjectPosition::ViewCenter, QRectF());
        }
        return;
    }
    if (QKeySequence::keyBindings(QKeySequence::Copy).contains(pressed)) {
        if (engine)
            emit engine->copyObjectToClipboard();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SceneViewport::tabletEvent(QTabletEvent* event)
{
    qCDebug(lcView) << "SceneViewport::tabletEvent" << event;
    // Ignoring the event makes Qt send the matching synthesized mouse event, so tablet input takes
    // the mouse path.
    event->ignore();
}

// ---- Touch and pinch (reached only when a caller routes those events here) -------------------

void SceneViewport::touchBegin(QTouchEvent* event)
{
    // Each touch id keeps one open stroke whose vector holds only its latest point.
    m_touchStrokes.clear();
    const auto points = event->touchPoints();
    for (const QTouchEvent::TouchPoint& point : points) {
        // A repeated id in one event presses only once.
        if (m_touchStrokes.count(point.id()))
            continue;
        m_touchStrokes[point.id()] = {point.pos()};
        emit mousePress(point.pos(), Qt::LeftButton, event->modifiers(), point.id());
    }
    m_touchCount = points.size();
}

void SceneViewport::touchUpdate(QTouchEvent* event)
{
    const auto points = event->touchPoints();
    // Strokes open or close only when the point count changes. More points than open strokes
    // presses the new ids; otherwise strokes whose id vanished are released at their last point,
    // e.g. open {1, 2} with points {2} releases 1.
    if (points.size() != m_touchCount) {
        m_touchCount = points.size();
        if (points.size() > int(m_touchStrokes.size())) {
            for (const QTouchEvent::TouchPoint& point : points) {
                if (m_touchStrokes.count(point.id()))
                    continue;
                m_touchStrokes[point.id()] = {point.pos()};
                emit mousePress(point.pos(), Qt::LeftButton, Qt::NoModifier, point.id());
            }
        } else {
            for (auto it = m_touchStrokes.begin(); it != m_touchStrokes.end();) {
                const int id = it->first;
                const bool present = std::any_of(points.cbegin(), points.cend(),
                                                 [id](const QTouchEvent::TouchPoint& p) { return p.id() == id; });
                if (present) {
                    ++it;
                    continue;
                }
                emit mouseRelease(it->second.back(), Qt::LeftButton, event->modifiers(), id);
                it = m_touchStrokes.erase(it);
            }
        }
    }
    // Each open stroke then holds just its current position, and the whole map is emitted so every
    // finger moves in one signal.
    for (const QTouchEvent::TouchPoint& point : points) {
        auto open = m_touchStrokes.find(point.id());
        if (open != m_touchStrokes.end())
            open->second = {point.pos()};
    }
    emit mouseMoveMulti2(m_touchStrokes, Qt::LeftButton, event->modifiers());
}

void SceneViewport::touchEnd(QTouchEvent* event)
{
    Q_UNUSED(event)
    for (const auto& stroke : m_touchStrokes) {
        // Every still-open stroke is released at its last point and counted off the point count.
        --m_touchCount;
        emit mouseRelease(stroke.second.back(), Qt::LeftButton, Qt::NoModifier, stroke.first);
    }
    m_touchStrokes.clear();
}

void SceneViewport::pinch(QGestureEvent* event)
{
    auto* gesture = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    // A missing pinch or a factor of exactly 1 changes nothing.
    if (!gesture || gesture->scaleFactor() == 1.0)
        return;
    // The centre is mapped from screen to widget coordinates, without the device-pixel scaling the
    // mouse handlers apply.
    const QPoint centre = mapFromGlobal(gesture->centerPoint().toPoint());
    emit gestureZoom(QPointF(centre), gesture->scaleFactor());
    event->accept();
}
