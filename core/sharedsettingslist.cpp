#include "core/sharedsettingslist.h"

#include "core/corelog.h"
#include "core/fileflock.h"
#include "core/regularfile.h"
#include "core/systemerror.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString RecordSuffix = QStringLiteral(".listedit");
// Appended to the name of a record that is no change of a list: out of the records' names, it is
// never read again.
const QString SetAsideSuffix = QStringLiteral(".unreadable");
// A record holds the entries of one change, paths of at most 4 KiB: 16 MiB is thousands of the
// longest ones, far more than a change adds or removes, and read in a moment.
constexpr qint64 MaxRecordSize = qint64(16) << 20;

// "<settings file>.<stamp>-<process>-<count>.listedit", every field of fixed width, so that the
// names sort as the records were made: the stamp is the wall clock in nanoseconds, which all
// copies share, never going back within one copy.
QString newRecordName(const QString& settingsFileName)
{
    static qint64 lastStamp = 0;  // main thread only
    static quint32 count = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    lastStamp = std::max(now, lastStamp + 1);
    return QStringLiteral("%1.%2-%3-%4%5")
        .arg(settingsFileName)
        .arg(lastStamp, 20, 10, QLatin1Char('0'))
        .arg(qint64(::getpid()), 10, 10, QLatin1Char('0'))
        .arg(++count, 10, 10, QLatin1Char('0'))
        .arg(RecordSuffix);
}

// `value` as a list of strings, an absent one as an empty list; false when it is neither.
bool readStrings(const QJsonValue& value, QStringList* strings)
{
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& entry : array) {
        if (!entry.isString())
            return false;
        strings->append(entry.toString());
    }
    return true;
}

// Names tried for one record set aside while each is taken; more means something is wrong.
constexpr int MaxSetAsideNames = 100;

// Moves `from` to `to` unless something has that name, which is never replaced; opens nothing.
// False with errno set; EEXIST: `to` is taken.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot refuse to replace in a rename: a hard link refuses, then the old
    // name goes.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    if (::unlink(from.constData()) != 0 && errno != ENOENT)
        qCWarning(lcCore).noquote() << "Could not remove" << QFile::decodeName(from) << ":" << systemErrorText(errno);
    return true;
}

// Moves `record`, which is no change of any list for the reason `problem` gives, out of the
// records' names as it is: a rename opens nothing, so a FIFO stays a FIFO. The names are the
// program's own, beside its own settings; whoever put something else there finds it renamed.
// It goes to "<record>.unreadable", else the first free "<record>.unreadable-<n>": what an
// earlier start set aside is kept.
void setAside(const QString& record, const QString& problem)
{
    const QString what = QStringLiteral("%1 cannot be a change of a shared list: it %2.").arg(record, problem);
    const QByteArray from = QFile::encodeName(record);
    QString aside;
    int error = EEXIST;
    for (int n = 1; n <= MaxSetAsideNames && error == EEXIST; ++n) {
        aside = record + SetAsideSuffix + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        error = renameWithoutReplacing(from, QFile::encodeName(aside)) ? 0 : errno;
    }
    if (error == 0) {
        qCWarning(lcCore).noquote() << what << "Moved it to" << aside;
        return;
    }
    // Gone: another copy set it aside first.
    if (error == ENOENT)
        return;
    qCWarning(lcCore).noquote() << what << "Could not move it to" << aside << ":" << systemErrorText(error);
}

// What `after` holds and `before` does not, each once.
QStringList missingFrom(const QStringList& before, const QStringList& after)
{
    // A set, not a search of the lists per entry: a change may add or remove thousands.
    QSet<QString> seen(before.begin(), before.end());
    QStringList missing;
    for (const QString& entry : after) {
        if (!seen.contains(entry)) {
            seen.insert(entry);
            missing.append(entry);
        }
    }
    return missing;
}

}  // namespace

SharedSettingsList::SharedSettingsList(QSettings* settings, const QString& key)
    : m_settings(settings)
    , m_key(key)
{
}

bool SharedSettingsList::onDisk() const
{
    // Settings kept in memory have no file that other copies share, and none to write.
    return !m_settings->fileName().isEmpty();
}

QString SharedSettingsList::lockPath() const
{
    return m_settings->fileName() + QStringLiteral(".listlock");
}

QStringList SharedSettingsList::entries() const
{
    if (!m_settings)
        return QStringList();
    if (!onDisk())
        return m_settings->value(m_key).toStringList();
    QStringList stored;
    QStringList seen;
    readList(&stored, &seen);
    return seen;
}

bool SharedSettingsList::change(const std::function<void(QStringList& entries)>& edit)
{
    if (!m_settings)
        return false;
    if (!onDisk()) {
        const QStringList before = m_settings->value(m_key).toStringList();
        QStringList after = before;
        edit(after);
        if (after != before)
            writeList(after);
        return true;
    }
    // Every copy of the program takes this lock around a change of a shared list. Not QLockFile:
    // its waiters poll with growing sleeps, so one that arrives while another copy changes the
    // list again and again may wait for seconds; a waiter here tries again every millisecond, and
    // the holder keeps it for one read and one write of the settings.
    const FileFlock lock = FileFlock::waitFor(lockPath(), LockWait);
    return lock.held() ? changeHoldingTheLock(edit) : changeWithoutTheLock(lock, edit);
}

bool SharedSettingsList::changeHoldingTheLock(const std::function<void(QStringList& entries)>& edit)
{
    QStringList stored;
    QStringList seen;
    const QList<RecordedChange> recorded = readList(&stored, &seen);
    QStringList after = seen;
    edit(after);
    if (after != stored && !writeList(after)) {
        const QStringList added = missingFrom(seen, after);
        const QStringList removed = missingFrom(after, seen);
        qCWarning(lcCore).noquote() << "Could not write the list" << m_key << "(" + describe(added, removed) + ") to"
                                    << m_settings->fileName();
        return false;
    }
    // The records read are in the list on disk now. Only they go: one made since is still to be
    // applied.
    for (const RecordedChange& change : recorded) {
        if (::unlink(QFile::encodeName(change.file).constData()) == 0 || errno == ENOENT)
            continue;
        const int error = errno;
        qCWarning(lcCore).noquote() << "Could not remove" << change.file << ", a change of the list" << m_key
                                    << "now written into it:" << systemErrorText(error);
    }
    return true;
}

bool SharedSettingsList::changeWithoutTheLock(
    const FileFlock& lock, const std::function<void(QStringList& entries)>& edit)
{
    QStringList stored;
    QStringList seen;
    readList(&stored, &seen);
    QStringList after = seen;
    edit(after);
    const QStringList added = missingFrom(seen, after);
    const QStringList removed = missingFrom(after, seen);
    if (added.isEmpty() && removed.isEmpty())
        return true;
    const QString what = describe(added, removed);
    QString problem;
    if (lock.heldElsewhere()) {
        QString record;
        QString error;
        if (recordChange(added, removed, &record, &error)) {
            qCWarning(lcCore).noquote() << "Another copy of the program has held" << lockPath() << "for over"
                                        << LockWait.count() << "ms; recorded" << what << "in the list" << m_key
                                        << "without the lock, in" << record;
            return true;
        }
        problem = QStringLiteral("another copy of the program has held %1 for over %2 ms, and the change could not be "
                                 "recorded beside the settings: %3")
                      .arg(lockPath())
                      .arg(LockWait.count())
                      .arg(error);
    } else {
        problem = QStringLiteral("could not lock %1: %2").arg(lockPath(), lock.errorString());
    }
    // Better a change that may meet another program's than one never written.
    QStringList direct = stored;
    apply(added, removed, direct);
    if (writeList(direct)) {
        qCWarning(lcCore).noquote() << "Changed the list" << m_key << "(" + what + ") without the lock;" << problem;
        return true;
    }
    qCWarning(lcCore).noquote() << "Could not write the list" << m_key << "(" + what + ") to" << m_settings->fileName()
                                << ";" << problem;
    return false;
}

QList<SharedSettingsList::RecordedChange> SharedSettingsList::readList(QStringList* stored, QStringList* seen) const
{
    const QList<RecordedChange> recorded = recordedChanges();
    m_settings->sync();
    *stored = m_settings->value(m_key).toStringList();
    *seen = *stored;
    for (const RecordedChange& change : recorded)
        apply(change.added, change.removed, *seen);
    return recorded;
}

QList<SharedSettingsList::RecordedChange> SharedSettingsList::recordedChanges() const
{
    QList<RecordedChange> changes;
    const QFileInfo settingsFile(m_settings->fileName());
    const QDir folder = settingsFile.absoluteDir();
    const QRegularExpression recordName(QStringLiteral("^%1\\.\\d{20}-\\d{10}-\\d{10}%2$")
            .arg(QRegularExpression::escape(settingsFile.fileName()), QRegularExpression::escape(RecordSuffix)));
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort).filter(recordName);
    std::sort(names.begin(), names.end());
    for (const QString& name : qAsConst(names)) {
        RecordedChange change;
        change.file = folder.filePath(name);
        // Written whole under a temporary name and renamed (recordChange): a record under its
        // name is complete, and one that cannot be read as a change never becomes one.
        RegularFile file(change.file, O_RDONLY);
        if (file.notRegular()) {
            setAside(change.file, QStringLiteral("is not a regular file"));
            continue;
        }
        QByteArray text;
        if (!file.isOpen() || !file.readAll(MaxRecordSize, &text)) {
            if (file.error() == EFBIG) {
                setAside(change.file, QStringLiteral("is larger than %1 bytes").arg(MaxRecordSize));
                continue;
            }
            // Gone meanwhile: written into the list, which is read after the records.
            if (file.error() != ENOENT)
                qCWarning(lcCore).noquote() << "Could not read" << change.file << ", a change of a shared list:"
                                            << file.errorString();
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(text);
        const QJsonObject record = document.object();
        const QJsonValue list = record.value(QStringLiteral("list"));
        if (!document.isObject() || !list.isString()) {
            setAside(change.file, QStringLiteral("is not a JSON object naming a list"));
            continue;
        }
        // Another list's change is for that list's readers to apply.
        if (list.toString() != m_key)
            continue;
        if (!readStrings(record.value(QStringLiteral("added")), &change.added)
            || !readStrings(record.value(QStringLiteral("removed")), &change.removed)) {
            setAside(change.file, QStringLiteral("holds entries that are not lists of names"));
            continue;
        }
        changes.append(change);
    }
    return changes;
}

bool SharedSettingsList::recordChange(
    const QStringList& added, const QStringList& removed, QString* file, QString* error) const
{
    const QFileInfo settingsFile(m_settings->fileName());
    *file = settingsFile.absoluteDir().filePath(newRecordName(settingsFile.fileName()));
    const QJsonObject record{{QStringLiteral("list"), m_key}, {QStringLiteral("added"), QJsonArray::fromStringList(added)},
        {QStringLiteral("removed"), QJsonArray::fromStringList(removed)}};
    const QByteArray text = QJsonDocument(record).toJson(QJsonDocument::Compact);
    // Complete under its name or not there: readers never see half a record.
    QSaveFile out(*file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

bool SharedSettingsList::writeList(const QStringList& entries)
{
    if (entries.isEmpty())
        m_settings->remove(m_key);
    else
        m_settings->setValue(m_key, entries);
    if (!onDisk())
        return true;
    // On disk before the lock goes, for the next holder to read, and since only what is on disk
    // survives a crash.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void SharedSettingsList::apply(const QStringList& added, const QStringList& removed, QStringList& entries)
{
    if (!removed.isEmpty()) {
        const QSet<QString> gone(removed.begin(), removed.end());
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                          [&gone](const QString& entry) { return gone.contains(entry); }),
            entries.end());
    }
    if (!added.isEmpty())
        entries.append(missingFrom(entries, added));
}

QString SharedSettingsList::describe(const QStringList& added, const QStringList& removed)
{
    QStringList parts;
    if (!added.isEmpty())
        parts << QStringLiteral("adding ") + added.join(QStringLiteral(", "));
    if (!removed.isEmpty())
        parts << QStringLiteral("removing ") + removed.join(QStringLiteral(", "));
    return parts.isEmpty() ? QStringLiteral("changes recorded beside it") : parts.join(QStringLiteral(" and "));
}

bool SharedSettingsList::add(const QString& entry)
{
    return change([&entry](QStringList& entries) { apply({entry}, {}, entries); });
}

bool SharedSettingsList::remove(const QString& entry)
{
    return change([&entry](QStringList& entries) { apply({}, {entry}, entries); });
}

bool SharedSettingsList::removeEntries(const QStringList& gone)
{
    return change([&gone](QStringList& entries) { apply({}, gone, entries); });
}
