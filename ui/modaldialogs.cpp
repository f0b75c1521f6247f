#include "ui/modaldialogs.h"

#include "ui/medialistwidget.h"
#include "ui/uilog.h"
#include "view/sceneviewport.h"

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

// The widget whose drag runs, or null. The program's drags run Qt's own event loop (QDrag::exec)
// until the user drops, which no dialog's end reaches: the live view's picture and the media
// list's files. One runs at a time.
QWidget* runningDragSource()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        const auto* view = qobject_cast<SceneViewport*>(widget);
        const auto* list = qobject_cast<MediaListWidget*>(widget);
        if ((view && view->isDraggingOut()) || (list && list->isDragging()))
            return widget;
    }
    return nullptr;
}

void endRunningDrag()
{
    QWidget* source = runningDragSource();
    if (!source)
        return;
    qCDebug(lcUi) << "Ending the drag out of" << source->metaObject()->className();
    if (auto* view = qobject_cast<SceneViewport*>(source))
        view->cancelDragOut();
    else if (auto* list = qobject_cast<MediaListWidget*>(source))
        list->cancelDrag();
}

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
    return QApplication::activePopupWidget() || QApplication::activeModalWidget() || runningDragSource();
}

void ModalDialogs::endAllUnanswered()
{
    ++endingCount;
    endRunningDrag();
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
