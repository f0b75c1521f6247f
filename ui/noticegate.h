#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

// The one gate that every box the program opens by itself passes (a warning, a notice, a device
// message; not the answer to a click, nor a warning that the question asked right after it
// depends on, which comes before that question). While the main window closes the gate is shut:
// a box that comes meanwhile waits, in the order it came, and shows once the close is called off;
// what still waits when the program ends goes with it (its text is in the log already).
class NoticeGate : public QObject
{
    Q_OBJECT

public:
    explicit NoticeGate(QObject* parent = nullptr);

    bool isShut() const { return _shut; }
    // Opens the box now, or once the gate opens again while `context` still lives. A box
    // waiting under the same non-empty key is replaced: only the latest of its kind is worth
    // showing.
    void pass(QObject* context, const std::function<void()>& openBox, const QString& key = QString());
    // A warning box over `parent` that nothing waits to be answered, passed as above.
    void warn(QWidget* parent, const QString& title, const QString& text);

    void shut();
    // Opens the boxes that waited, one event-loop turn later: the caller (a refused close) is
    // still on its way out.
    void open();
    // The program ends: nothing that waits will show.
    void dropWaiting();

private:
    void openWaiting();

    struct Waiting
    {
        QPointer<QObject> context;
        QString key;
        std::function<void()> openBox;
    };
    QVector<Waiting> _waiting;
    bool _shut = false;
};
