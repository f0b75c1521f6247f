#include "recording/recordmanager.h"

#include "core/engineclient.h"
#include "core/guiserver.h"

RecordManager::RecordManager(const MessageBus& bus, QObject* parent)
    : ApplicaionManagerBase(parent)
    , m_engine(bus.engineClient)
{
    if (bus.guiServer)
        connect(bus.guiServer, &GuiInterface::recordStatusChange, this, &RecordManager::on_recordStatusChange);
}

bool RecordManager::askForQuit()
{
    return true;
}

void RecordManager::quit()
{
}

void RecordManager::startRecord()
{
}

void RecordManager::stopRecord()
{
    if (m_engine)
        emit m_engine->stopRecord();
}

void RecordManager::on_recordStatusChange(const record::RecordStatus& status)
{
    const bool busy = status == record::RecordStatus::Countdown || status == record::RecordStatus::Recording;
    if (busy == _busy)
        return;
    _busy = busy;
    if (busy)
        emit recordingStarted();
    else
        emit recordingStoped();
}
