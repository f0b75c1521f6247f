#pragma once

#include "snapshots/snapsetcontroller.h"
#include "snapshots/snapsetcontrols.h"

#include <QPointer>

#include <QMetaObject>

class SnapshotManager;

// Pages on demand: Add Snapshot asks for a picture of the view, Scan Document for one
// framed page; Done keeps the set and Cancel drops it.
class ManualSnapSetController : public SnapSetController
{
    Q_OBJECT

public:
    // Takes `window` over; `manager` tells how a requested scan ended.
    ManualSnapSetController(SnapshotManager* manager, ManualSnapSetControl* window);
    ~ManualSnapSetController() override;

    void run() override;
    QWidget* controlDialog() const override;
    int pageCount() const { return m_pageCount; }

public slots:
    void acceptSnapSet() override;
    void rejectSnapSet() override;
    // Scanning is refused while a recording (or its countdown) runs.
    void setRecordingActive(bool recording);
    void doSnapshot();
    void doScanDocument();
    void snapshotCompleted();
    void snapshotFailed();

private:
    void endScan();

    SnapshotManager* m_manager;
    // Owned; also a child of the main window, which may delete it first at shutdown.
    QPointer<ManualSnapSetControl> m_window;
    int m_pageCount = 0;
    bool m_recording = false;
    QMetaObject::Connection m_scanConnections[3];
};
