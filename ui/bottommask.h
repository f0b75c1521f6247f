#pragma once

#include "ui/maskwidgetbase.h"

// The curtain over the bottom edge of the scene place.
class BottomMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    explicit BottomMask(QWidget* parent = nullptr);

protected slots:
    void updateSize() override;

protected:
    void resize(double startSize, const QPointF& pressPos, const QPointF& currentPos) override;
};
