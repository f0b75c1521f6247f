/*
 * Places the mask along the scene's bottom edge and turns drags into a new mask size, kept as a
 * fraction of the scene height.
 */
#include "ui/bottommask.h"

#include "view/masktool.h"

BottomMask::BottomMask(QWidget* parent)
    : MaskWidgetBase(Qt::BottomEdge, parent)
{
    setObjectName(QStringLiteral("BottomMask"));
    setupForm();
}

void BottomMask::updateSize()
{
    // A negative size means no scene size is known yet, so the geometry stays as it is.
    if (_sceneSize.width() < 0 || _sceneSize.height() < 0)
        return;
    const int W = _sceneSize.width();
    const int H = _sceneSize.height();
    const int h = int(calculateSizePx(H));
    // For H 600 and h 120, the strip covers y 480 to 600 across the full width.
    setGeometry(QRect(0, H - h, W, h));
}

void BottomMask::resize(double startSize, const QPointF& press, const QPointF& current)
{
    if (!_maskTool)
        return;
    const double E = _sceneSize.height();
    // Dragging upward makes delta positive, which grows the mask.
    const double delta = press.y() - current.y();
    _maskTool->setSize((delta + calculateSizePx(E, startSize)) / E);
}
