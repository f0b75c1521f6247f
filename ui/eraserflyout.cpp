#include "ui/eraserflyout.h"

#include "core/engineclient.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QIcon>
#include <QToolButton>

EraserFlyout::EraserFlyout(QAction* anchorAction, QAction* visibilityAction, QToolBar* toolbar)
    : ToolBarFlyout(anchorAction, visibilityAction, toolbar)
    , WidgetHelper(this)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("EraserFlyout"));
    resize(149, 42);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(4);
    grid->setContentsMargins(ToolBarFlyout::Margin, ToolBarFlyout::Margin, ToolBarFlyout::Margin, ToolBarFlyout::Margin);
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
    for (const auto& cell : cells) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(cell.name));
        button->setCheckable(true);
        button->setIconSize(QSize(35, 35));
        QIcon icon(QStringLiteral(":/themeMetro/icons/eraser/%1.svg").arg(QLatin1String(cell.icon)));
        icon.addFile(QStringLiteral(":/themeMetro/icons/eraser/%1-checked.svg").arg(QLatin1String(cell.icon)), QSize(),
            QIcon::Normal, QIcon::On);
        button->setIcon(icon);
        button->setToolTip(cell.toolTip);
        grid->addWidget(button, 0, column++);
        m_buttons.insert(cell.eraser, button);
    }
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();
    m_group->setExclusive(true);
    for (QToolButton* button : qAsConst(m_buttons))
        m_group->addButton(button);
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
    m_buttons.value(EraseObject)->setChecked(true);
    emit eraserCommiting(EraseObject);
    sendCommands(EraseObject);
}

void EraserFlyout::on_erasePointButton_clicked()
{
    m_buttons.value(ErasePath)->setChecked(true);
    emit eraserCommiting(ErasePath);
    sendCommands(ErasePath);
}

void EraserFlyout::selectEraser(Eraser eraser)
{
    if (eraser == EraseObject || eraser == ErasePath) {
        m_buttons.value(eraser)->setChecked(true);
        return;
    }
    m_group->setExclusive(false);
    if (QAbstractButton* checked = m_group->checkedButton())
        checked->setChecked(false);
    m_group->setExclusive(true);
}

void EraserFlyout::commitEraser(Eraser eraser)
{
    selectEraser(eraser);
    emit eraserCommiting(eraser);
    if (eraser == EraseObject || eraser == ErasePath)
        sendCommands(eraser);
}

void EraserFlyout::sendCommands(Eraser eraser)
{
    EngineClient* engine = m_bus.engineClient;
    if (!engine)
        return;
    switch (eraser) {
    case EraseAll: emit engine->eraseallSelectedTEST(0); break;
    case EraseObject: emit engine->eraseobjectSelectedTEST(0); break;
    case ErasePath:
        emit engine->eraseSelectedTEST(0);
        emit engine->erasepathSelectedTEST(0);
        break;
    default: break;
    }
}
