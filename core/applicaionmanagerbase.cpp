/*
 * Runs the close protocol and the quit calls over a list of managers, in list order.
 */
#include "core/applicaionmanagerbase.h"

bool ApplicaionManagerBase::askAllForQuit(
    const QList<ApplicaionManagerBase*>& managers, const std::function<bool()>& stopAsking)
{
    bool all = true;
    for (ApplicaionManagerBase* manager : managers) {
        if (stopAsking && stopAsking())
            return false;
        // askForQuit() is called before && all, so a refusal does not skip the later managers.
        all = manager->askForQuit() && all;
    }
    // Checked again after the last manager, so a stop arriving during its question still makes the
    // answer false.
    return all && !(stopAsking && stopAsking());
}

void ApplicaionManagerBase::quitAll(const QList<ApplicaionManagerBase*>& managers)
{
    for (ApplicaionManagerBase* manager : managers)
        manager->quit();
}

void ApplicaionManagerBase::quitAllUnasked(const QList<ApplicaionManagerBase*>& managers)
{
    for (ApplicaionManagerBase* manager : managers)
        manager->quitUnasked();
}
