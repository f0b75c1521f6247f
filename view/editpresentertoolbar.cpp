#include "view/editpresentertoolbar.h"

#include "core/guiserver.h"
#include "view/widgethelper.h"

#include <QEvent>

namespace {
constexpr int kGap = 5;
constexpr int kSpotLight = 1;
constexpr int kMagnify = 2;
}  // namespace

EditPresenterToolBar::EditPresenterToolBar(GuiServer* gui, QWidget* window, QWidget* parent)
    : QToolBar(parent)
    , m_gui(gui)
{
    setObjectName(QStringLiteral("EditPresenterToolBar"));
    setMovable(false);
    setWindowFlags(WidgetHelper::floatingWindowFlags());
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(229, 30);
    if (window)
        window->installEventFilter(this);
}

void EditPresenterToolBar::setConfig(const PresenterControl::PresenterTool& tool)
{
    m_tool = int(tool);
}

void EditPresenterToolBar::locate(const QRect& itemRect, const QRect& boundsRect)
{
    const int x = itemRect.right() + width() < boundsRect.right() ? itemRect.right() + kGap
                                                                  : itemRect.left() - width() - kGap;
    const int y = itemRect.top() - height() > boundsRect.top() ? itemRect.top() - height() - kGap
                                                               : itemRect.bottom() + kGap;
    move(x, y);
}

bool EditPresenterToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowStateChange) {
        if (m_gui) {
            if (m_tool == kMagnify)
                emit m_gui->hideMagnifyProperties();
            else if (m_tool == kSpotLight)
                emit m_gui->hideSpotLightProperties();
        }
    }
    return QToolBar::eventFilter(watched, event);
}
