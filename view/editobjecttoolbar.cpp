#include "view/editobjecttoolbar.h"

#include "view/widgethelper.h"

EditObjectToolBar::EditObjectToolBar(QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("EditObjectToolBar"));
    setWindowFlags(WidgetHelper::floatingWindowFlags());
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void EditObjectToolBar::locate(const QRect& objectRect, const QRect& viewRect)
{
    m_objectRect = objectRect;
    m_viewRect = viewRect;
    // Above the item when there is room, else below it.
    const int y = objectRect.top() - height() > viewRect.top() ? objectRect.top() - height() : objectRect.bottom();
    move(objectRect.left(), y);
}

void EditObjectToolBar::setConfig(const AnnotationTextProperties& prop, int typeOpt, int toolBarId)
{
    m_properties = prop;
    m_typeOpt = typeOpt;
    m_toolBarId = toolBarId;
}
