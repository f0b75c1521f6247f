/*
 * Top-edge mask: spans the scene's width at a height taken from calculateSizePx, and a drag sets
 * the mask tool's size as a fraction of scene height.
 */
#include "ui/topmask.h"

#include "view/masktool.h"

TopMask::TopMask(QWidget* parent)
    : MaskWidgetBase(Qt::TopEdge, parent)
{
    setObjectName(QStringLiteral("TopMask"));
    setupForm();
}

void TopMask::updateSize()
{
    if (_sceneSize.width() < 0 || _sceneSize.height() < 0)
        return;
    const int W = _sceneSize.width();
    const int H = _sceneSize.height();
    const int h = int(calculateSizePx(H));
    setGeometry(QRect(0, 0, W, h));
}

void TopMask::resize(double startSize, const QPointF& press, const QPointF& current)
{
    if (!_maskTool)
        return;
    const double E = _sceneSize.height();
    const double delta = current.y() - press.y();
    // With height 1000, a 200 px start and a 50 px drag, sets 0.25.
    _maskTool->setSize((delta + calculateSizePx(E, startSize)) / E);
}
