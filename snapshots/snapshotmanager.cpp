#include "snapshots/snapshotmanager.h"

#include "core/engineclient.h"

#include <QUuid>

SnapshotManager::SnapshotManager(EngineClient* engine, QObject* parent)
    : ApplicaionManagerBase(parent)
    , m_engine(engine)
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
    if (EngineClient* client = m_engine)
        emit client->getSnapshot(QUuid::createUuid());
}

void SnapshotManager::takeAdvancedSnapshot(const SnapShotProperties& kind, const SingleSnapshotMode& mode, bool)
{
    _mode = mode;
    if (EngineClient* client = m_engine)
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
