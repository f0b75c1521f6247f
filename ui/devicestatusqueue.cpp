/*
 * Receives capture-device reports, drops running states and repeats, and shows the rest one box at
 * a time over the window, waiting its turn while the gate is shut. Errors signal deviceFailed when
 * they are taken in and errorAcknowledged when their box closes; sample-rate notices signal
 * neither.
 */
#include "ui/devicestatusqueue.h"

#include "ui/noticegate.h"
#include "ui/uilog.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

DeviceStatusQueue::DeviceStatusQueue(QWidget* window, NoticeGate* gate)
    : QObject(window)
    , _window(window)
    , _gate(gate)
{
}

void DeviceStatusQueue::report(const QString& id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code,
    const QString& message)
{
    if (code == nsVideoLM::DeviceStatus::Running)
        return;
    const char* device = kind == nsVideoLM::DeviceKind::Microphone ? "microphone" : "camera";
    qCDebug(lcUi).noquote() << QStringLiteral("Capture device %1 (%2) reports %3: %4")
                              .arg(id, QLatin1String(device))
                              .arg(int(code))
                              .arg(message);
    const Status status{id, kind, code, message};
    // A copy of the report goes through the event loop, and with this as context it is dropped if
    // the queue is destroyed first.
    QTimer::singleShot(0, this, [this, status] { take(status); });
}

void DeviceStatusQueue::take(const Status& status)
{
    const bool waiting = std::any_of(_pending.cbegin(), _pending.cend(),
        [&status](const Status& pending) { return pending.sameReport(status); });
    // For example, a second report with the same id, kind and code that arrives while the first is
    // on screen or queued is dropped, even when its message differs.
    if ((_box && status.sameReport(_shown)) || waiting)
        return;
    if (!isNotice(status))
        emit deviceFailed();
    _pending.enqueue(status);
    if (!_box)
        showNext();
}

void DeviceStatusQueue::showNext()
{
    if (_pending.isEmpty() || _box)
        return;
    // The reports wait here; the gate only holds the turn of the next one.
    if (_gate->isShut()) {
        // The callback comes back into showNext, which checks the queue and the box again.
        _gate->pass(this, [this] { showNext(); }, QStringLiteral("device status"));
        return;
    }
    _shown = _pending.dequeue();
    if (isNotice(_shown)) {
        _box = new QMessageBox(QMessageBox::Information, tr("Capture device information"), _shown.message,
            QMessageBox::Ok, _window);
    } else {
        _box = new QMessageBox(QMessageBox::Warning, tr("Capture device error"),
            tr("Error# %1\n%2").arg(int(_shown.code)).arg(_shown.message), QMessageBox::Ok, _window);
    }
    _box->setAttribute(Qt::WA_DeleteOnClose);
    connect(_box, &QDialog::finished, this, &DeviceStatusQueue::boxFinished);
    _box->open();
}

void DeviceStatusQueue::boxFinished()
{
    // Cleared here at once, not left to the box's deletion, so that showNext can open the next box
    // from this call.
    _box = nullptr;
    if (!isNotice(_shown))
        emit errorAcknowledged();
    showNext();
}
