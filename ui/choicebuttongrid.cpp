/*
 * Lays out a flyout's checkable buttons in a grid and puts them in one exclusive button group,
 * keyed by the caller's choice number. The layout, the group and the buttons are all parented to
 * the flyout.
 */
#include "ui/choicebuttongrid.h"

#include "view/toolbarflyout.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QIcon>
#include <QToolButton>

ChoiceButtonGrid::ChoiceButtonGrid(QWidget* flyout, const QString& iconFolder)
    : m_flyout(flyout)
    , m_iconFolder(iconFolder)
    , m_grid(new QGridLayout(flyout))
    , m_group(new QButtonGroup(flyout))
{
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(4);
    m_grid->setContentsMargins(ToolBarFlyout::Margin, ToolBarFlyout::Margin, ToolBarFlyout::Margin, ToolBarFlyout::Margin);
    m_group->setExclusive(true);
}

QToolButton* ChoiceButtonGrid::addButton(int choice, const char* objectName, const char* iconName,
    const QString& toolTip, int row, int column)
{
    auto* button = new QToolButton(m_flyout);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCheckable(true);
    button->setIconSize(QSize(35, 35));
    const QString name = QString::fromLatin1(iconName);
    QIcon icon(QStringLiteral(":/themeMetro/icons/%1/%2.svg").arg(m_iconFolder, name));
    // Added for QIcon::On, so Qt shows this image while the button is checked.
    icon.addFile(QStringLiteral(":/themeMetro/icons/%1/%2-checked.svg").arg(m_iconFolder, name), QSize(), QIcon::Normal,
        QIcon::On);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    m_grid->addWidget(button, row, column);
    m_group->addButton(button);
    // A repeated choice number replaces the map entry. The earlier button stays in the grid and
    // the group but can no longer be reached through button().
    m_buttons.insert(choice, button);
    return button;
}

QAbstractButton* ChoiceButtonGrid::checkedButton() const
{
    return m_group->checkedButton();
}

void ChoiceButtonGrid::clearChoice()
{
    // An exclusive group won't let its checked button be unchecked, so exclusivity is lifted for
    // the uncheck and then restored. With nothing checked, this does nothing.
    m_group->setExclusive(false);
    if (QAbstractButton* checked = m_group->checkedButton())
        checked->setChecked(false);
    m_group->setExclusive(true);
}
