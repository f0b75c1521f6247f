#include "ui/desktopprompts.h"

#include "ui/askuserforsnapshotaction.h"
#include "ui/modaldialogs.h"
#include "ui/noticegate.h"
#include "ui/uilog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>

DesktopPrompts::DesktopPrompts(NoticeGate* gate, QObject* parent)
    : QObject(parent)
    , _gate(gate)
{
}

// While the program ends unasked, every question is answered as its dialog's Cancel would be.

int DesktopPrompts::askSnapshotAction(const QPoint& globalPos)
{
    if (ModalDialogs::refusingNew())
        return 0;
    AskUserForSnapshotAction menu;
    return menu.ask(globalPos);
}

QString DesktopPrompts::askSaveFileName(QWidget* parent, const QString& startFolder, const QString& filters,
    QString* selectedFilter, bool* unanswered)
{
    if (ModalDialogs::refusingNew()) {
        *unanswered = true;
        return QString();
    }
    const quint64 endingsBefore = ModalDialogs::endings();
    const QString name = QFileDialog::getSaveFileName(parent, QString(), startFolder, filters, selectedFilter);
    *unanswered = name.isEmpty() && ModalDialogs::endings() != endingsBefore;
    return name;
}

void DesktopPrompts::warn(QWidget* parent, const QString& title, const QString& text)
{
    // Nothing waits for the answer of a box that waits for the gate.
    if (!ModalDialogs::refusingNew() && _gate && _gate->isShut()) {
        _gate->warn(parent, title, text);
        return;
    }
    showWarning(parent, title, text);
}

void DesktopPrompts::warnBeforeQuestion(QWidget* parent, const QString& title, const QString& text)
{
    // Past a shut gate: held back there, it would come after the question it explains, or never.
    showWarning(parent, title, text);
}

void DesktopPrompts::showWarning(QWidget* parent, const QString& title, const QString& text)
{
    if (ModalDialogs::refusingNew()) {
        qCWarning(lcUi).noquote() << QStringLiteral("Not shown, the program ends: %1").arg(text);
        return;
    }
    // Not on the stack: a parent deleted while the box is open takes the box along.
    const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->exec();
    delete box.data();
}

bool DesktopPrompts::askPrint(QPrinter* printer, QWidget* parent)
{
    if (ModalDialogs::refusingNew())
        return false;
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

ModalPrompts::SnapSetExitAnswer DesktopPrompts::askSaveSnapSetOnExit(QWidget* parent)
{
    if (ModalDialogs::refusingNew())
        return SnapSetExitAnswer::Cancel;
    // Over the snap set's window, which stays while the box is open even when the set ends
    // meanwhile; a parent deleted all the same takes the box along, unanswered.
    const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QString(),
        tr("Do you want to save snapset before exiting?"), QMessageBox::Save | QMessageBox::No | QMessageBox::Cancel, parent);
    box->setDefaultButton(QMessageBox::Cancel);
    const int answer = box->exec();
    const bool closedByParent = !box;
    delete box.data();
    if (closedByParent)
        return SnapSetExitAnswer::Cancel;
    switch (answer) {
    case QMessageBox::Save:
        return SnapSetExitAnswer::Save;
    case QMessageBox::No:
        return SnapSetExitAnswer::Discard;
    default:
        return SnapSetExitAnswer::Cancel;
    }
}
