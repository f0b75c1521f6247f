#pragma once

#include "engine/iteminterface.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPainterPath>

#include <atomic>
#include <memory>

class Debounce;

namespace __internal {
struct OutlineMailbox;
}

// The freehand stroke: pen (kind 3) or highlighter (kind 4). While drawn it is a centre line
// stroked by the painter; once finished its filled outline is computed on the global thread pool
// and cached per pen width.
class SimpleAnnotPen : public QObject, public ItemInterface
{
    Q_OBJECT
public:
    explicit SimpleAnnotPen(DrawEngineScene* scene = nullptr, int id = -1);
    ~SimpleAnnotPen() override;

    bool clearCacheBeforeDraw() const override;
    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QTransform& transform) const override;
    void beginDrawByMouse(const QPointF& point) override;
    void continueDrawByMouse(const QPointF& point, bool square) override;
    void continueDrawByMouse(const QVector<QPointF>& points, bool square) override;
    void endDrawByMouse(const QPointF& point) override;
    void changeObjType(int type) override;
    void setDefaultSize(int size) override;
    void setTransformItem(const QTransform& transform) override;
    void setPos(const QPointF& offset) override;
    bool isEmpty() const override;
    void showEgg(bool show) override;
    void recalcPath() override;

    // True while an outline job started by this item has not delivered its result.
    bool outlinePending() const { return m_pendingJobs > 0; }
    bool hasCachedOutline(int width) const { return widthCache.contains(width); }

public slots:
    void copyStrock(const QPainterPath& path);
    void onsizeChangeDebounce();
    void onUpdateEgg();

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
    QTransform worldToErasedPath() const override;

private slots:
    void receiveOutline(int width, const QPainterPath& path);

private:
    void startOutlineJob();

    QHash<int, QPainterPath> widthCache;
    QFuture<void> makeStrokeFuture;
    Debounce* sizeChangeDebounce = nullptr;
    std::atomic<int> jobWidth{0};
    int m_pendingJobs = 0;
    std::shared_ptr<__internal::OutlineMailbox> m_mailbox;
};
