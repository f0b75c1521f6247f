#pragma once

#include "options/optionsservices.h"

#include <QDialog>

#include <memory>

class CamerasOptionsPage;
class QTabWidget;
class RecordOptionsPage;
class SnapshotOptionsPage;
class SaveFolders;
class SnapsetOptionsPage;

// The modal "Options" dialog: the Device, Record, Snapshot and Snapset tabs in a scroll area
// with Save and Cancel below them. The pages fill themselves when the dialog is built and
// write the settings only on Save; Cancel, Escape and the close button write nothing.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(const OptionsServices& services, QWidget* parent = nullptr);
    ~OptionsDialog() override;

    // The tab the dialog opens on; kept from one Save or Cancel to the next opening, not stored.
    static int currenntPage;

    void loadConfig();

private slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void setupUi();
    void postSetupUi();

    std::unique_ptr<SaveFolders> m_ownFolders;  // when the services bring none
    OptionsServices m_services;
    QTabWidget* tabWidget = nullptr;
    CamerasOptionsPage* cameraOptionsPage = nullptr;
    RecordOptionsPage* recordOptionsPage = nullptr;
    SnapshotOptionsPage* snapshotOptionsPage = nullptr;
    SnapsetOptionsPage* snapsetOptionsPage = nullptr;
};
