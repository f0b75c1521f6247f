#pragma once

#include <QObject>

class QWidget;

// Decides when the pages of a snap set are taken and when the set ends. It never sees a
// picture: it asks for pages with snapshotRequired() or scanDocumentRequired() and ends with
// accepted() (keep the set) or rejected() (drop it). Main thread only.
class SnapSetController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the control window and starts the set.
    virtual void run() = 0;
    // The control window; null when there is none.
    virtual QWidget* controlDialog() const { return nullptr; }
    // Whether pages are held back until resumeSnapSet().
    virtual bool isPaused() const { return false; }
    // Stops taking pages for good, without accepting or rejecting the set.
    virtual void stopSnapSet() {}

signals:
    void scanDocumentRequired();
    void snapshotRequired();
    void accepted();
    void rejected();

public slots:
    virtual void acceptSnapSet() {}
    virtual void rejectSnapSet() {}
    virtual void pauseSnapSet() {}
    virtual void resumeSnapSet() {}
};
