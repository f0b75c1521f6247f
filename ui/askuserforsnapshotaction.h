#pragma once

#include <QMenuBar>

class QAction;
class QMenu;

// The pop-up menu that asks what to do with a picture just taken. The menu bar itself is never
// shown; it only holds the menu and gives it its colours.
class AskUserForSnapshotAction : public QMenuBar
{
    Q_OBJECT

public:
    explicit AskUserForSnapshotAction(QWidget* parent = nullptr);

    // Pops the menu up at the global position and waits: 1 save, 2 open as PDF, 3 print,
    // 4 copy to the clipboard, 0 closed without a choice.
    int ask(const QPoint& pos);

private:
    QMenu* m_menu = nullptr;
    QAction* m_save = nullptr;
    QAction* m_openAsPdf = nullptr;
    QAction* m_print = nullptr;
    QAction* m_copy = nullptr;
};
