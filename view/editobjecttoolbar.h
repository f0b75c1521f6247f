#pragma once

#include "core/annotationtextproperties.h"

#include <QRect>
#include <QToolBar>

// Stand-in for the floating toolbar over the selected annotation item: placement and the
// style of the item it shows.
class EditObjectToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit EditObjectToolBar(QWidget* parent);

    // Both rectangles in global logical pixels: the item's bounds, and the view's area.
    void locate(const QRect& objectRect, const QRect& viewRect);
    void setConfig(const AnnotationTextProperties& prop, int typeOpt, int toolBarId);

    QRect objectRect() const { return m_objectRect; }
    QRect viewRect() const { return m_viewRect; }
    AnnotationTextProperties properties() const { return m_properties; }
    int typeOpt() const { return m_typeOpt; }
    int toolBarId() const { return m_toolBarId; }

private:
    QRect m_objectRect;
    QRect m_viewRect;
    AnnotationTextProperties m_properties;
    int m_typeOpt = 0;
    int m_toolBarId = 0;
};
