/*
 * Relays the four capture buttons to the snapshot manager and keeps them enabled or disabled in
 * step with the snapshot and recording managers. setManagers swaps the signal connections, and
 * every activity or recording signal ends in the buttons being evaluated again. The document
 * button also needs an idle recorder. Both managers are held through QPointer, so a destroyed
 * manager reads as null: its buttons then do nothing and count it as idle.
 */
#include "ui/snapshotflyout.h"

#include "ui_snapshotflyout.h"

#include "recording/recordmanager.h"
#include "snapshots/snapshotmanager.h"

SnapshotFlyout::SnapshotFlyout(QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , ui(new Ui::SnapshotFlyout)
{
    ui->setupUi(this);
    applyThemeStyle();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
}

void SnapshotFlyout::setManagers(SnapshotManager* snapshots, RecordManager* recorder)
{
    // Every old connection to this flyout is dropped before the pointers change. Otherwise a
    // replaced manager would still drive the buttons, and passing the same manager twice would
    // connect its signals twice.
    if (m_snapshots)
        disconnect(m_snapshots, nullptr, this, nullptr);
    if (m_recorder)
        disconnect(m_recorder, nullptr, this, nullptr);
    m_snapshots = snapshots;
    m_recorder = recorder;
    if (snapshots)
        connect(snapshots, &SnapshotManager::isActiveChanged, this, &SnapshotFlyout::on_snapshotManagerIsActiveChanged);
    if (recorder) {
        connect(recorder, &RecordManager::recordingStarted, this, &SnapshotFlyout::on_recordingStarted);
        connect(recorder, &RecordManager::recordingStoped, this, &SnapshotFlyout::on_recordingStoped);
    }
}

// With no manager this reads as idle, so the buttons stay usable but their clicks do nothing.
bool SnapshotFlyout::snapshotUnderWay() const
{
    return m_snapshots && m_snapshots->isActive();
}

bool SnapshotFlyout::recordingBusy() const
{
    return m_recorder && m_recorder->isBusy();
}

SnapshotFlyout::~SnapshotFlyout()
{
    delete ui;
}

void SnapshotFlyout::on_captureAllButton_clicked()
{
    // The pointer is copied once and tested, so a manager that is gone or was never set turns the
    // click into a no-op.
    if (SnapshotManager* manager = m_snapshots)
        manager->takeSingleSnapshot(SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_captureRectButton_clicked()
{
    if (SnapshotManager* manager = m_snapshots)
        manager->takeAdvancedSnapshot(SnapShotProperties::Rectangle, SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_captureFreeButton_clicked()
{
    if (SnapshotManager* manager = m_snapshots)
        manager->takeAdvancedSnapshot(SnapShotProperties::FreeShape, SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_captureDocumentButton_clicked()
{
    if (SnapshotManager* manager = m_snapshots)
        manager->takeAdvancedSnapshot(SnapShotProperties::Document, SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_snapshotManagerIsActiveChanged()
{
    // The three ordinary buttons follow only the snapshot state. The document button is handled
    // separately because it also depends on the recorder.
    const bool idle = !snapshotUnderWay();
    ui->captureAllButton->setEnabled(idle);
    ui->captureFreeButton->setEnabled(idle);
    ui->captureRectButton->setEnabled(idle);
    updateDocumentButton();
}

void SnapshotFlyout::on_recordingStarted()
{
    // Starting or stopping a recording changes only the document button; the other three ignore
    // the recorder.
    updateDocumentButton();
}

void SnapshotFlyout::on_recordingStoped()
{
    updateDocumentButton();
}

void SnapshotFlyout::updateDocumentButton()
{
    // For example, with no snapshot running but the recorder busy, the button is disabled; it
    // comes back when recordingStoped arrives.
    ui->captureDocumentButton->setEnabled(!snapshotUnderWay() && !recordingBusy());
}
