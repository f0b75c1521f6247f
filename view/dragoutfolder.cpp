/*
 * Keeps dragged-out pictures in one folder. Each write first checks or creates the folder, owned
 * by this user with mode 0700, then claims a new name with an exclusive create and writes the JPEG
 * through that descriptor. Any failure logs a warning, deletes a half-written file and yields an
 * empty path or false.
 */
#include "view/dragoutfolder.h"

#include "view/viewlog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// JPEG quality handed to QImageWriter, on its 0 to 100 scale.
const int kJpegQuality = 95;
// Names tried per second stamp: the bare stamp, then _1 through _999.
const int kMaxNameCounter = 1000;
}  // namespace

DragOutFolder::DragOutFolder(const QString& basePath)
    : m_path(basePath.isEmpty()
                 ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/drag-out")
                 : basePath)
{
}

bool DragOutFolder::makeFolder()
{
    const QFileInfo info(m_path);
    // Only the parent chain is made with mkpath; the folder itself is made by mkdir below so that
    // it starts at mode 0700.
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcView) << "Cannot create the folder" << info.absolutePath() << "for dragged pictures";
        return false;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // EEXIST lets a folder from an earlier run through to the checks below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcView) << "Cannot create the drag-out folder" << m_path << ":" << std::strerror(errno);
        return false;
    }
    // The folder may predate this run: it must be a real folder of ours, closed to others.
    struct stat st {};
    // lstat does not follow a symlink, so a link planted at the path fails the folder test.
    if (::lstat(path.constData(), &st) != 0) {
        qCWarning(lcView) << "Cannot examine the drag-out folder" << m_path << ":" << std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        qCWarning(lcView) << "The drag-out folder" << m_path << "is not a folder of this user";
        return false;
    }
    // A folder of this user with other permission bits is tightened rather than refused.
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        qCWarning(lcView) << "Cannot close the drag-out folder" << m_path << "to others:" << std::strerror(errno);
        return false;
    }
    return true;
}

QString DragOutFolder::writePicture(const QImage& image, const QDateTime& now)
{
    if (image.isNull()) {
        qCWarning(lcView) << "No picture to drag out";
        return QString();
    }
    // The folder is checked again on every write, so one removed or altered since the last write
    // is caught.
    if (!makeFolder())
        return QString();

    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    for (int counter = 0; counter < kMaxNameCounter; ++counter) {
        // A second picture in the same second gets the stamp plus _1, a third plus _2.
        const QString name = counter == 0 ? stamp : stamp + QLatin1Char('_') + QString::number(counter);
        const QString filePath = m_path + QLatin1Char('/') + name + QStringLiteral(".jpg");
        const QByteArray encoded = QFile::encodeName(filePath);
        // O_EXCL fails on any existing entry, a symlink included, so the file opened is one this
        // call created, with mode 0600.
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            qCWarning(lcView) << "Cannot create the dragged picture" << filePath << ":" << std::strerror(errno);
            return QString();
        }
        QFile file;
        // With AutoCloseHandle the QFile owns fd from here on; when this open fails it does not,
        // hence the explicit close.
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(encoded.constData());
            qCWarning(lcView) << "Cannot open the dragged picture" << filePath << ":" << file.errorString();
            return QString();
        }
        QImageWriter writer(&file, QByteArrayLiteral("jpeg"));
        writer.setQuality(kJpegQuality);
        const bool written = writer.write(image) && file.flush();
        // The message is taken before close, preferring the writer's error when it reports one.
        const QString error = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            ::unlink(encoded.constData());
            qCWarning(lcView) << "Cannot write the dragged picture" << filePath << ":" << error;
            return QString();
        }
        return filePath;
    }
    qCWarning(lcView) << "No free name for a dragged picture in" << m_path;
    return QString();
}

bool DragOutFolder::removePicture(const QString& filePath)
{
    // Only a file whose parent folder is this folder passes; paths deeper inside or outside it are
    // refused.
    if (QFileInfo(filePath).absolutePath() != QFileInfo(m_path).absoluteFilePath()) {
        qCWarning(lcView) << "Not a dragged picture of" << m_path << ":" << filePath;
        return false;
    }
    if (::unlink(QFile::encodeName(filePath).constData()) != 0) {
        qCWarning(lcView) << "Cannot delete the dragged picture" << filePath << ":" << std::strerror(errno);
        return false;
    }
    return true;
}
