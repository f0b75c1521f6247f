#include "core/sharedsettingslist.h"

#include "core/corelog.h"
#include "core/fileflock.h"
#include "core/systemerror.h"

#include <QDebug>
#include <QSettings>

SharedSettingsList::SharedSettingsList(QSettings* settings, const QString& key)
    : m_settings(settings)
    , m_key(key)
{
}

bool SharedSettingsList::change(const std::function<void(QStringList& entries)>& edit)
{
    if (!m_settings)
        return false;
    // Settings kept in memory have no file that other copies share, and none to write.
    const bool onDisk = !m_settings->fileName().isEmpty();
    FileFlock lock;
    if (onDisk) {
        lock = lockList();
        m_settings->sync();
    }
    const QStringList before = m_settings->value(m_key).toStringList();
    QStringList after = before;
    edit(after);
    if (after == before)
        return true;
    if (after.isEmpty())
        m_settings->remove(m_key);
    else
        m_settings->setValue(m_key, after);
    if (!onDisk)
        return true;
    // On disk before the lock goes, for the next holder to read, and since only what is on disk
    // survives a crash.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcCore).noquote() << "Could not write the list" << m_key << "to" << m_settings->fileName();
        return false;
    }
    return true;
}

FileFlock SharedSettingsList::lockList() const
{
    // Every copy of the program takes this lock around a change of a shared list. Not QLockFile:
    // its waiters poll with growing sleeps, so one that arrives while another copy changes the
    // list again and again may wait for seconds; a waiter here tries again every millisecond, and
    // the holder keeps it for one read and one write of the settings.
    const QString lockPath = m_settings->fileName() + QStringLiteral(".listlock");
    FileFlock lock = FileFlock::waitFor(lockPath, LockWait);
    // Better a change that may meet another program's than one never written.
    if (lock.heldElsewhere())
        qCWarning(lcCore).noquote() << "Another copy of the program has held" << lockPath << "for over"
                                    << LockWait.count() << "ms; changing the list" << m_key << "without the lock";
    else if (!lock.held())
        qCWarning(lcCore).noquote() << "Could not lock" << lockPath << ":" << systemErrorText(lock.error())
                                    << "; changing the list" << m_key << "without the lock";
    return lock;
}

bool SharedSettingsList::add(const QString& entry)
{
    return change([&entry](QStringList& entries) {
        if (!entries.contains(entry))
            entries.append(entry);
    });
}

bool SharedSettingsList::remove(const QString& entry)
{
    return change([&entry](QStringList& entries) { entries.removeAll(entry); });
}
