/*
 * Builds the selected item's toolbar from four actions and turns each into a signal on the engine
 * or GUI client of the services bus, skipping any client that is absent. The style panel comes
 * from the optional factory in postSetupUi and receives every setConfig; unchecking Options
 * commits the item's state. The bar filters the main window's events, and locate places it under
 * the item inside the given bounds.
 */
#include "view/editobjecttoolbar.h"

#include "core/engineclient.h"
#include "core/guiclient.h"

#include <QAction>
#include <QEvent>
#include <QIcon>

namespace {

// Vertical gap in pixels between the item's bottom edge and the bar.
constexpr int GapBelowItem = 10;

// checkedName, when given, is added as the On-state image, which a checkable action shows while
// checked.
QIcon contextIcon(const char* name, const char* checkedName = nullptr)
{
    const QString folder = QStringLiteral(":/themeMetro/icons/contextTools/");
    QIcon icon(folder + QLatin1String(name));
    if (checkedName)
        icon.addFile(folder + QLatin1String(checkedName), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

}  // namespace

EditObjectToolBar::EditObjectToolBar(const UiServices& services, const EditObjectOptionsFactory& optionsFactory,
                                     QWidget* window, QWidget* parent)
    : SmartToolBar(parent)
    , WidgetHelper(this)
    , m_services(services)
    , m_optionsFactory(optionsFactory)
    , m_window(window)
{
    setObjectName(QStringLiteral("EditObjectToolBar"));
    setWindowTitle(QStringLiteral("EditObject"));
    resize(410, 46);
    setIconSize(QSize(36, 36));
    // The actions are made before postSetupUi runs, because the options factory is handed
    // m_options.
    m_options = addEditAction(QStringLiteral("actionEditObject_Options"), QStringLiteral("EditObject_Options"),
                              tr("Options"), contextIcon("options.svg", "optionsChecked.svg"));
    m_options->setCheckable(true);
    m_copy = addEditAction(QStringLiteral("actionEditObject_Copy"), QStringLiteral("EditObject_Copy"), tr("Copy"),
                           contextIcon("copy.svg"));
    m_delete = addEditAction(QStringLiteral("actionEditObject_Delete"), QStringLiteral("EditObject_Delete"),
                             tr("Delete"), contextIcon("delete.svg"));
    m_exit = addEditAction(QStringLiteral("actionEditObject_Exit"), QStringLiteral("EditObject_Exit"), tr("Close"),
                           contextIcon("exit.svg"));
    connect(m_options, &QAction::toggled, this, &EditObjectToolBar::on_actionEditObject_Options_toggled);
    connect(m_copy, &QAction::triggered, this, &EditObjectToolBar::on_actionEditObject_Copy_triggered);
    connect(m_delete, &QAction::triggered, this, &EditObjectToolBar::on_actionEditObject_Delete_triggered);
    connect(m_exit, &QAction::triggered, this, &EditObjectToolBar::on_actionEditObject_Exit_triggered);
    setCornerRadius(7.0);
    applyThemeStyle();
    postSetupUi();
    adjustSize();
    // The filter is removed again in the destructor; m_window is a QPointer, so a window destroyed
    // first is skipped there.
    if (m_window)
        m_window->installEventFilter(this);
    setAttribute(Qt::WA_TranslucentBackground);
}

EditObjectToolBar::~EditObjectToolBar()
{
    if (m_window)
        m_window->removeEventFilter(this);
    // An open panel closes first, so its edits are recorded as one step.
    m_options->setChecked(false);
    m_optionsPanel.reset();
}

QAction* EditObjectToolBar::addEditAction(const QString& name, const QString& text, const QString& toolTip,
                                          const QIcon& icon)
{
    auto* action = new QAction(icon, text, this);
    action->setObjectName(name);
    action->setToolTip(toolTip);
    addAction(action);
    return action;
}

void EditObjectToolBar::postSetupUi()
{
    setIconSize(QSize(36, 36));
    setMovable(false);
    setWindowFlags(WidgetHelper::floatingWindowFlags());
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Dropping the old panel first makes a repeated call replace it rather than keep two.
    m_optionsPanel.reset();
    if (m_optionsFactory)
        m_optionsPanel.reset(m_optionsFactory(m_options, this, m_services.bus.engineClient));
}

void EditObjectToolBar::locate(const QRect& rect, const QRect& bounds)
{
    m_objectRect = rect;
    m_viewRect = bounds;
    const int w = width();
    const int h = height();
    // The sum is taken in 64 bits so left plus right cannot overflow int; rect 100..199 with width
    // 50 gives centre 149 and x 124.
    const int centreX = int((qint64(rect.left()) + rect.right()) / 2);
    int x = centreX - w / 2;
    if (x < bounds.left())
        x = bounds.left();
    // After the left rule: a bar wider than the bounds lines up with their right edge.
    if (x + w - 1 > bounds.right())
        x = bounds.right() - w + 1;
    int y = rect.bottom() + GapBelowItem;
    // Only the bottom is clamped: with item bottom 700, bar height 46 and bounds bottom 719, y
    // goes from 710 to 674 and overlaps the item.
    if (y + h - 1 > bounds.bottom())
        y = bounds.bottom() - h + 1;
    move(x, y);
}

void EditObjectToolBar::setConfig(const AnnotationTextProperties& prop, int typeOpt, int toolBarId)
{
    // typeOpt is kept even without a panel, so typeOpt() still reports it.
    m_typeOpt = typeOpt;
    if (m_optionsPanel)
        m_optionsPanel->setConfig(prop, typeOpt, toolBarId);
}

void EditObjectToolBar::on_actionEditObject_Options_toggled(bool checked)
{
    // Checking does nothing here; only closing the panel commits, with argument 0.
    if (checked)
        return;
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->commitObjectState(0);
}

void EditObjectToolBar::on_actionEditObject_Copy_triggered()
{
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->copyObjectToClipboard();
}

void EditObjectToolBar::on_actionEditObject_Delete_triggered()
{
    // Delete goes to the GUI client, which confirms before deleting; the other actions go to the
    // engine.
    if (GuiClient* gui = m_services.bus.guiClient)
        emit gui->confirmAndDeleteSelectedObject();
}

void EditObjectToolBar::on_actionEditObject_Exit_triggered()
{
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->deselectObject(0);
}

// The engine answers the deselect by asking the viewport to delete this bar, which it does
// later; hiding now keeps the bar from trailing behind the moving window.
bool EditObjectToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::WindowStateChange)) {
        hide();
        if (EngineClient* engine = m_services.bus.engineClient)
            emit engine->deselectObject(0);
    }
    // The event still goes on to the base filter and to the window; the bar only reacts to it.
    return SmartToolBar::eventFilter(watched, event);
}
