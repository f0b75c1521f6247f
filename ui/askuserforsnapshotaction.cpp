/*
 * Builds a menu bar that is never shown and owns a frameless menu of four entries, then turns the
 * entry the user picks into a number. The constructor creates the entries in a fixed order, and
 * ask relies on the same order when it maps each entry to its code.
 */
#include "ui/askuserforsnapshotaction.h"

#include <QAction>
#include <QMenu>

AskUserForSnapshotAction::AskUserForSnapshotAction(QWidget* parent)
    : QMenuBar(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AskUserForSnapshotAction"));
    resize(305, 22);
    setStyleSheet(QStringLiteral("background-color: #212C3B;\ncolor: #2AA9C8;"));
    setNativeMenuBar(false);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("contextMenuHolder"));
    m_menu->setTitle(tr("<< context menu holder >>"));
    auto newEntry = [this](const char* name, const QString& text) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setText(text);
        m_menu->addAction(action);
        return action;
    };
    m_save = newEntry("actionSave_as_snapshot", tr("Save as snapshot"));
    m_openAsPdf = newEntry("actionOpen_as_PDF", tr("Open as PDF"));
    m_print = newEntry("actionPrint", tr("Print"));
    m_copy = newEntry("actionCopy_to_clipboard", tr("Copy to clipboard"));
    addAction(m_menu->menuAction());
    m_menu->setWindowFlags(m_menu->windowFlags() | Qt::FramelessWindowHint);
}

int AskUserForSnapshotAction::ask(const QPoint& pos)
{
    QAction* chosen = m_menu->exec(pos);
    // The list must keep the constructor's order. indexOf gives -1 for a dismissed menu, so adding
    // one gives 0. Print sits at index 2 and returns 3.
    const QList<QAction*> choices{m_save, m_openAsPdf, m_print, m_copy};
    return int(choices.indexOf(chosen)) + 1;
}
