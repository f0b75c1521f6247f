#include "ui/devicestatusqueue.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

DeviceStatusQueue::DeviceStatusQueue(QWidget* window)
    : QObject(window)
    , _window(window)
{
}

void DeviceStatusQueue::report(const QString& id, int code, const QString& message)
{
    if (code == Running)
        return;
    qDebug().noquote() << QStringLiteral("Capture device %1 reports %2: %3").arg(id).arg(code).arg(message);
    const Status status{id, code, message};
    QTimer::singleShot(0, this, [this, status] { take(status); });
}

void DeviceStatusQueue::take(const Status& status)
{
    if ((_box && status == _shown) || _pending.contains(status))
        return;
    if (status.code != Notice)
        emit deviceFailed();
    _pending.enqueue(status);
    if (!_box)
        showNext();
}

void DeviceStatusQueue::showNext()
{
    if (_pending.isEmpty())
        return;
    _shown = _pending.dequeue();
    if (_shown.code == Notice) {
        _box = new QMessageBox(QMessageBox::Information, tr("Capture device information"), _shown.message,
            QMessageBox::Ok, _window);
    } else {
        _box = new QMessageBox(QMessageBox::Warning, tr("Capture device error"),
            tr("Error# %1\n%2").arg(_shown.code).arg(_shown.message), QMessageBox::Ok, _window);
    }
    _box->setAttribute(Qt::WA_DeleteOnClose);
    connect(_box, &QDialog::finished, this, &DeviceStatusQueue::boxFinished);
    _box->open();
}

void DeviceStatusQueue::boxFinished()
{
    _box = nullptr;
    if (_shown.code != Notice)
        emit errorAcknowledged();
    showNext();
}
