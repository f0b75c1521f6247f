/*
 * Freehand stroke item that records a centre line while the pointer moves, thins it on release,
 * and then builds a filled outline with QPainterPathStroker on the global thread pool. The job
 * reaches back only through a shared mailbox whose owner pointer is guarded by a mutex. It posts
 * its result as a queued call to receiveOutline, which caches the outline under its width and
 * hands it to copyStrock. Width changes reuse a cached outline at once or, after a debounce delay,
 * start a new job. Until an outline is present, draw strokes the centre line with the pen; after
 * that it fills the outline.
 */
#include "engine/simpleannotpen.h"

#include "core/debounce.h"
#include "engine/drawenginescene.h"
#include "engine/enginelog.h"
#include "engine/paththinning.h"

#include <QDebug>
#include <QMutex>
#include <QPainter>
#include <QPainterPathStroker>
#include <QThreadPool>
#include <QtConcurrent>

namespace __internal {
// The outline job's only link back to its item. The item clears `owner` under the lock when it
// is destroyed, so a late job posts nothing; a result already posted is discarded by Qt together
// with the destroyed receiver.
struct OutlineMailbox
{
    // Held by the job while it checks and posts, and by the destructor while it clears `owner`, so
    // the two never interleave.
    QMutex lock;
    SimpleAnnotPen* owner = nullptr;
};
}  // namespace __internal

namespace {
// Quiet time after the last width change before a new outline job starts; each change within it
// restarts the wait.
constexpr int kSizeChangeDelayMs = 750;

}  // namespace

SimpleAnnotPen::SimpleAnnotPen(DrawEngineScene* scene, int id)
    : QObject(nullptr)
    , ItemInterface(scene, id)
    , sizeChangeDebounce(new Debounce(kSizeChangeDelayMs, this))
    , m_mailbox(std::make_shared<__internal::OutlineMailbox>())
{
    // A queued invocation can only carry argument types known to the meta-type system.
    qRegisterMetaType<QPainterPath>("QPainterPath");
    m_typeItem = PenKind;
    m_typeName = QStringLiteral("SIMPLE_PEN");
    m_typeOpt = ShapeOptions;
    widthCache.reserve(4);
    // Lets each outline job post back to this item until the destructor clears it.
    m_mailbox->owner = this;
    connect(sizeChangeDebounce, &Debounce::timeout, this, &SimpleAnnotPen::onsizeChangeDebounce);
}

SimpleAnnotPen::~SimpleAnnotPen()
{
    // Stops a pending width change from starting a job on a dying item.
    sizeChangeDebounce->cancel();
    // A running job only works on its own copies; it is not waited for.
    makeStrokeFuture.cancel();
    // Taking the lock waits for a job that is posting right now, so once `owner` is null no later
    // job can invoke on this object.
    QMutexLocker locker(&m_mailbox->lock);
    m_mailbox->owner = nullptr;
}

bool SimpleAnnotPen::clearCacheBeforeDraw() const
{
    return false;
}

QRectF SimpleAnnotPen::boundingRect() const
{
    if (!memento)
        return QRectF();
    if (!memento->drawPath.isEmpty())
        return memento->transform.map(memento->drawPath).controlPointRect();
    // Until the outline arrives the centre line is painted stroked, so it covers half the pen
    // width on each side; a straight line would otherwise have no area to hit or erase.
    const double half = memento->pen.widthF() / 2;
    return memento->transform.map(memento->shapePath).controlPointRect().adjusted(-half, -half, half, half);
}

void SimpleAnnotPen::draw(QPainter* painter, const QTransform& transform) const
{
    if (!memento || !painter)
        return;
    painter->save();
    // The clip is the item's bounds, widened by the pen width, minus the erased area mapped to
    // device space; IntersectClip keeps any clip the caller already set.
    if (!memento->erasedPath.isEmpty()) {
        const int w = memento->pen.width();
        QPainterPath clip;
        clip.addRect(transform.mapRect(boundingRect().adjusted(-w, -w, w, w)));
        clip -= (memento->transform * transform).map(memento->erasedPath);
        painter->setClipPath(clip, Qt::IntersectClip);
    }
    painter->setTransform(transform);
    painter->setTransform(memento->transform, true);
    // The outline already has the pen's width, so it is filled, not stroked; stroking it again
    // would widen the line.
    if (memento->drawPath.isEmpty()) {
        painter->setPen(memento->pen);
        painter->drawPath(memento->shapePath);
    } else {
        painter->fillPath(memento->drawPath, QBrush(memento->pen.color()));
    }
    painter->restore();
}

void SimpleAnnotPen::beginDrawByMouse(const QPointF& point)
{
    m_pressPoint = point;
    m_lastPoint = point;
    if (!memento)
        return;
    memento->drawPath = QPainterPath();
    memento->shapePath = QPainterPath();
    memento->shapePath.moveTo(point);
    // A press without movement still gets a short segment, so a single click paints a dot.
    memento->shapePath.lineTo(point + DrawEngineScene::SinglePressShift);
}

void SimpleAnnotPen::continueDrawByMouse(const QPointF& point, bool)
{
    m_lastPoint = point;
    if (memento)
        memento->shapePath.lineTo(point);
}

void SimpleAnnotPen::continueDrawByMouse(const QVector<QPointF>& points, bool)
{
    if (!memento || points.isEmpty())
        return;
    // The batch points arrive in view coordinates and are rounded to whole pixels, then mapped
    // into annotation space; without a scene they are used unmapped.
    const QTransform toWorld = m_scene ? m_scene->viewToAnnotationTransform() : QTransform();
    for (const QPointF& point : points)
        memento->shapePath.lineTo(toWorld.map(point.toPoint()));
    m_lastPoint = QPointF(points.constLast().toPoint());
}

void SimpleAnnotPen::endDrawByMouse(const QPointF&)
{
    if (!memento)
        return;
    // Press plus its shift gives two elements, so a path is only thinned once at least two further
    // points were added.
    if (memento->shapePath.elementCount() >= 4)
        memento->shapePath = PathThinning::thinned(memento->shapePath, DrawEngineScene::MinPointDistance);
    // The job strokes at the width the pen has at release.
    jobWidth.store(memento->pen.width());
    startOutlineJob();
}

void SimpleAnnotPen::startOutlineJob()
{
    if (!memento)
        return;
    // Zero means no width was stored yet, so the pen's own width is used.
    int width = jobWidth.load();
    if (width == 0)
        width = memento->pen.width();
    // Everything the job needs is copied here on the item's thread. The job never touches
    // `memento`, and its copy of the mailbox keeps the mailbox alive after the item is gone.
    const QPainterPath centreLine = memento->shapePath;
    const Qt::PenJoinStyle join = memento->pen.joinStyle();
    const Qt::PenCapStyle cap = memento->pen.capStyle();
    std::shared_ptr<__internal::OutlineMailbox> mailbox = m_mailbox;
    // Decremented in receiveOutline; outlinePending reports it.
    ++m_pendingJobs;
    makeStrokeFuture = QtConcurrent::run(QThreadPool::globalInstance(), [=]() {
        QPainterPath outline;
        if (!centreLine.isEmpty()) {
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            stroker.setJoinStyle(join);
            stroker.setCapStyle(cap);
            // simplified() merges the crossings of a stroke that overlaps itself into one outline
            // without intersecting edges.
            outline = stroker.createStroke(centreLine).simplified();
            qCDebug(lcEngine) << "makeStroke... done";
        }
        QMutexLocker locker(&mailbox->lock);
        if (mailbox->owner)
            QMetaObject::invokeMethod(mailbox->owner, "receiveOutline", Qt::QueuedConnection, Q_ARG(int, width), Q_ARG(QPainterPath, outline));
    });
}

// Runs on the item's thread through the queued call. An empty outline, from an empty centre line,
// still ends the pending job.
void SimpleAnnotPen::receiveOutline(int width, const QPainterPath& path)
{
    if (m_pendingJobs > 0)
        --m_pendingJobs;
    if (path.isEmpty())
        return;
    // Only the first outline for a width is kept; a later job for the same width does not replace
    // it.
    if (!widthCache.contains(width))
        widthCache.insert(width, path);
    copyStrock(path);
}

void SimpleAnnotPen::copyStrock(const QPainterPath& path)
{
    if (!memento)
        return;
    // The choice follows the pen's current width. For example, if a width-4 outline arrives while
    // the pen is at 8 and nothing is cached for 8, the width-4 outline is shown until an 8
    // arrives.
    const auto cached = widthCache.constFind(memento->pen.width());
    if (cached != widthCache.constEnd()) {
        memento->drawPath = cached.value();
    } else {
        memento->drawPath = path;
        qCDebug(lcEngine) << "somthing is going wrong!!!!";
    }
    if (m_scene)
        m_scene->update(boundingRect());
}

void SimpleAnnotPen::setDefaultSize(int size)
{
    if (!memento)
        return;
    memento->pen.setWidth(size);
    // A cached width switches at once. Otherwise the outline is cleared, so draw falls back to
    // stroking the centre line at the new width. Example: 4, 5, 6 within the delay start one job,
    // at 6, the last stored width.
    const auto cached = widthCache.constFind(size);
    if (cached != widthCache.constEnd()) {
        qCDebug(lcEngine) << "recalcked path is present";
        memento->drawPath = cached.value();
        return;
    }
    memento->drawPath = QPainterPath();
    jobWidth.store(size);
    sizeChangeDebounce->restart();
}

void SimpleAnnotPen::onsizeChangeDebounce()
{
    // A new job starts in either case; each result is cached under its own width.
    if (makeStrokeFuture.isRunning()) {
        qCDebug(lcEngine) << "makeStrokeFuture is Running, abort";
        sizeChangeDebounce->cancel();
    }
    startOutlineJob();
}

void SimpleAnnotPen::onUpdateEgg() {}

void SimpleAnnotPen::changeObjType(int type)
{
    // Only pen and highlighter kinds are accepted; any other type is ignored.
    if (type == PenKind || type == HighlighterKind)
        m_typeItem = type;
}

void SimpleAnnotPen::setTransformItem(const QTransform& transform)
{
    // The new transform is applied after the existing one.
    if (memento)
        memento->transform = memento->transform * transform;
}

// The paths stay in drawing coordinates and are drawn through `transform`: a move is a change
// of the transform alone.
void SimpleAnnotPen::setPos(const QPointF& offset)
{
    if (isEmpty())
        return;
    setTransformItem(QTransform::fromTranslate(offset.x(), offset.y()));
    // Holds only the last offset, while the transform accumulates all of them.
    memento->pos = offset;
}

bool SimpleAnnotPen::isEmpty() const
{
    return !memento || memento->shapePath.isEmpty();
}

void SimpleAnnotPen::showEgg(bool) {}

// An undone or redone style may bring back another width: show the outline made for it.
void SimpleAnnotPen::recalcPath()
{
    // With no outline yet nothing changes; otherwise setDefaultSize picks the cached outline or
    // schedules a job.
    if (memento && !memento->drawPath.isEmpty())
        setDefaultSize(memento->pen.width());
}

ItemInterface* SimpleAnnotPen::cloneItem() const
{
    // The copy has no scene and keeps the pen or highlighter kind.
    auto* copy = new SimpleAnnotPen(nullptr, -1);
    copy->changeObjType(m_typeItem);
    return copy;
}

// The pen builds its path in continueDrawByMouse, so moves need no rebuild here.
void SimpleAnnotPen::fillPathByMouseMove(const QPointF&, bool) {}

QTransform SimpleAnnotPen::worldToErasedPath() const
{
    // The pen keeps its erased area in drawing coordinates and draws it through `transform`.
    return memento ? memento->transform.inverted() : QTransform();
}
