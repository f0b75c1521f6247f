#pragma once

#include "core/fileflock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QSettings;

// A string list in the settings that every running copy of the program changes, such as the files
// being written. A change holds a lock on a file beside the settings file ("<settings
// file>.listlock") while it re-reads the settings file and writes it back, so that copies changing
// the list at once keep each other's entries. It waits for the copy that holds the lock, but not
// for long: a copy stopped while it holds it must not freeze the others. A change that could not
// have the lock never writes the list, which the holder may write back as it read it before: it
// records what it added and removed in a file of its own beside the settings file
// ("<settings file>.<stamp>-<process>-<count>.listedit"). entries() and every change see the
// list with those records applied, oldest first; the next change made under the lock writes them
// into the list and removes the records it read. Whatever else has a record's name (a FIFO, a
// link to a device, junk) is never opened so that it could block, nor read past a bound: it is
// renamed out of the records' names as it is, to a name nothing has, with one warning. Where no
// lock file can be made (a folder that cannot be written), a change writes the list itself, as
// it always could. Settings without a file (kept in memory) are changed without a lock. Main
// thread only.
class SharedSettingsList
{
public:
    // How long a change waits for the lock before it goes on without it.
    static constexpr std::chrono::milliseconds LockWait{2000};

    // `key` is the full key, group included; a null `settings` makes every call do nothing.
    SharedSettingsList(QSettings* settings, const QString& key);

    // The list as all copies changed it: the settings file's list with the changes recorded beside
    // it applied.
    QStringList entries() const;
    // Applies `edit` to entries() and, when that changed the list, writes the change to disk at
    // once (an empty list removes the key); false, with one warning, when it was not written.
    bool change(const std::function<void(QStringList& entries)>& edit);
    // Adds `entry` unless the list holds it already.
    bool add(const QString& entry);
    bool remove(const QString& entry);
    // Removes every one of `gone` in one change: each change reads and writes the whole file.
    bool removeEntries(const QStringList& gone);

private:
    // One change recorded beside the settings file by a copy that had no lock.
    struct RecordedChange {
        QString file;
        QStringList added;
        QStringList removed;
    };

    bool onDisk() const;
    QString lockPath() const;
    // The changes recorded for this list, oldest first, read before the settings file is re-read
    // for `stored`: a record that the lock's holder writes into the list and removes meanwhile is
    // then in the list read. `seen` is `stored` with the records applied.
    QList<RecordedChange> readList(QStringList* stored, QStringList* seen) const;
    // Sets aside, once, each record that is no change of any list.
    QList<RecordedChange> recordedChanges() const;
    bool recordChange(const QStringList& added, const QStringList& removed, QString* file, QString* error) const;
    bool writeList(const QStringList& entries);
    static void apply(const QStringList& added, const QStringList& removed, QStringList& entries);
    static QString describe(const QStringList& added, const QStringList& removed);

    bool changeHoldingTheLock(const std::function<void(QStringList& entries)>& edit);
    bool changeWithoutTheLock(const FileFlock& lock, const std::function<void(QStringList& entries)>& edit);

    QSettings* m_settings;
    QString m_key;
};
