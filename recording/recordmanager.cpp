#include "recording/recordmanager.h"

#include "app/corvantaapplication.h"
#include "app/engineclient.h"
#include "app/guiserver.h"

RecordManager::RecordManager(QObject* parent)
    : ApplicaionManagerBase(parent)
{
    // The application creates its managers after the message bus.
    auto* app = qobject_cast<CorvantaApplication*>(parent);
    if (app && app->_guiServer)
        connect(app->_guiServer, &GuiInterface::recordStatusChange, this, &RecordManager::on_recordStatusChange);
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
    auto* app = CorvantaApplication::instance();
    if (app && app->_engineClient)
        emit app->_engineClient->stopRecord();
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
