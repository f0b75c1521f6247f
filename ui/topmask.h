#pragma once

#include "ui/maskwidgetbase.h"

// The curtain over the top edge of the scene place.
class TopMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    explicit TopMask(QWidget* parent = nullptr);

protected slots:
    void updateSize() override;

protected:
    void resize(double startSize, const QPointF& pressPos, const QPointF& currentPos) override;
};
