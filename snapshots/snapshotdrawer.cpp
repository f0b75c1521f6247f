/*
 * Runs the snapshot overlay: the engine's begin, redraw, end and request signals arrive through
 * connectServer, mouse calls shape the polygon, and results leave as signals on the GUI or engine
 * interface. Rectangle and free-shape draws collect view points and, on release, ask the engine
 * for the region, with a single-shot timer rejecting the draw when no picture comes back. Document
 * draws freeze a camera frame and seed four corners from DocumentScanner or from an inset default.
 * The user drags a corner, an edge or the whole shape, and the picture polygon is kept in step
 * through the inverse of pictureToView. On request the page is straightened and turned to the
 * view's rotation. m_active, m_mode and m_tag gate every handler, so nothing reacts before
 * beginSnapShotDraw.
 */
#include "snapshots/snapshotdrawer.h"

#include "camera/cameramanager.h"
#include "camera/transformmanager.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"
#include "snapshots/documentscanner.h"
#include "snapshots/snapshotslog.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

namespace {

// Default for m_replyTimer, which setRegionReplyTimeout can change.
constexpr int RegionReplyTimeoutMs = 5000;
// Corner handles: pick radius and the outer and inner disc, in logical pixels.
constexpr qreal CornerHitRadius = 10;
// Both radii are multiplied by dpr() in draw: the translucent outer disc is painted first, then
// the opaque inner one over it.
constexpr qreal HandleOuterRadius = 9;
constexpr qreal HandleInnerRadius = 6;
// The square around a press that picks an edge, in device pixels.
constexpr qreal EdgeSquare = 4;

}  // namespace

SnapShotDrawer::SnapShotDrawer(QObject* parent)
    : QObject(parent)
{
    // Single-shot, so each region request gets at most one timeout.
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(RegionReplyTimeoutMs);
    connect(&m_replyTimer, &QTimer::timeout, this, &SnapShotDrawer::regionReplyTimedOut);
}

SnapShotDrawer::~SnapShotDrawer() = default;

void SnapShotDrawer::connectServer(const EngineInterface* server)
{
    if (!server)
        return;
    // Kept non-const because mouseRelease emits the engine's getSnapshotFree and getSnapshotRect
    // signals through it.
    m_engine = const_cast<EngineInterface*>(server);
    connect(server, &EngineInterface::beginSnapShotDraw, this, &SnapShotDrawer::beginSnapShotDraw);
    connect(server, &EngineInterface::redrawSnapShot, this, &SnapShotDrawer::draw);
    connect(server, &EngineInterface::endSnapShotDraw, this, &SnapShotDrawer::endSnapShotDraw);
    connect(server, &EngineInterface::requestSnapShot, this, &SnapShotDrawer::requestSnapShot);
}

void SnapShotDrawer::disconnectServer(const EngineInterface* server)
{
    if (!server)
        return;
    // Drops every connection from any of server's signals to any slot of this object.
    disconnect(server, nullptr, this, nullptr);
    if (m_engine == server)
        m_engine = nullptr;
}

void SnapShotDrawer::connectGui(GuiInterface* gui)
{
    m_gui = gui;
}

void SnapShotDrawer::disconnectGui(GuiInterface* gui)
{
    if (m_gui == gui)
        m_gui = nullptr;
}

void SnapShotDrawer::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    // Setting the same manager again keeps the existing connection instead of adding a second
    // updateRequest connection.
    if (manager == m_transformManager)
        return;
    // The old manager's updateRequest stops reaching updatePolygon before the new manager is
    // connected.
    disconnect(m_transformConnection);
    m_transformManager = manager;
    if (manager)
        m_transformConnection =
            connect(manager.data(), &TransformManager::updateRequest, this, &SnapShotDrawer::updatePolygon);
}

void SnapShotDrawer::setCameraManager(const QSharedPointer<CameraManager>& manager)
{
    m_cameraManager = manager;
}

void SnapShotDrawer::setScene(DrawEngineScene* scene)
{
    m_scene = scene;
}

void SnapShotDrawer::setAnnotationLayerSource(std::function<QImage()> source)
{
    m_annotationLayerSource = std::move(source);
}

void SnapShotDrawer::changeView(const QSize& size)
{
    // For example, QSize(0, 600) is ignored and the previous rectangle stays.
    if (size.width() > 0 && size.height() > 0)
        m_viewRect = QRectF(0, 0, size.width(), size.height());
}

qreal SnapShotDrawer::dpr() const
{
    // Only a positive override wins; the default 0 falls back to the application's ratio.
    return m_dprOverride > 0 ? m_dprOverride : qApp->devicePixelRatio();
}

QTransform SnapShotDrawer::pictureToView() const
{
    if (!m_transformManager)
        return QTransform();
    // Left operand first: a picture point goes through the video transform, then through
    // frame-to-view.
    return m_transformManager->videoTransform() * m_transformManager->frameToViewTransform();
}

void SnapShotDrawer::beginSnapShotDraw(const QUuid& tag, const SnapShotProperties& prop, bool useAnnotations,
    bool snapSetMode)
{
    // Stops any pending timeout, so a reply wait from an earlier draw cannot reject this new tag.
    m_replyTimer.stop();
    m_tag = tag;
    m_active = true;
    m_mode = prop;
    m_viewPolygon.clear();
    m_selectedCorners.clear();
    // Rectangle and free-shape draws stop here, so the frozen picture and the picture polygon are
    // reset only for document draws.
    if (m_mode != SnapShotProperties::Document)
        return;

    m_picturePolygon.clear();
    // An injected frame source takes precedence over the camera manager. With neither, the picture
    // is null.
    if (m_cameraFrameSource)
        m_frozenPicture = m_cameraFrameSource();
    else
        m_frozenPicture = m_cameraManager ? m_cameraManager->lastMainCameraFrame() : QImage();
    // The layer stays null unless annotations are wanted and a source is set; draw and
    // scanDocument skip a null layer.
    m_annotationLayer = useAnnotations && m_annotationLayerSource ? m_annotationLayerSource() : QImage();

    const std::vector<QPoint> found = DocumentScanner().scan(m_frozenPicture);
    if (found.empty()) {
        m_notRecognized = true;
        const int w = m_frozenPicture.width();
        const int h = m_frozenPicture.height();
        // For example, a 1280x720 frame gives insets of 320 and 180, so the corners are (320,180),
        // (960,180), (960,540) and (320,540). A null frame puts all four corners at 0,0.
        const int insetX = int(w * 0.25);
        const int insetY = int(h * 0.25);
        m_picturePolygon << QPointF(insetX, insetY) << QPointF(w - insetX, insetY) << QPointF(w - insetX, h - insetY)
                         << QPointF(insetX, h - insetY);
    } else {
        m_notRecognized = false;
        for (const QPoint& corner : found)
            m_picturePolygon << corner;
    }
    // The view polygon is mapped and a redraw emitted before the dialog is requested.
    updatePolygon();
    if (m_gui)
        emit m_gui->requestSnapShotDialog(m_tag, snapSetMode);
}

void SnapShotDrawer::updatePolygon()
{
    // Also runs on every updateRequest of the transform manager. The camera-pixel corners stay
    // fixed, and their view positions follow the view's rotation and mirror.
    m_viewPolygon = pictureToView().map(m_picturePolygon);
    emit redraw();
}

void SnapShotDrawer::reject()
{
    m_replyTimer.stop();
    if (m_gui)
        emit m_gui->rejectSnapShot(m_tag);
}

void SnapShotDrawer::cancel()
{
    // Does nothing when no draw is open.
    if (m_active)
        reject();
}

void SnapShotDrawer::regionReplyTimedOut()
{
    // Document draws wait for the user, not the engine, so a timeout never rejects them. A timeout
    // after endSnapShotDraw is ignored too.
    if (!m_active || m_mode == SnapShotProperties::Document)
        return;
    qCWarning(lcSnapshots) << "Area snapshot: no picture came back in" << m_replyTimer.interval() << "ms; rejected";
    reject();
}

void SnapShotDrawer::mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    if (!m_active)
        return;
    // Each press starts a new selection; a press that hits nothing leaves the selection empty, so
    // the following drag moves nothing.
    m_selectedCorners.clear();
    m_pressPoint = pos;
    if (buttons & Qt::LeftButton) {
        if (m_mode == SnapShotProperties::Document) {
            pressDocument(pos);
        } else {
            // A rectangle or free shape restarts from the press point.
            m_viewPolygon.clear();
            m_viewPolygon << pos;
        }
    } else if (buttons & Qt::RightButton) {
        reject();
    }
}

void SnapShotDrawer::pressDocument(const QPointF& pos)
{
    // The drag offsets this copy rather than the live polygon, so repeated moves add no error.
    m_pressCopy = m_viewPolygon;
    const int n = m_viewPolygon.size();
    int nearest = -1;
    qreal nearestDistance = 0;
    for (int i = 0; i < n; ++i) {
        const qreal d = QLineF(m_viewPolygon[i], pos).length();
        if (nearest < 0 || d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    // The corner nearest the press is taken only when it lies within CornerHitRadius times dpr():
    // at dpr 2, within 20 device pixels.
    if (nearest >= 0 && nearestDistance < CornerHitRadius * dpr()) {
        m_selectedCorners << nearest;
        return;
    }
    // A press at (100,100) tests the square from (98,98) to (102,102).
    const QPolygonF square(QRectF(pos - QPointF(EdgeSquare / 2, EdgeSquare / 2), QSizeF(EdgeSquare, EdgeSquare)));
    for (int i = 0; i < n; ++i) {
        // Wraps around, so with four corners, i = 3 pairs with corner 0.
        const int next = (i + 1) % n;
        // A two-point polygon stands in for the edge segment. Both of its corners are selected, so
        // the edge moves as a whole.
        if (QPolygonF(QVector<QPointF>{m_viewPolygon[i], m_viewPolygon[next]}).intersects(square)) {
            m_selectedCorners << i << next;
            return;
        }
    }
    // A press inside the quadrilateral selects every corner, so the whole shape moves. A press
    // outside selects nothing.
    if (m_viewPolygon.containsPoint(pos, Qt::OddEvenFill)) {
        for (int i = 0; i < n; ++i)
            m_selectedCorners << i;
    }
}

void SnapShotDrawer::mouseChange(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    if (!m_active || !(buttons & Qt::LeftButton))
        return;
    if (m_mode == SnapShotProperties::Document) {
        // Any drag hides the "not recognized" message.
        m_notRecognized = false;
        const QPointF shift = pos - m_pressPoint;
        for (int index : qAsConst(m_selectedCorners)) {
            if (index < m_pressCopy.size() && index < m_viewPolygon.size())
                m_viewPolygon[index] = m_pressCopy[index] + shift;
        }
        // Moved corners are mapped back to camera pixels, so scanDocument straightens what the
        // user sees.
        m_picturePolygon = pictureToView().inverted().map(m_viewPolygon);
    } else {
        QPointF point = pos;
        if (!m_viewRect.contains(point)) {
            // Clamped into the view and truncated: in an 800x600 view, (900,-5) becomes (800,0).
            point.setX(int(qBound(m_viewRect.left(), point.x(), m_viewRect.left() + m_viewRect.width())));
            point.setY(int(qBound(m_viewRect.top(), point.y(), m_viewRect.top() + m_viewRect.height())));
        }
        // Rectangle mode appends too; only the first and last points are used.
        m_viewPolygon << point;
    }
    emit redraw();
}

void SnapShotDrawer::mouseRelease(const QPointF&, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    if (!m_active)
        return;
    // A right-button release rejects only when a GUI is connected.
    if ((buttons & Qt::RightButton) && m_gui) {
        reject();
        return;
    }
    if (!(buttons & Qt::LeftButton))
        return;
    // A document release does nothing: the page leaves only through requestSnapShot.
    if (m_mode == SnapShotProperties::Document)
        return;
    // Copied and cleared, so the outline disappears while the engine answers.
    const QPolygonF region = m_viewPolygon;
    m_viewPolygon.clear();
    // A click with no drag leaves at most one point, which counts as no region. Without an engine
    // the draw is also rejected.
    if (region.size() <= 1 || !m_engine) {
        reject();
    } else if (m_mode == SnapShotProperties::FreeShape) {
        // The timer starts before the emit: a reply that arrives during the emit reaches
        // endSnapShotDraw, which then stops the timer.
        m_replyTimer.start();
        emit m_engine->getSnapshotFree(m_tag, region);
    } else if (m_mode == SnapShotProperties::Rectangle) {
        m_replyTimer.start();
        // Normalized, so an upward drag from (200,150) to (100,50) becomes QRectF(100,50,100,100).
        emit m_engine->getSnapshotRect(m_tag, QRectF(region.first(), region.last()).normalized());
    } else {
        reject();
    }
}

void SnapShotDrawer::mouseDoubleClick(const QPointF&, Qt::MouseButtons, Qt::KeyboardModifiers) {}

void SnapShotDrawer::draw(QPainter& painter)
{
    if (!m_active)
        return;
    const qreal ratio = dpr();
    // The polygon is in device pixels. Scaling by 1/ratio paints, at ratio 2, the point (200,100)
    // at logical (100,50).
    const QTransform toDevice = QTransform::fromScale(ratio, ratio).inverted();
    painter.save();
    // Primitives stay aliased on the raster engine, as the old high-quality hint left them.
    painter.setRenderHints(QPainter::TextAntialiasing);

    if (m_mode == SnapShotProperties::Document) {
        // Both images are in camera pixels, so they are drawn through pictureToView and then the
        // device scale.
        painter.setTransform(pictureToView() * toDevice);
        // The picture is painted first and the annotation layer over it.
        for (const QImage* layer : {&m_frozenPicture, &m_annotationLayer}) {
            if (!layer->isNull())
                painter.drawImage(QRectF(layer->rect()), *layer, QRectF(layer->rect()));
        }
    }

    painter.setTransform(toDevice);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::NoBrush);
    // Only a document polygon of exactly four points is outlined below.
    if (m_mode == SnapShotProperties::FreeShape) {
        painter.drawPolygon(m_viewPolygon, Qt::OddEvenFill);
    } else if (m_mode == SnapShotProperties::Rectangle && !m_viewPolygon.isEmpty()) {
        const QRectF rect(m_viewPolygon.first(), m_viewPolygon.last());
        painter.drawRects(&rect, 1);
    } else if (m_mode == SnapShotProperties::Document && m_viewPolygon.size() == 4) {
        // The first point is repeated so the subpath is explicitly closed.
        QPolygonF closed = m_viewPolygon;
        closed << closed.first();
        // With odd-even fill, the view rectangle minus the quadrilateral is shaded: everything
        // outside the page is dimmed.
        QPainterPath dim;
        dim.setFillRule(Qt::OddEvenFill);
        dim.addRect(m_viewRect);
        dim.addPolygon(closed);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QStringLiteral("#bb000000")));
        painter.drawPath(dim);

        // A cosmetic pen keeps its width of int(ratio) device pixels whatever the transform.
        QPen outline(QColor(QStringLiteral("#fff5f5f5")), int(ratio));
        outline.setCosmetic(true);
        outline.setJoinStyle(Qt::MiterJoin);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(closed);

        painter.setPen(Qt::NoPen);
        for (const QPointF& corner : qAsConst(m_viewPolygon)) {
            for (const auto& [radius, colour] : {std::pair<qreal, const char*>{HandleOuterRadius, "#88ffffff"},
                     std::pair<qreal, const char*>{HandleInnerRadius, "#ffffffff"}}) {
                // At ratio 2 the discs have radii of 18 and 12.
                const qreal r = radius * ratio;
                painter.setBrush(QColor(QLatin1String(colour)));
                painter.drawEllipse(QRectF(corner - QPointF(r, r), corner + QPointF(r, r)));
            }
        }

        if (m_notRecognized) {
            QFont font(QStringLiteral("Roboto"));
            font.setPixelSize(int(18 * ratio));
            font.setWeight(QFont::Normal);
            const QString text = tr("The document wasn't recognized. Please, choose manually or discard this action.");
            QPainterPath textPath;
            // The path only measures the text's bounds.
            textPath.addText(QPointF(), font, text);
            const QRectF textBounds = textPath.boundingRect();
            const QRectF bounds = m_viewPolygon.boundingRect();
            // Centred over the polygon's bounding box and raised by the text's height: with the
            // box at left 100 and width 400 and a 300-wide text, x is 150.
            const QPointF baseline(bounds.left() + int((bounds.width() - textBounds.width()) * 0.5),
                bounds.top() - int(textBounds.height()));
            painter.setPen(outline);
            painter.setFont(font);
            painter.drawText(baseline, text);
        }
    }
    painter.restore();
}

void SnapShotDrawer::endSnapShotDraw()
{
    m_replyTimer.stop();
    m_viewPolygon.clear();
    // While inactive, mouse, draw, cancel and timeout calls all return at once until the next
    // begin.
    m_active = false;
}

void SnapShotDrawer::requestSnapShot(const QUuid&)
{
    // The tag is not checked; the page always goes out under m_tag.
    scanDocument();
}

void SnapShotDrawer::scanDocument()
{
    // The annotations go onto a copy: a second request in the same draw must not draw them twice.
    QImage picture = m_frozenPicture;
    if (!picture.isNull() && !m_annotationLayer.isNull()) {
        // Any other format is converted to premultiplied ARGB32 before QPainter draws onto it.
        if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32
            && picture.format() != QImage::Format_ARGB32)
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The layer is in camera pixels already, each annotation over the pixel the view showed it on.
        QPainter painter(&picture);
        painter.drawImage(QPointF(0, 0), m_annotationLayer);
    }
    // A null page from the warp is handled below.
    const QImage page = DocumentScanner().warpImage(picture, m_picturePolygon);

    QImage result;
    if (!page.isNull()) {
        const int rotation = m_transformManager ? int(m_transformManager->rotation()) : 0;
        const bool quarterTurn = rotation == OrthogonalRotation::Rotate90 || rotation == OrthogonalRotation::Rotate270;
        // A quarter turn swaps the sides: a 600x800 page under Rotate90 gets an 800x600 canvas.
        result = QImage(quarterTurn ? page.size().transposed() : page.size(), page.format());
        result.fill(Qt::transparent);
        QPainter painter(&result);
        // All four steps are requested; each one applies only when the transform manager's
        // matching setting is on.
        painter.setTransform(sceneTransform(page, true, true, true, true));
        painter.drawImage(QPointF(0, 0), page);
    } else {
        qCWarning(lcSnapshots) << "Document snapshot: no page could be straightened (camera picture null:"
                               << m_frozenPicture.isNull() << ")";
    }
    // Emitted even when result is null, so the receiver always hears back for the tag.
    if (m_gui)
        emit m_gui->takeSnapshot(QList<QUuid>{m_tag}, result);
}

QTransform SnapShotDrawer::sceneTransform(const QImage& image, const bool& cameraFlipMirror, const bool& viewMirror,
    const bool& cameraFlipTurn, const bool& viewRotation) const
{
    QTransform result;
    if (!m_transformManager)
        return result;
    const int w = image.width();
    const int h = image.height();
    const int halfW = w / 2;
    const int halfH = h / 2;
    // Mirrors about x = halfW: x becomes 2*halfW - x, so for width 640, x 100 goes to 540.
    const auto mirrored = [&] { return QTransform().translate(halfW, 0).scale(-1, 1).translate(-halfW, 0); };
    // QTransform's methods prepend; written outermost first, so each step reads as its mapping.
    const bool flipMain = m_transformManager->rotateAndFlipMode(true);
    // Both camera-flip steps need the transform manager's main rotate-and-flip mode as well as
    // their own flag.
    if (cameraFlipMirror && flipMain)
        result = result * mirrored();
    if (viewMirror && m_transformManager->mirror())
        result = result * mirrored();
    // Maps (x, y) to (w - x, h - y).
    if (cameraFlipTurn && flipMain)
        result = result * QTransform().translate(w, h).rotate(180);
    if (viewRotation) {
        switch (int(m_transformManager->rotation())) {
        case OrthogonalRotation::Rotate90:
            // The picture is centred, turned and shifted into the transposed canvas. For an
            // 800x600 picture, (0,0) becomes (-400,-300), then (300,-400), then (600,0): the
            // top-right corner of a 600x800 canvas.
            result = result * QTransform().translate(halfH, halfW).rotate(90).translate(-halfW, -halfH);
            break;
        case OrthogonalRotation::Rotate180:
            result = result * QTransform().translate(halfW, halfH).rotate(180).translate(-halfW, -halfH);
            break;
        case OrthogonalRotation::Rotate270:
            result = result * QTransform().translate(halfH, halfW).rotate(-90).translate(-halfW, -halfH);
            break;
        default:
            break;
        }
    }
    return result;
}
