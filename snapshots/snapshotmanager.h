#pragma once

#include "app/applicaionmanagerbase.h"

#include <QStringList>

// Stand-in for the snapshot manager: takes part in the close protocol and announces the
// files it writes.
class SnapshotManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    // What to do with a single snapshot.
    enum SingleSnapshotMode { Ask = 0, Save = 1, OpenAsPdf = 2, Print = 3, Copy = 4 };
    Q_ENUM(SingleSnapshotMode)

    explicit SnapshotManager(QObject* parent);

    bool askForQuit() override;
    void quit() override;

signals:
    void snapshotsAdded(const QStringList& files);
};
