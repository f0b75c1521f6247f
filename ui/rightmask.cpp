/*
 * Places the right-edge mask over the scene and turns a drag on it into a new size fraction for
 * the mask tool.
 */
#include "ui/rightmask.h"

#include "view/masktool.h"

RightMask::RightMask(QWidget* parent)
    : MaskWidgetBase(Qt::RightEdge, parent)
{
    setObjectName(QStringLiteral("RightMask"));
    setupForm();
}

void RightMask::updateSize()
{
    if (_sceneSize.width() < 0 || _sceneSize.height() < 0)
        return;
    const int W = _sceneSize.width();
    const int H = _sceneSize.height();
    const int w = int(calculateSizePx(W));
    // The mask is pinned to the right edge: with W=1000 and w=200 it starts at x=800 and spans the
    // full height.
    setGeometry(QRect(W - w, 0, w, H));
}

void RightMask::resize(double startSize, const QPointF& press, const QPointF& current)
{
    if (!_maskTool)
        return;
    const double E = _sceneSize.width();
    // Dragging left widens the mask: pressing at 500 and moving to 450 adds 50 px.
    const double delta = press.x() - current.x();
    _maskTool->setSize((delta + calculateSizePx(E, startSize)) / E);
}
