#pragma once

#include <QMap>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QToolButton;
class QWidget;

// The checkable icon buttons of a choice flyout in a grid, at most one of them checked. Each
// icon is "<name>.svg" with "<name>-checked.svg" for the checked state, in one theme folder.
class ChoiceButtonGrid
{
public:
    ChoiceButtonGrid(QWidget* flyout, const QString& iconFolder);

    QToolButton* addButton(int choice, const char* objectName, const char* iconName, const QString& toolTip, int row,
        int column);
    QToolButton* button(int choice) const { return m_buttons.value(choice); }
    QAbstractButton* checkedButton() const;
    // Leaves no button checked.
    void clearChoice();

private:
    QWidget* m_flyout;
    QString m_iconFolder;
    QGridLayout* m_grid;
    QButtonGroup* m_group;
    QMap<int, QToolButton*> m_buttons;
};
