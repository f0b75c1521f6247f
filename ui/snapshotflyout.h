#pragma once

#include "view/widgethelper.h"

#include <QPointer>
#include <QWidget>

class RecordManager;
class SnapshotManager;

namespace Ui {
class SnapshotFlyout;
}

// The four snapshot kinds under the main toolbar's snapshot button: entire screen,
// rectangle, free-hand area and document scan. Each hands its request to the snapshot
// manager; the buttons are disabled while a snapshot is under way, the document scan also
// while a recording runs.
class SnapshotFlyout : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit SnapshotFlyout(QWidget* parent = nullptr);
    ~SnapshotFlyout() override;

    // Where the requests go and whose state the buttons follow; null for none.
    void setManagers(SnapshotManager* snapshots, RecordManager* recorder);

private slots:
    void on_captureAllButton_clicked();
    void on_captureRectButton_clicked();
    void on_captureFreeButton_clicked();
    void on_captureDocumentButton_clicked();

private:
    // Connected by pointer, outside the by-name wiring of the form.
    void on_snapshotManagerIsActiveChanged();
    void on_recordingStarted();
    void on_recordingStoped();
    void updateDocumentButton();
    bool snapshotUnderWay() const;
    bool recordingBusy() const;

    Ui::SnapshotFlyout* ui;
    QPointer<SnapshotManager> m_snapshots;
    QPointer<RecordManager> m_recorder;
};
