/*
 * Polls every 10 ms for a modal message box, records its text and clicks the chosen button; the
 * timer stops and deletes itself at the first box it finds.
 */
#include "support/messageboxanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

namespace testsupport {

void answerNextMessageBox(QMessageBox::StandardButton button, QString* text)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (text)
            *text = box->text();
        poll->stop();
        poll->deleteLater();
        box->button(button)->click();
    });
    poll->start(10);
}

}  // namespace testsupport
