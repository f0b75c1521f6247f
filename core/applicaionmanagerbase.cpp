#include "core/applicaionmanagerbase.h"

bool ApplicaionManagerBase::askAllForQuit(const QList<ApplicaionManagerBase*>& managers)
{
    bool all = true;
    for (ApplicaionManagerBase* manager : managers)
        all = manager->askForQuit() && all;
    return all;
}

void ApplicaionManagerBase::quitAll(const QList<ApplicaionManagerBase*>& managers)
{
    for (ApplicaionManagerBase* manager : managers)
        manager->quit();
}
