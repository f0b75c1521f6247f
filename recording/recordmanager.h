#pragma once

#include "app/applicaionmanagerbase.h"
#include "recording/recordstatus.h"

#include <QStringList>

// Stand-in for the record manager: takes part in the close protocol, announces the files it
// writes, and follows the recording status the engine reports.
class RecordManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    explicit RecordManager(QObject* parent);

    bool askForQuit() override;
    void quit() override;

    void startRecord();
    // Asks the engine to stop a running recording.
    void stopRecord();
    // From the start of the countdown until the recording ends.
    bool isBusy() const { return _busy; }

public slots:
    void on_recordStatusChange(const record::RecordStatus& status);

signals:
    void videoAdded(const QStringList& files);
    void recordingStarted();
    void recordingStoped();

private:
    bool _busy = false;
};
