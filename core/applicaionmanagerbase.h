#pragma once

#include <QList>
#include <QObject>

#include <functional>

// Base of the application-level managers that take part in closing the program: each may
// refuse the close, and each is told to quit when the close goes ahead.
class ApplicaionManagerBase : public QObject {
    Q_OBJECT

public:
    explicit ApplicaionManagerBase(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // May the program close now?
    virtual bool askForQuit() { return true; }
    // The program is closing: finish or stop running work.
    virtual void quit() {}
    // The program ends without anybody having been asked (a termination signal, the end of the
    // desktop session): finish or stop running work, keeping what it made, and ask nothing.
    virtual void quitUnasked() { quit(); }

    // The close protocol: asks every manager in list order, also after one has refused, and
    // answers whether all agreed. Once `stopAsking` is true (the program ends unasked
    // meanwhile) the managers after it are not asked, and the answer is false.
    static bool askAllForQuit(const QList<ApplicaionManagerBase*>& managers,
        const std::function<bool()>& stopAsking = {});
    // Calls quit() on every manager in list order.
    static void quitAll(const QList<ApplicaionManagerBase*>& managers);
    static void quitAllUnasked(const QList<ApplicaionManagerBase*>& managers);
};
