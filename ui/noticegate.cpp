/*
 * Every box the program opens by itself goes through pass(). While the gate is open, the opener
 * runs at once. While it is shut, the opener is queued with its context and key. open() empties
 * the queue one event-loop turn later, and dropWaiting() throws the queue away.
 */
#include "ui/noticegate.h"

#include "ui/uilog.h"

#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>

NoticeGate::NoticeGate(QObject* parent)
    : QObject(parent)
{
}

void NoticeGate::pass(QObject* context, const std::function<void()>& openBox, const QString& key)
{
    if (!_shut) {
        openBox();
        return;
    }
    // With a non-empty key, any earlier waiting box of that key is removed first. The queue then
    // holds at most one box per key, and the newest one goes to the back.
    if (!key.isEmpty()) {
        _waiting.erase(std::remove_if(_waiting.begin(), _waiting.end(),
                           [&key](const Waiting& waiting) { return waiting.key == key; }),
            _waiting.end());
    }
    _waiting.append({context, key, openBox});
    qCDebug(lcUi, "A box waits while the window is closing (%d waiting)", int(_waiting.size()));
}

void NoticeGate::warn(QWidget* parent, const QString& title, const QString& text)
{
    const QPointer<QWidget> boxParent(parent);
    // Without a parent widget, the gate itself is the context, so the warning still shows once the
    // close is called off.
    pass(parent ? static_cast<QObject*>(parent) : this, [boxParent, title, text] {
        auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, boxParent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

void NoticeGate::shut()
{
    _shut = true;
}

void NoticeGate::open()
{
    _shut = false;
    if (!_waiting.isEmpty())
        QTimer::singleShot(0, this, &NoticeGate::openWaiting);
}

void NoticeGate::dropWaiting()
{
    if (!_waiting.isEmpty())
        qCDebug(lcUi, "The program ends: %d waiting boxes are not shown", int(_waiting.size()));
    _waiting.clear();
}

void NoticeGate::openWaiting()
{
    // A box that opens may shut the gate again (a close asked from it): the rest waits on.
    while (!_shut && !_waiting.isEmpty()) {
        const Waiting next = _waiting.takeFirst();
        // A box whose context was destroyed while it waited is dropped without showing.
        if (next.context)
            next.openBox();
    }
}
