/*
 * Builds the presenter tool's toolbar from an Options and an Exit action, with the options flyout
 * anchored to Options and created in postSetupUi. Exit switches off whichever tool the presenter
 * control reports. locate places the bar beside the tool's area, and a move or state change of the
 * main window asks the GUI server to hide the magnifier's or spotlight's properties.
 */
#include "view/editpresentertoolbar.h"

#include "core/guiserver.h"
#include "view/editpresenteroptionsflyout.h"

#include <QAction>
#include <QEvent>

namespace {
// Pixels between the tool's area and the bar.
constexpr int Gap = 5;
}  // namespace

EditPresenterToolBar::EditPresenterToolBar(const UiServices& services, QWidget* window, QWidget* parent)
    : SmartToolBar(parent)
    , WidgetHelper(this)
    , m_services(services)
    , m_window(window)
{
    setObjectName(QStringLiteral("EditPresenterToolBar"));
    setWindowTitle(QStringLiteral("Form"));
    resize(229, 30);
    m_options = new QAction(QIcon(QStringLiteral(":/themeMetro/icons/contextTools/options.svg")),
        QStringLiteral("EditPresenter_Options"), this);
    m_options->setObjectName(QStringLiteral("actionEditPresenter_Options"));
    m_options->setCheckable(true);
    m_options->setToolTip(tr("Presenter Options"));
    m_exit = new QAction(QIcon(QStringLiteral(":/themeMetro/icons/contextTools/exit.svg")),
        QStringLiteral("EditPresenter_Exit"), this);
    m_exit->setObjectName(QStringLiteral("actionEditPresenter_Exit"));
    m_exit->setToolTip(tr("Close"));
    addAction(m_options);
    addAction(m_exit);
    // Connects on_actionEditPresenter_Exit_triggered by the action's object name; Options has no
    // slot here and is served by the flyout.
    QMetaObject::connectSlotsByName(this);
    setCornerRadius(7.0);
    applyThemeStyle();
    postSetupUi();
    adjustSize();
    if (m_window)
        m_window->installEventFilter(this);
    setAttribute(Qt::WA_TranslucentBackground);
}

EditPresenterToolBar::~EditPresenterToolBar()
{
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_flyout;
}

void EditPresenterToolBar::postSetupUi()
{
    setIconSize(QSize(36, 36));
    setMovable(false);
    setWindowFlags(WidgetHelper::floatingWindowFlags());
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_flyout = new EditPresenterOptionsFlyout(m_services, m_options, this);
}

void EditPresenterToolBar::setConfig(const PresenterControl::PresenterTool& tool)
{
    m_tool = int(tool);
    // m_flyout is made by postSetupUi during construction, so this relies on that call having run.
    m_flyout->setConfig(tool);
}

void EditPresenterToolBar::locate(const QRect& itemRect, const QRect& boundsRect)
{
    // The bar goes right of the item when the item's right edge plus the bar width stays left of
    // the bounds' right edge, and left of it otherwise. With right 800, width 229 and bounds right
    // 1000, the sum is 1029, which fails the test, so x becomes the item's left minus 234.
    const int x = itemRect.right() + width() < boundsRect.right() ? itemRect.right() + Gap
                                                                  : itemRect.left() - width() - Gap;
    // The bar likewise goes above the item when it fits under the bounds' top, and below
    // otherwise; neither choice is clamped to the bounds.
    const int y = itemRect.top() - height() > boundsRect.top() ? itemRect.top() - height() - Gap
                                                               : itemRect.bottom() + Gap;
    move(x, y);
}

// The engine tool, once off, asks the viewport to close this toolbar; the viewport deletes it
// later, never inside this handler.
void EditPresenterToolBar::on_actionEditPresenter_Exit_triggered()
{
    PresenterControl* control = m_services.presenterControl;
    if (!control)
        return;
    // The current tool is read from the control, not from m_tool; a tool outside the three is left
    // running.
    switch (int(control->presenterTool())) {
    case PresenterControl::PresenterTool::SpotLight:
        control->enableSpotLight(false);
        break;
    case PresenterControl::PresenterTool::Magnify:
        control->enableMagnify(false);
        break;
    case PresenterControl::PresenterTool::Laser:
        control->enableLaser(false);
        break;
    default:
        break;
    }
}

bool EditPresenterToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::WindowStateChange)) {
        // Falls back to the tool of the last setConfig when no presenter control is set; the laser
        // has no properties to hide.
        const int tool = m_services.presenterControl ? int(m_services.presenterControl->presenterTool()) : m_tool;
        if (GuiServer* gui = m_services.bus.guiServer) {
            if (tool == PresenterControl::PresenterTool::Magnify)
                emit gui->hideMagnifyProperties();
            else if (tool == PresenterControl::PresenterTool::SpotLight)
                emit gui->hideSpotLightProperties();
        }
    }
    return SmartToolBar::eventFilter(watched, event);
}
