#pragma once

#include "core/applicaionmanagerbase.h"
#include "core/snapshotproperties.h"

#include <QStringList>

class EngineClient;

// Stand-in for the snapshot manager: takes part in the close protocol, announces the files it
// writes, and sends snapshot requests to the engine.
class SnapshotManager : public ApplicaionManagerBase
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    // What to do with a single snapshot.
    enum SingleSnapshotMode { Ask = 0, Save = 1, OpenAsPdf = 2, Print = 3, Copy = 4 };
    Q_ENUM(SingleSnapshotMode)

    // Snapshot requests go to the engine through `engine` (null: nowhere).
    SnapshotManager(EngineClient* engine, QObject* parent);

    bool askForQuit() override;
    void quit() override;

    // Asks the engine for the whole composed picture.
    void takeSingleSnapshot(const SingleSnapshotMode& mode, bool noFlash);
    // Opens the engine's region overlay for an area snapshot or a document scan.
    void takeAdvancedSnapshot(const SnapShotProperties& kind, const SingleSnapshotMode& mode, bool unused);
    void takeSnapSet();

    // True while a snapshot or a snap set is under way.
    bool isActive() const { return _activity > 0; }
    // The work that raises and lowers the activity counter is not here yet.
    void beginActivity();
    void endActivity();

    SingleSnapshotMode mode() const { return _mode; }

signals:
    void snapshotsAdded(const QStringList& files);
    void isActiveChanged();

private:
    EngineClient* m_engine;
    SingleSnapshotMode _mode = Ask;
    int _activity = 0;
};
