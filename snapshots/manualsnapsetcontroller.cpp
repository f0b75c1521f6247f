/*
 * Drives a manual snap set from its control window. Window buttons arrive through queued
 * connections. Add Snapshot emits snapshotRequired and counts a page at once, while Scan Document
 * emits scanDocumentRequired and waits for the manager's outcome. During a scan the window's
 * actions are disabled and three temporary connections to the manager listen for completion,
 * failure or rejection; endScan enables the actions again and cuts those connections.
 */
#include "snapshots/manualsnapsetcontroller.h"

#include "snapshots/snapsetcontrols.h"
#include "snapshots/snapshotmanager.h"

ManualSnapSetController::ManualSnapSetController(SnapshotManager* manager, ManualSnapSetControl* window)
    : SnapSetController(manager)
    , m_manager(manager)
    , m_window(window)
{
    // Queued: a button's own slot returns before the set may end and delete the window.
    connect(m_window, &ManualSnapSetControl::snapshot, this, &ManualSnapSetController::doSnapshot, Qt::QueuedConnection);
    connect(m_window, &ManualSnapSetControl::scanDocument, this, &ManualSnapSetController::doScanDocument,
        Qt::QueuedConnection);
    connect(m_window, &QDialog::accepted, this, &ManualSnapSetController::acceptSnapSet, Qt::QueuedConnection);
    connect(m_window, &QDialog::rejected, this, &ManualSnapSetController::rejectSnapSet, Qt::QueuedConnection);
    m_window->setSnapshotsCount(0);
}

ManualSnapSetController::~ManualSnapSetController()
{
    // Deleting through the QPointer gives null when the main window has already destroyed the
    // window, and deleting null does nothing.
    delete m_window.data();
}

QWidget* ManualSnapSetController::controlDialog() const
{
    return m_window;
}

void ManualSnapSetController::run()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Applies the current recording state each time the window is shown.
    m_window->setScanDocumentAllowed(!m_recording);
}

void ManualSnapSetController::setRecordingActive(bool recording)
{
    m_recording = recording;
    if (m_window)
        m_window->setScanDocumentAllowed(!recording);
}

void ManualSnapSetController::doSnapshot()
{
    emit snapshotRequired();
    // The page counts as soon as it is requested; unlike a scan, no outcome from the manager is
    // awaited.
    ++m_pageCount;
    if (m_window)
        m_window->setSnapshotsCount(m_pageCount);
}

void ManualSnapSetController::doScanDocument()
{
    if (m_manager) {
        // These connections live only for one scan. A rejection is handled like a failure, and
        // either outcome runs endScan, which disconnects all three.
        m_scanConnections[0] = connect(m_manager, &SnapshotManager::snapshotCompleted, this,
            &ManualSnapSetController::snapshotCompleted);
        m_scanConnections[1] = connect(m_manager, &SnapshotManager::snapshotFailed, this,
            &ManualSnapSetController::snapshotFailed);
        m_scanConnections[2] = connect(m_manager, &SnapshotManager::snapshotRejected, this,
            &ManualSnapSetController::snapshotFailed);
    }
    if (m_window)
        m_window->setActionAllowed(false);
    emit scanDocumentRequired();
}

void ManualSnapSetController::snapshotCompleted()
{
    endScan();
    ++m_pageCount;
    if (m_window)
        m_window->setSnapshotsCount(m_pageCount);
    if (m_window)
        m_window->setFocus(Qt::MouseFocusReason);
}

void ManualSnapSetController::snapshotFailed()
{
    endScan();
}

void ManualSnapSetController::endScan()
{
    if (m_window)
        m_window->setActionAllowed(true);
    // Disconnecting a connection that was never made changes nothing.
    for (QMetaObject::Connection& connection : m_scanConnections)
        disconnect(connection);
}

void ManualSnapSetController::acceptSnapSet()
{
    if (m_window)
        m_window->setActionAllowed(true);
    emit accepted();
}

void ManualSnapSetController::rejectSnapSet()
{
    if (m_window)
        m_window->setActionAllowed(true);
    emit rejected();
}
