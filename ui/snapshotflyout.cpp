#include "ui/snapshotflyout.h"

#include "ui_snapshotflyout.h"

#include "app/corvantaapplication.h"
#include "recording/recordmanager.h"
#include "snapshots/snapshotmanager.h"

namespace {

SnapshotManager* snapshotManager()
{
    auto* app = CorvantaApplication::instance();
    return app ? app->_snapshotManager : nullptr;
}

RecordManager* recordManager()
{
    auto* app = CorvantaApplication::instance();
    return app ? app->_recordManager : nullptr;
}

bool snapshotUnderWay()
{
    SnapshotManager* manager = snapshotManager();
    return manager && manager->isActive();
}

bool recordingBusy()
{
    RecordManager* manager = recordManager();
    return manager && manager->isBusy();
}

}  // namespace

SnapshotFlyout::SnapshotFlyout(QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , ui(new Ui::SnapshotFlyout)
{
    ui->setupUi(this);
    applyThemeStyle();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    if (SnapshotManager* manager = snapshotManager())
        connect(manager, &SnapshotManager::isActiveChanged, this, &SnapshotFlyout::on_snapshotManagerIsActiveChanged);
    if (RecordManager* manager = recordManager()) {
        connect(manager, &RecordManager::recordingStarted, this, &SnapshotFlyout::on_recordingStarted);
        connect(manager, &RecordManager::recordingStoped, this, &SnapshotFlyout::on_recordingStoped);
    }
}

SnapshotFlyout::~SnapshotFlyout()
{
    delete ui;
}

void SnapshotFlyout::on_captureAllButton_clicked()
{
    if (SnapshotManager* manager = snapshotManager())
        manager->takeSingleSnapshot(SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_captureRectButton_clicked()
{
    if (SnapshotManager* manager = snapshotManager())
        manager->takeAdvancedSnapshot(SnapShotProperties::Rectangle, SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_captureFreeButton_clicked()
{
    if (SnapshotManager* manager = snapshotManager())
        manager->takeAdvancedSnapshot(SnapShotProperties::FreeShape, SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_captureDocumentButton_clicked()
{
    if (SnapshotManager* manager = snapshotManager())
        manager->takeAdvancedSnapshot(SnapShotProperties::Document, SnapshotManager::Ask, false);
}

void SnapshotFlyout::on_snapshotManagerIsActiveChanged()
{
    const bool idle = !snapshotUnderWay();
    ui->captureAllButton->setEnabled(idle);
    ui->captureFreeButton->setEnabled(idle);
    ui->captureRectButton->setEnabled(idle);
    updateDocumentButton();
}

void SnapshotFlyout::on_recordingStarted()
{
    updateDocumentButton();
}

void SnapshotFlyout::on_recordingStoped()
{
    updateDocumentButton();
}

void SnapshotFlyout::updateDocumentButton()
{
    ui->captureDocumentButton->setEnabled(!snapshotUnderWay() && !recordingBusy());
}
