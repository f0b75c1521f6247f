#pragma once

#include <QList>
#include <QObject>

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

    // The close protocol: asks every manager in list order, also after one has refused, and
    // answers whether all agreed.
    static bool askAllForQuit(const QList<ApplicaionManagerBase*>& managers);
    // Calls quit() on every manager in list order.
    static void quitAll(const QList<ApplicaionManagerBase*>& managers);
};
