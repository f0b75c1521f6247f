#include "ui/modaldialogs.h"

#include "ui/uilog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

namespace {

quint64 endingCount = 0;

void endUnanswered(QWidget* open)
{
    // A message box closed answers as its Escape key does: Cancel, No, or its only button.
    if (qobject_cast<QMessageBox*>(open) && open->close())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(open))
        dialog->reject();
    else
        open->close();
}

}  // namespace

bool ModalDialogs::anyOpen()
{
    return QApplication::activePopupWidget() || QApplication::activeModalWidget();
}

void ModalDialogs::endAllUnanswered()
{
    ++endingCount;
    // Bounded: a dialog that refuses to end must not hold the window's close in a loop.
    for (int ended = 0; ended < 64; ++ended) {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open)
            return;
        qCDebug(lcUi).noquote() << QStringLiteral("Ending \"%1\" unanswered").arg(open->windowTitle());
        endUnanswered(open);
        if (open->isVisible())
            open->hide();
    }
    qCWarning(lcUi) << "Some dialogs could not be ended";
}

quint64 ModalDialogs::endings()
{
    return endingCount;
}
