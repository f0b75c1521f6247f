/*
 * Places the left-edge curtain and turns mouse drags on it into a size fraction for the mask tool.
 */
#include "ui/leftmask.h"

#include "view/masktool.h"

LeftMask::LeftMask(QWidget* parent)
    : MaskWidgetBase(Qt::LeftEdge, parent)
{
    setObjectName(QStringLiteral("LeftMask"));
    setupForm();
}

void LeftMask::updateSize()
{
    if (_sceneSize.width() < 0 || _sceneSize.height() < 0)
        return;
    const int W = _sceneSize.width();
    const int H = _sceneSize.height();
    // The width comes from calculateSizePx for the scene width; the height is always the full
    // scene height.
    const int w = int(calculateSizePx(W));
    setGeometry(QRect(0, 0, w, H));
}

void LeftMask::resize(double startSize, const QPointF& press, const QPointF& current)
{
    if (!_maskTool)
        return;
    const double E = _sceneSize.width();
    // For example, a scene 1000 px wide, a start of 200 px and a drag of +50 px give (50 + 200) /
    // 1000 = 0.25.
    const double delta = current.x() - press.x();
    _maskTool->setSize((delta + calculateSizePx(E, startSize)) / E);
}
