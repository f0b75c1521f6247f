#include "snapshots/snapsetrecovery.h"

#include "snapshots/pdfimageio.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/snapshotslog.h"
#include "snapshots/tiffpagewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const QString SnapSetRecovery::PartialTag = QStringLiteral(".partial");

namespace {

// Holds an exclusive lock on a file, or nothing when another process holds one.
class FileLock
{
public:
    explicit FileLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace

QStringList SnapSetRecovery::recover(const QString& dir)
{
    QStringList recovered;
    const QDir folder(dir);
    // ".<name>.XXXXXX.partial": the name the set was to have, a hidden one when it was still to
    // be named by the user.
    static const QRegularExpression partialName(
        QStringLiteral("^\\.+(.+\\.(pdf|tif))\\.[A-Za-z0-9]{6}%1$").arg(QRegularExpression::escape(PartialTag)));
    const QStringList names = folder.entryList({QLatin1Char('*') + PartialTag}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = partialName.match(name);
        if (!match.hasMatch())
            continue;
        const QString partial = folder.absoluteFilePath(name);
        FileLock lock(partial);
        if (!lock.held()) {
            qCDebug(lcSnapshots).noquote() << "The snap set" << partial << "is still being written";
            continue;
        }
        QString error;
        const bool tiff = match.captured(2) == QLatin1String("tif");
        const int pages = tiff ? TiffPageWriter::repairFile(partial, &error) : PdfImageIO::repairFile(partial, &error);
        if (pages < 0) {
            qWarning().noquote() << "Could not recover the snap set" << partial << ":" << error;
            continue;
        }
        if (pages == 0) {
            qWarning().noquote() << "The interrupted snap set" << partial << "holds no complete page; removing it";
            if (!QFile::remove(partial))
                qWarning().noquote() << "Could not remove" << partial;
            continue;
        }
        const QFileInfo wanted(match.captured(1));
        const QString target = SnapshotManager::generateFileName(folder, wanted.completeBaseName(), wanted.suffix(), false);
        // link() never replaces a file that appeared meanwhile.
        if (::link(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
            qWarning().noquote() << "Could not move the recovered snap set" << partial << "to" << target << ":"
                                 << QString::fromLocal8Bit(std::strerror(errno));
            continue;
        }
        if (!QFile::remove(partial))
            qWarning().noquote() << "Could not remove" << partial;
        qWarning().noquote() << "Recovered" << pages << "pages of an interrupted snap set as" << target;
        recovered.append(target);
    }
    return recovered;
}
