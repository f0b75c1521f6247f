#pragma once

#include <QObject>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QString>


class QWidget;

// Turns the capture side's device reports into message boxes over the main window. A report
// arrives inside the engine's own signal emission, so it is only queued there; boxes then
// open one at a time from the event loop, and a report equal to one already shown or waiting
// is dropped.
class DeviceStatusQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int Running = 0;
    static constexpr int Notice = -100;  // for example a sample rate the microphone refused

    explicit DeviceStatusQueue(QWidget* window);

    // The box on screen, or null.
    QMessageBox* currentBox() const { return _box; }
    int pendingCount() const { return _pending.size(); }

public slots:
    void report(const QString& id, int code, const QString& message);

signals:
    // An error was taken in (before its box shows): running work depending on the device stops.
    void deviceFailed();
    // The user closed an error's box.
    void errorAcknowledged();

private:
    struct Status {
        QString id;
        int code = 0;
        QString message;
        bool operator==(const Status& other) const
        {
            return id == other.id && code == other.code && message == other.message;
        }
    };

    void take(const Status& status);
    void showNext();
    void boxFinished();

    QWidget* _window;
    QQueue<Status> _pending;
    QPointer<QMessageBox> _box;
    Status _shown;
};
