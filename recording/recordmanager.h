#pragma once

#include "app/applicaionmanagerbase.h"

#include <QStringList>

// Stand-in for the record manager: takes part in the close protocol and announces the
// files it writes.
class RecordManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    explicit RecordManager(QObject* parent);

    bool askForQuit() override;
    void quit() override;

signals:
    void videoAdded(const QStringList& files);
};
