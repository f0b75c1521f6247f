#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// A string list in the settings that every running copy of the program changes, such as the files
// being written. Each change re-reads the settings file and writes it back while holding a lock on
// a file beside it ("<settings file>.listlock"), so that copies changing the list at once keep each
// other's entries. A change waits for the copy that holds the lock. Main thread only.
class SharedSettingsList
{
public:
    // `key` is the full key, group included; a null `settings` makes every call do nothing.
    SharedSettingsList(QSettings* settings, const QString& key);

    // Applies `edit` to the list as the settings file holds it and, when that changed the list,
    // writes it to disk at once (an empty list removes the key); false when it was not written.
    bool change(const std::function<void(QStringList& entries)>& edit);
    // Adds `entry` unless the list holds it already.
    bool add(const QString& entry);
    bool remove(const QString& entry);

private:
    QSettings* m_settings;
    QString m_key;
};
