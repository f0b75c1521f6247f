#pragma once

#include "ui/maskwidgetbase.h"

// The curtain over the left edge of the scene place.
class LeftMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    explicit LeftMask(QWidget* parent = nullptr);

protected slots:
    void updateSize() override;

protected:
    void resize(double startSize, const QPointF& pressPos, const QPointF& currentPos) override;
};
