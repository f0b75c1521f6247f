#pragma once

#include "core/fileflock.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QSettings;

// A string list in the settings that every running copy of the program changes, such as the files
// being written. Each change re-reads the settings file and writes it back while holding a lock on
// a file beside it ("<settings file>.listlock"), so that copies changing the list at once keep each
// other's entries. A change waits for the copy that holds the lock, but not for long: a copy
// stopped while it holds it must not freeze the others. Settings without a file (kept in memory)
// are changed without a lock. Main thread only.
class SharedSettingsList
{
public:
    // How long a change waits for the lock before it goes on without it.
    static constexpr std::chrono::milliseconds LockWait{2000};

    // `key` is the full key, group included; a null `settings` makes every call do nothing.
    SharedSettingsList(QSettings* settings, const QString& key);

    // Applies `edit` to the list as the settings file holds it and, when that changed the list,
    // writes it to disk at once (an empty list removes the key); false when it was not written.
    bool change(const std::function<void(QStringList& entries)>& edit);
    // Adds `entry` unless the list holds it already.
    bool add(const QString& entry);
    bool remove(const QString& entry);

private:
    // The lock beside the settings file, or none, with a warning, when it cannot be had in time.
    FileFlock lockList() const;

    QSettings* m_settings;
    QString m_key;
};
