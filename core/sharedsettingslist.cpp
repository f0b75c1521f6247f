#include "core/sharedsettingslist.h"

#include "core/corelog.h"
#include "core/systemerror.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The lock every copy of the program takes around a change of a shared list: a flock() on a file
// beside the settings file, which stays there. The lock goes with the descriptor, so a copy that
// dies while it holds the lock frees it. Not QLockFile: its waiters poll with growing sleeps, so
// one that arrives while another copy changes the list again and again may wait for seconds.
class ListLock
{
public:
    explicit ListLock(const QString& settingsFile)
        : m_path(settingsFile + QStringLiteral(".listlock"))
    {
        // Close-on-exec: a program started from here must not keep the lock after this one ends.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        // Waits for the holder, which keeps the lock for one read and one write of the settings.
        int result = 0;
        do {
            result = ::flock(m_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            m_error = errno;
            close();
        }
    }
    ~ListLock() { close(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    bool held() const { return m_fd >= 0; }
    int error() const { return m_error; }
    const QString& path() const { return m_path; }

private:
    void close()
    {
        if (m_fd < 0)
            return;
        // Closing the only descriptor drops the lock, even when close() reports an error.
        if (::close(m_fd) != 0)
            qCWarning(lcCore).noquote() << "Could not close the lock file" << m_path << ":" << systemErrorText(errno);
        m_fd = -1;
    }

    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace

SharedSettingsList::SharedSettingsList(QSettings* settings, const QString& key)
    : m_settings(settings)
    , m_key(key)
{
}

bool SharedSettingsList::change(const std::function<void(QStringList& entries)>& edit)
{
    if (!m_settings)
        return false;
    const ListLock lock(m_settings->fileName());
    // Better a change that may meet another program's than one never written.
    if (!lock.held())
        qCWarning(lcCore).noquote() << "Could not lock" << lock.path() << ":" << systemErrorText(lock.error())
                                    << "; changing the list" << m_key << "without the lock";
    m_settings->sync();
    const QStringList before = m_settings->value(m_key).toStringList();
    QStringList after = before;
    edit(after);
    if (after == before)
        return true;
    if (after.isEmpty())
        m_settings->remove(m_key);
    else
        m_settings->setValue(m_key, after);
    // On disk before the lock goes, for the next holder to read, and since only what is on disk
    // survives a crash.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcCore).noquote() << "Could not write the list" << m_key << "to" << m_settings->fileName();
        return false;
    }
    return true;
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
