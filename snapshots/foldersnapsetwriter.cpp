/*
 * Writes a snap set as one image file per page inside a folder made for that set, and removes that
 * output again on reject or when the set ends empty. The constructor reads the folder name and
 * image format from the settings, sets up the image writer and creates a folder under a free name;
 * takeSnapshot then saves each page under a fresh name and records its directory entry. entryAt
 * takes lstat data for the folder and every page, so removeWhatThisSetWrote deletes only objects
 * that still match what the set left. m_hasFolder gates everything: end() and reject() clear it,
 * after which takeSnapshot returns false.
 */
#include "snapshots/foldersnapsetwriter.h"

#include "core/settingskeys.h"
#include "core/systemerror.h"
#include "snapshots/imageio2.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/snapshotslog.h"

#include <QFile>
#include <QImage>
#include <QSettings>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

FolderSnapSetWriter::FolderSnapSetWriter(SnapshotManager* manager, QSettings* settings, const filemoves::FileCalls& calls)
    : SnapSetWriter(manager, settings)
{
    const QString name = SnapshotManager::cleanPrefix(
        settings->value(SGroup::SnapSetSession + QLatin1Char('/') + SKey::FilesFolderName).toString());
    // Whether a folder name was configured; it is passed on, negated, to the folder-name generator
    // below.
    const bool named = !name.isEmpty();
    m_baseName = named ? name : QStringLiteral("SnapSet");

    // An id no longer registered would give files without a suffix; the group's default serves.
    const QString group = SGroup::SnapSetFolder + QLatin1Char('/');
    const ImageFormat format =
        imageFormatFromVariant(settings->value(group + SKey::ImageFormat), ImageFormat::defaultFor(SGroup::SnapSetFolder));
    m_imageWriter = ImageIO2::create(format, false);
    m_imageWriter->setQuality(imageQualityFromVariant(settings->value(group + SKey::ImageQuality)));
    m_imageWriter->setFileCalls(calls);
    // The writer asks this for another page name when the chosen one is taken. m_folder is set
    // only after the folder exists, but the writer is used only from takeSnapshot, which requires
    // m_hasFolder.
    m_imageWriter->setFreeNameWhenTaken([this] {
        return SnapshotManager::generateFileName(m_folder, m_baseName, m_imageWriter->format().suffix(), true);
    });

    // Another copy of the program may start a set of the same name in the same second: each
    // set gets a folder that did not exist, so that no two mix their pages.
    const QDir parent(targetDir(settings, SGroup::SnapSetFolder));
    QString path;
    int error = 0;
    // The generator is handed over rather than one name so that createFreeFolder can ask again;
    // path and error feed the message on failure.
    if (!filemoves::createFreeFolder([&] { return SnapshotManager::generateFileName(parent, m_baseName, QString(), !named); },
            &path, &error, calls)) {
        setError(tr("Could not create the folder %1: %2.").arg(QDir::toNativeSeparators(path), systemErrorText(error)));
        return;
    }
    m_folder = QDir(path);
    m_hasFolder = true;
    // Recorded right after creation so the folder is later removed only if the same device and
    // inode still sit at its path.
    m_folderEntry = entryAt(path);
}

FolderSnapSetWriter::~FolderSnapSetWriter() = default;

FolderSnapSetWriter::Entry FolderSnapSetWriter::entryAt(const QString& path)
{
    Entry entry;
    entry.path = path;
    struct stat status;
    // lstat looks at a symbolic link itself rather than its target. A missing path gives an
    // unknown entry without a warning; other errors are logged.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno != ENOENT)
            qCWarning(lcSnapshots).noquote() << "Could not look at" << path << ":" << systemErrorText(errno);
        return entry;
    }
    entry.known = true;
    entry.device = status.st_dev;
    entry.inode = status.st_ino;
    entry.size = status.st_size;
    entry.modified = status.st_mtim;
    entry.changed = status.st_ctim;
    return entry;
}

bool FolderSnapSetWriter::isSameObject(const Entry& made, const Entry& now)
{
    return made.known && now.known && now.device == made.device && now.inode == made.inode;
}

// Requires the same object and equal size, modification time and change time, down to the
// nanosecond.
bool FolderSnapSetWriter::isUnchangedPage(const Entry& written, const Entry& now)
{
    // A freed inode is handed out again at once, and a write in place keeps it: only the times
    // and the size tell such a file from the page. Any write or rename moves the change time.
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return isSameObject(written, now) && now.size == written.size && same(now.modified, written.modified)
        && same(now.changed, written.changed);
}

void FolderSnapSetWriter::logKeptForeign(const QString& path)
{
    qCInfo(lcSnapshots).noquote() << "Kept" << path << ": another program put it there meanwhile";
}

bool FolderSnapSetWriter::takeSnapshot(const QImage& img)
{
    // A failed set stays failed: no further pages are written.
    if (!m_hasFolder || hasFailed())
        return false;
    const QString path = SnapshotManager::generateFileName(m_folder, m_baseName, m_imageWriter->format().suffix(), true);
    // begin, addPage and end run in order and the first failure stops the rest; the number is the
    // count written plus one, so a failure after two saved pages reports page 3.
    if (!m_imageWriter->begin(path) || !m_imageWriter->addPage(img) || !m_imageWriter->end()) {
        setError(tr("Could not save page %1 as %2: %3")
                     .arg(m_writtenFiles.size() + 1)
                     .arg(QDir::toNativeSeparators(path), m_imageWriter->errorString()));
        m_imageWriter->reject();
        return false;
    }
    // Taken once the page has its final name: moving it there changed its change time.
    m_writtenFiles.append(entryAt(m_imageWriter->savedFileName()));
    return true;
}

QStringList FolderSnapSetWriter::end()
{
    if (!m_hasFolder)
        return {};
    QStringList files;
    for (const Entry& file : qAsConst(m_writtenFiles))
        files.append(file.path);
    // A set that ended with no pages leaves nothing behind.
    if (files.isEmpty())
        removeWhatThisSetWrote();
    m_hasFolder = false;
    m_writtenFiles.clear();
    return files;
}

void FolderSnapSetWriter::reject()
{
    if (!m_hasFolder)
        return;
    removeWhatThisSetWrote();
    m_hasFolder = false;
    m_writtenFiles.clear();
}

void FolderSnapSetWriter::removeWhatThisSetWrote()
{
    // Pages already gone are skipped; replaced or changed ones are kept and logged.
    for (const Entry& file : qAsConst(m_writtenFiles)) {
        const Entry now = entryAt(file.path);
        if (!now.known)
            continue;
        if (!isUnchangedPage(file, now)) {
            logKeptForeign(file.path);
            continue;
        }
        if (::unlink(QFile::encodeName(file.path).constData()) != 0)
            qCWarning(lcSnapshots).noquote() << "Could not remove" << file.path << ":" << systemErrorText(errno);
    }
    const QString folder = m_folder.absolutePath();
    const Entry now = entryAt(folder);
    if (!now.known)
        return;
    if (!isSameObject(m_folderEntry, now)) {
        logKeptForeign(folder);
        return;
    }
    // rmdir refuses a non-empty folder, so files other programs added keep it alive; POSIX allows
    // either ENOTEMPTY or EEXIST for that case.
    if (::rmdir(QFile::encodeName(folder).constData()) == 0)
        return;
    if (errno == ENOTEMPTY || errno == EEXIST)
        qCInfo(lcSnapshots).noquote() << "Kept the folder" << folder << ": it holds files this snap set did not write";
    else
        qCWarning(lcSnapshots).noquote() << "Could not remove the folder" << folder << ":" << systemErrorText(errno);
}
