#pragma once

#include "engine/iteminterface.h"

// Stand-in for the text annotation item (kind 8): keeps its text, its box follows the drag.
class SimpleAnnotText : public ItemInterface
{
public:
    explicit SimpleAnnotText(DrawEngineScene* scene = nullptr, int id = -1);

    void setText(const QString& text);
    QString text() const;

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};
