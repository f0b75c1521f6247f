#include "view/viewout.h"

#include <QPainter>

ViewOut::ViewOut(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ViewOut::isPreview() const
{
    return _preview;
}

void ViewOut::setPreview(bool preview)
{
    _preview = preview;
}

void ViewOut::repaintPartial(const QRect& rect)
{
    update(rect);
}

void ViewOut::setScene(DrawEngineScene* scene)
{
    _scene = scene;
}

void ViewOut::setSnapshotDrawer(const QSharedPointer<SnapShotDrawer>& drawer)
{
    _snapshotDrawer = drawer;
}

void ViewOut::setCountdownRecordDrawer(const QSharedPointer<CountdownRecordDrawer>& drawer)
{
    _countdownDrawer = drawer;
}

void ViewOut::resetCountdownRecordDrawer()
{
    _countdownDrawer.reset();
}

void ViewOut::setPresenterManager(const QSharedPointer<PresenterManager>& manager)
{
    _presenterManager = manager;
}

void ViewOut::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    _transformManager = manager;
}

void ViewOut::resetTransformManager()
{
    _transformManager.reset();
}

DrawEngineScene* ViewOut::scene() const
{
    return _scene;
}

QSharedPointer<TransformManager> ViewOut::transformManager() const
{
    return _transformManager;
}

void ViewOut::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
