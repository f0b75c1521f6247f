#include "recording/recordmanager.h"

RecordManager::RecordManager(QObject* parent)
    : ApplicaionManagerBase(parent)
{
}

bool RecordManager::askForQuit()
{
    return true;
}

void RecordManager::quit()
{
}
