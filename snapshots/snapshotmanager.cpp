#include "snapshots/snapshotmanager.h"

#include "app/corvantaapplication.h"
#include "app/engineclient.h"

#include <QUuid>

namespace {

EngineClient* engineClient()
{
    auto* app = CorvantaApplication::instance();
    return app ? app->_engineClient : nullptr;
}

}  // namespace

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

void SnapshotManager::takeSingleSnapshot(const SingleSnapshotMode& mode, bool)
{
    _mode = mode;
    if (EngineClient* client = engineClient())
        emit client->getSnapshot(QUuid::createUuid());
}

void SnapshotManager::takeAdvancedSnapshot(const SnapShotProperties& kind, const SingleSnapshotMode& mode, bool)
{
    _mode = mode;
    if (EngineClient* client = engineClient())
        emit client->beginSnapShotDraw(QUuid::createUuid(), kind, true);
}

void SnapshotManager::takeSnapSet()
{
}

void SnapshotManager::beginActivity()
{
    if (++_activity == 1)
        emit isActiveChanged();
}

void SnapshotManager::endActivity()
{
    if (_activity > 0 && --_activity == 0)
        emit isActiveChanged();
}
