#include "snapshots/snapshotmanager.h"

SnapshotManager::SnapshotManager(QObject* parent)
    : ApplicaionManagerBase(parent)
{
}

bool SnapshotManager::askForQuit()
{
    return true;
}

void SnapshotManager::quit()
{
}
