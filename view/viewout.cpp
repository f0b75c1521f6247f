/*
 * Shows the scene's composed picture and overlays, and passes input and size changes to the scene.
 * connectScene links this view's mouse and changeView signals to the scene, and the scene's redraw
 * request to forceUpdateView. The countdown drawer and the presenter manager are linked to
 * forceUpdateView as well. A resize goes to the transform manager at once; the scene and the
 * overlays get the new device size only when the resize debounce fires, or when applyResize forces
 * it. Painting draws the scene's result image through imageToWidgetTransform, fills the exposed
 * area the image does not cover, and draws the overlays in device pixels. The m_painting flag, set
 * in event() for each paint event, turns a redraw asked for during painting into a scheduled
 * update.
 */
#include "view/viewout.h"

#include "camera/transformmanager.h"
#include "core/debounce.h"
#include "engine/drawenginescene.h"
#include "engine/presentermanager.h"
#include "recording/countdownrecorddrawer.h"
#include "snapshots/snapshotdrawer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QtMath>

namespace {
// Milliseconds the resize debounce waits before recalcViewTransformMatrix runs; resizeEvent
// restarts it on every resize.
constexpr int kResizeDebounceMs = 10;
}  // namespace

ViewOut::ViewOut(QWidget* parent)
    : SceneView(parent)
    , m_resizeDebounce(new Debounce(kResizeDebounceMs, this))
{
    QPalette black = palette();
    black.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black));
    setPalette(black);
    setAutoFillBackground(true);
    // The paint fills what the picture leaves free itself; a background fill under a picture
    // that covers the view would double the cost of every frame.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Each debounce timeout sends the current device size out through recalcViewTransformMatrix.
    connect(m_resizeDebounce, &Debounce::timeout, this, &ViewOut::recalcViewTransformMatrix);
    // The size goes out once even when no resize ever comes.
    m_resizeDebounce->startIfIdle();
}

ViewOut::~ViewOut()
{
    // Cuts the signal links to the scene if it still exists; the QPointer reads null once the
    // scene is gone, and then nothing is done.
    disconnectScene();
}

bool ViewOut::isPreview() const
{
    return m_preview;
}

void ViewOut::setPreview(bool preview)
{
    m_preview = preview;
}

qreal ViewOut::deviceRatio() const
{
    // A preview uses ratio 1. Otherwise the ratio is the application-wide one, not the ratio of
    // the screen this widget is on.
    return m_preview ? 1.0 : qApp->devicePixelRatio();
}

QSize ViewOut::paintedSize() const
{
    const qreal ratio = deviceRatio();
    // Example: ratio 1.5 and width 101 give int(151.5) = 151 device pixels.
    return QSize(int(ratio * width()), int(ratio * height()));
}

void ViewOut::setScene(DrawEngineScene* scene)
{
    // Setting the same scene again keeps its connections and sends no size.
    if (scene == m_scene)
        return;
    // The old scene is disconnected first, so it stops getting this view's signals before the new
    // one is linked.
    disconnectScene();
    m_scene = scene;
    if (!m_scene)
        return;
    connectScene();
    // A new scene gets the current device size at once instead of waiting for the next resize.
    recalcViewTransformMatrix();
}

void ViewOut::connectScene()
{
    DrawEngineScene* scene = m_scene;
    connect(this, &ViewOut::changeView, scene, &DrawEngineScene::changeView);
    connect(this, &ViewOut::mousePress, scene, &DrawEngineScene::mousePress);
    connect(this, &ViewOut::mouseMove, scene, &DrawEngineScene::mouseMove);
    connect(this, &ViewOut::mouseRelease, scene, &DrawEngineScene::mouseRelease);
    connect(this, &ViewOut::mouseMoveMulti2, scene, &DrawEngineScene::mouseMoveMulti2);
    // The scene's redraw request repaints this view at once, or schedules a repaint while a paint
    // is running.
    connect(scene, &DrawEngineScene::redrawViewImg, this, &ViewOut::forceUpdateView);
}

void ViewOut::disconnectScene()
{
    if (!m_scene)
        return;
    // Both directions are cut. This removes every link from this view to the scene, as well as the
    // scene's redraw link back.
    disconnect(this, nullptr, m_scene.data(), nullptr);
    disconnect(m_scene.data(), nullptr, this, nullptr);
}

void ViewOut::setSnapshotDrawer(const QSharedPointer<SnapShotDrawer>& drawer)
{
    m_snapshotDrawer = drawer;
}

void ViewOut::setCountdownRecordDrawer(const QSharedPointer<CountdownRecordDrawer>& drawer)
{
    // The same drawer keeps its single existing redraw link, so it is never connected twice.
    if (drawer == m_countdownDrawer)
        return;
    // The previous drawer is unlinked before it is dropped, so its redraw no longer repaints this
    // view.
    resetCountdownRecordDrawer();
    m_countdownDrawer = drawer;
    if (m_countdownDrawer)
        connect(m_countdownDrawer.data(), &CountdownRecordDrawer::redraw, this, &ViewOut::forceUpdateView);
}

void ViewOut::resetCountdownRecordDrawer()
{
    if (m_countdownDrawer)
        disconnect(m_countdownDrawer.data(), &CountdownRecordDrawer::redraw, this, &ViewOut::forceUpdateView);
    m_countdownDrawer.reset();
}

void ViewOut::setPresenterManager(const QSharedPointer<PresenterManager>& manager)
{
    if (manager == m_presenterManager)
        return;
    disconnectPresenterManager();
    m_presenterManager = manager;
    connectPresenterManager();
}

void ViewOut::connectPresenterManager()
{
    // UniqueConnection keeps a second link from forming when the public connectPresenterManager is
    // called on a manager that is already linked.
    if (m_presenterManager)
        connect(m_presenterManager.data(), &PresenterManager::redrawView, this, &ViewOut::forceUpdateView,
                Qt::UniqueConnection);
}

void ViewOut::disconnectPresenterManager()
{
    if (m_presenterManager)
        disconnect(m_presenterManager.data(), &PresenterManager::redrawView, this, &ViewOut::forceUpdateView);
}

void ViewOut::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    // No signals are linked; the manager is only read in imageToWidgetTransform, paintEvent and
    // resizeEvent.
    if (manager != m_transformManager)
        m_transformManager = manager;
}

void ViewOut::resetTransformManager()
{
    m_transformManager.reset();
}

DrawEngineScene* ViewOut::scene() const
{
    return m_scene;
}

QSharedPointer<TransformManager> ViewOut::transformManager() const
{
    return m_transformManager;
}

void ViewOut::applyResize()
{
    // With no debounce pending, the current size has already gone out, so nothing is sent.
    if (!m_resizeDebounce->isPending())
        return;
    // Cancelling first stops the timer from sending the same size a second time.
    m_resizeDebounce->cancel();
    recalcViewTransformMatrix();
}

QTransform ViewOut::imageToWidgetTransform() const
{
    const qreal ratio = deviceRatio();
    // Scaling by 1/ratio turns device pixels into logical pixels; at ratio 2, the view point (800,
    // 600) lands at (400, 300). The frame-to-view transform applies first, then this scale.
    const QTransform toWidget = QTransform::fromScale(1 / ratio, 1 / ratio);
    // Without a transform manager the picture is taken as already in view pixels.
    return m_transformManager ? m_transformManager->frameToViewTransform() * toWidget : toWidget;
}

void ViewOut::forceUpdateView()
{
    // A repaint from inside a paint would recurse (Qt drops it with a warning): schedule one.
    if (m_painting)
        update();
    else
        repaint();
}

void ViewOut::repaintPartial(const QRect& rectToRedraw)
{
    update(rectToRedraw);
}

void ViewOut::updateScedulle()
{
    // Schedules a full repaint; Qt merges several such calls into one paint.
    update();
}

void ViewOut::recalcViewTransformMatrix()
{
    const QSize size = paintedSize();
    // A view with no area, such as one not laid out yet, sends nothing and leaves the size for a
    // later call.
    if (size.width() < 1 || size.height() < 1)
        return;
    // The scene hears first, then the snapshot and countdown overlays, all with the same device
    // size.
    emit changeView(size);
    if (m_snapshotDrawer)
        m_snapshotDrawer->changeView(size);
    if (m_countdownDrawer)
        m_countdownDrawer->changeView(size);
    m_resizePending = false;
}

void ViewOut::resizeEvent(QResizeEvent* event)
{
    event->accept();
    m_resizePending = true;
    // Only the transform manager learns the new size immediately; the scene and overlays wait for
    // the debounce.
    if (m_transformManager)
        m_transformManager->setViewSize(paintedSize());
    m_resizeDebounce->restart();
}

void ViewOut::mousePressEvent(QMouseEvent* event)
{
    // The position is in logical widget pixels, rounded to whole pixels: (10.6, 3.4) becomes (11,
    // 3). buttons() on a press already includes the pressed button.
    emit mousePress(QPointF(qRound(event->localPos().x()), qRound(event->localPos().y())), event->buttons(),
                    event->modifiers(), 0);
}

void ViewOut::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMove(QPointF(qRound(event->localPos().x()), qRound(event->localPos().y())), event->buttons(),
                   event->modifiers());
}

void ViewOut::mouseReleaseEvent(QMouseEvent* event)
{
    // The button released, not those still held.
    emit mouseRelease(QPointF(qRound(event->localPos().x()), qRound(event->localPos().y())), event->button(),
                      event->modifiers(), 0);
}

void ViewOut::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit mouseDoubleClick(QPointF(qRound(event->localPos().x()), qRound(event->localPos().y())), event->buttons(),
                          event->modifiers());
}

bool ViewOut::event(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QWidget::event(event);
    // Whatever paints during this event (the overlays, a derived view) may ask for a redraw.
    const QScopedValueRollback<bool> painting(m_painting, true);
    // The rollback puts the flag back to its earlier value when the event ends, so a nested paint
    // event does not clear it early.
    return QWidget::event(event);
}

void ViewOut::paintEvent(QPaintEvent* event)
{
    event->accept();
    QPainter painter(this);
    // Without a scene or a picture, the exposed area is only filled black, and no overlays are
    // drawn.
    const QImage* image = m_scene ? m_scene->resultImage() : nullptr;
    if (!image || image->isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    const qreal ratio = deviceRatio();
    const QTransform deviceToWidget = QTransform::fromScale(1 / ratio, 1 / ratio);
    const QTransform imageToWidget = imageToWidgetTransform();
    const bool recordMode = m_transformManager && m_transformManager->isRecordMode();
    const QRect exposed = event->rect();

    // Only what the picture leaves free is filled (the view is opaque and not auto-filled):
    // black, or the hatch beside a recorded frame.
    const QRectF covered = imageToWidget.mapRect(QRectF(image->rect()));
    // Shrinks the covered area to the whole pixels fully inside the picture. Covered left 10.3 and
    // right 110.7 give columns 11 to 109 (QRect's right edge is inclusive), so the partly covered
    // edge pixels are filled too.
    const QRect inside(QPoint(qCeil(covered.left()), qCeil(covered.top())),
                       QPoint(qFloor(covered.right()) - 1, qFloor(covered.bottom()) - 1));
    // Only exposed pixels outside that rectangle get filled; an exposure lying wholly inside the
    // picture gives an empty region.
    const QRegion uncovered = QRegion(exposed).subtracted(QRegion(inside));
    const QBrush free = recordMode ? QBrush(Qt::black, Qt::DiagCrossPattern) : QBrush(Qt::black);
    for (const QRect& band : uncovered) {
        painter.fillRect(band, Qt::black);
        if (recordMode)
            painter.fillRect(band, free);
    }

    painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
    // save and restore keep the picture's transform and clip away from the overlays painted
    // afterwards.
    painter.save();
    // Outside a recording the picture is in view pixels: one image pixel per device pixel.
    painter.setTransform(recordMode ? imageToWidget : deviceToWidget);
    // The exposed rectangle is mapped back through imageToWidget into image pixels and grown by
    // one pixel on each side for rounding, so the draw is clipped to about the part that needs
    // repainting.
    const QRect clip = imageToWidget.inverted().mapRect(QRectF(exposed)).toAlignedRect().adjusted(-1, -1, 1, 1);
    painter.setClipRect(clip, Qt::ReplaceClip);
    painter.drawImage(QPointF(0, 0), *image);
    painter.restore();

    // Overlays paint in device pixels of the view, the same units as the size sent with
    // changeView.
    painter.setTransform(deviceToWidget);
    paintOverlays(painter);
}

void ViewOut::paintOverlays(QPainter& painter)
{
    // The snapshot region is drawn first, so the countdown and presenter drawings lie over it.
    if (m_snapshotDrawer)
        m_snapshotDrawer->draw(painter);
    // The countdown darkens the view under the presenter layer, so the laser and the time
    // stamp stay visible over it.
    if (m_countdownDrawer)
        m_countdownDrawer->draw(painter);
    if (m_presenterManager)
        m_presenterManager->drawOnView(painter);
}
