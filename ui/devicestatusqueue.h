#pragma once

#include "core/devicestatus.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QString>


class NoticeGate;
class QWidget;

// Turns the capture side's device reports into message boxes over the main window. A report
// arrives inside the engine's own signal emission, so it is only queued there; boxes then
// open one at a time from the event loop. A report about the same device (key and kind) with
// the same code as one already shown or waiting is dropped, whatever its text: the texts of
// one failure vary (error numbers, device names) and would otherwise stack up boxes.
class DeviceStatusQueue : public QObject
{
    Q_OBJECT

public:
    // Boxes open over `window` when `gate` lets them.
    DeviceStatusQueue(QWidget* window, NoticeGate* gate);

    // The box on screen, or null.
    QMessageBox* currentBox() const { return _box; }
    int pendingCount() const { return _pending.size(); }

public slots:
    void report(const QString& id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code, const QString& message);

signals:
    // An error was taken in (before its box shows): running work depending on the device stops.
    void deviceFailed();
    // The user closed an error's box.
    void errorAcknowledged();

private:
    struct Status {
        QString id;
        nsVideoLM::DeviceKind kind = nsVideoLM::DeviceKind::Camera;
        nsVideoLM::DeviceStatus code = nsVideoLM::DeviceStatus::Running;
        QString message;
        bool sameReport(const Status& other) const
        {
            return id == other.id && kind == other.kind && code == other.code;
        }
    };

    bool isNotice(const Status& status) const { return status.code == nsVideoLM::DeviceStatus::SampleRateWarning; }
    void take(const Status& status);
    void showNext();
    void boxFinished();

    QWidget* _window;
    NoticeGate* _gate;
    QQueue<Status> _pending;
    QPointer<QMessageBox> _box;
    Status _shown;
};
