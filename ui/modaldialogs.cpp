#include "ui/modaldialogs.h"

#include "ui/uilog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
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

// Ends each modal dialog or popup as it shows. Only once its own event loop runs: ended while
// exec() is still showing it, the dialog would be hidden before that loop starts, which then
// never ends.
class NewDialogRefusal : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || (!widget->isModal() && widget->windowType() != Qt::Popup))
            return false;
        const QPointer<QWidget> open = widget;
        QMetaObject::invokeMethod(
            this,
            [open] {
                if (!open || !open->isVisible())
                    return;
                qCDebug(lcUi).noquote() << QStringLiteral("Ending \"%1\" as it opens: the program ends").arg(open->windowTitle());
                ++endingCount;
                endUnanswered(open);
                if (open && open->isVisible())
                    open->hide();
            },
            Qt::QueuedConnection);
        return false;
    }
};

QPointer<NewDialogRefusal> refusal;

}  // namespace

void ModalDialogs::refuseNew(QObject* owner)
{
    if (refusal || !qApp)
        return;
    refusal = new NewDialogRefusal(owner);
    qApp->installEventFilter(refusal);
}

bool ModalDialogs::refusingNew()
{
    return !refusal.isNull();
}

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
