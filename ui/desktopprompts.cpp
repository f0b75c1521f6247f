#include "ui/desktopprompts.h"

#include "ui/askuserforsnapshotaction.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>

DesktopPrompts::DesktopPrompts(QObject* parent)
    : QObject(parent)
{
}

int DesktopPrompts::askSnapshotAction(const QPoint& globalPos)
{
    AskUserForSnapshotAction menu;
    return menu.ask(globalPos);
}

QString DesktopPrompts::askSaveFileName(QWidget* parent, const QString& startFolder, const QString& filters,
    QString* selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, QString(), startFolder, filters, selectedFilter);
}

void DesktopPrompts::warn(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool DesktopPrompts::askPrint(QPrinter* printer, QWidget* parent)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

ModalPrompts::SnapSetExitAnswer DesktopPrompts::askSaveSnapSetOnExit(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QString(), tr("Do you want to save snapset before exiting?"),
        QMessageBox::Save | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SnapSetExitAnswer::Save;
    case QMessageBox::No:
        return SnapSetExitAnswer::Discard;
    default:
        return SnapSetExitAnswer::Cancel;
    }
}
