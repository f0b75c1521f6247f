/*
 * Builds a row of three eraser buttons and turns each click into an eraserCommiting signal and
 * engine commands on the message bus. m_choices holds the buttons keyed by eraser value.
 * connectSlotsByName wires the on_<name>_clicked slots to the object names in the cell table, so
 * those names and the slot names must stay in step. The object and path erasers stay checked,
 * while Erase All sends its command and then clears the check.
 */
#include "ui/eraserflyout.h"

#include "core/engineclient.h"

#include <QToolButton>

EraserFlyout::EraserFlyout(QAction* anchorAction, QAction* visibilityAction, QToolBar* toolbar)
    : ToolBarFlyout(anchorAction, visibilityAction, toolbar)
    , WidgetHelper(this)
    , m_choices(this, QStringLiteral("eraser"))
{
    setObjectName(QStringLiteral("EraserFlyout"));
    resize(149, 42);
    const struct
    {
        Eraser eraser;
        const char* name;
        const char* icon;
        QString toolTip;
    } cells[] = {
        {EraseAll, "eraseAllButton", "all", tr("Erase All")},
        {EraseObject, "eraseObjectButton", "object", tr("Erase Object")},
        {ErasePath, "erasePointButton", "point", tr("Erase Path")},
    };
    int column = 0;
    for (const auto& cell : cells)
        m_choices.addButton(cell.eraser, cell.name, cell.icon, cell.toolTip, 0, column++);
    // This must run after the loop, because it only finds buttons that already exist under their
    // object names.
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();
    adjustSize();
}

void EraserFlyout::on_eraseAllButton_clicked()
{
    // The annotations are gone before the toolbar announces the current tool again.
    sendCommands(EraseAll);
    selectEraser(EraseAll);
    emit eraserCommiting(EraseAll);
}

void EraserFlyout::on_eraseObjectButton_clicked()
{
    m_choices.button(EraseObject)->setChecked(true);
    emit eraserCommiting(EraseObject);
    sendCommands(EraseObject);
}

void EraserFlyout::on_erasePointButton_clicked()
{
    m_choices.button(ErasePath)->setChecked(true);
    emit eraserCommiting(ErasePath);
    sendCommands(ErasePath);
}

// Every value other than EraseObject and ErasePath, EraseAll included, leaves no button checked.
void EraserFlyout::selectEraser(Eraser eraser)
{
    if (eraser == EraseObject || eraser == ErasePath) {
        m_choices.button(eraser)->setChecked(true);
        return;
    }
    m_choices.clearChoice();
}

// Unlike its button, Erase All here emits the signal but sends no engine command; only the two
// lasting erasers are sent.
void EraserFlyout::commitEraser(Eraser eraser)
{
    selectEraser(eraser);
    emit eraserCommiting(eraser);
    if (eraser == EraseObject || eraser == ErasePath)
        sendCommands(eraser);
}

void EraserFlyout::sendCommands(Eraser eraser)
{
    // Without an engine client nothing is sent, but callers have already updated the buttons and
    // emitted their signal.
    EngineClient* engine = m_bus.engineClient;
    if (!engine)
        return;
    switch (eraser) {
    case EraseAll: emit engine->eraseallSelectedTEST(0); break;
    case EraseObject: emit engine->eraseobjectSelectedTEST(0); break;
    // The path eraser sends two engine signals, in this order.
    case ErasePath:
        emit engine->eraseSelectedTEST(0);
        emit engine->erasepathSelectedTEST(0);
        break;
    default: break;
    }
}
