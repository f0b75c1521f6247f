#pragma once

#include "ui/maskwidgetbase.h"

// The curtain over the right edge of the scene place.
class RightMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    explicit RightMask(QWidget* parent = nullptr);

protected slots:
    void updateSize() override;

protected:
    void resize(double startSize, const QPointF& pressPos, const QPointF& currentPos) override;
};
