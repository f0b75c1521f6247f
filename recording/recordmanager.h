#pragma once

#include "core/applicaionmanagerbase.h"
#include "core/messagebus.h"
#include "core/recordstatus.h"

#include <QStringList>

// Stand-in for the record manager: takes part in the close protocol, announces the files it
// writes, and follows the recording status the engine reports.
class RecordManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    RecordManager(const MessageBus& bus, QObject* parent);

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
    EngineClient* m_engine;
    bool _busy = false;
};
