#include "snapshots/imageio2.h"
#include "snapshots/snapshotslog.h"

#include "core/systemerror.h"
#include "snapshots/multitiffimageio.h"
#include "snapshots/pdfimageio.h"
#include "snapshots/simpleimageio.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QIODevice>
#include <QTemporaryFile>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace __internal {

// Passes reads, writes and seeks through to the real output and remembers the first write
// that did not go through, since QPdfWriter and some image handlers do not check theirs.
// It can also cut a file output back to a mark: bytes before the mark that a later write
// overwrites (a TIFF directory link, say) are saved first and put back by rollBack().
class CheckedDevice : public QIODevice {
public:
    explicit CheckedDevice(QIODevice* target)
        : m_target(target)
    {
    }

    bool isSequential() const override { return m_target->isSequential(); }
    qint64 size() const override { return m_target->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_target->seek(pos); }

    bool refusedData() const { return !m_writeError.isNull(); }
    const QString& writeError() const { return m_writeError; }
    void setWriteObserver(ImageIO2::WriteObserver observer) { m_observer = std::move(observer); }

    // Refuses every later write without recording it, so that an abandoned encoder cannot
    // finish its file.
    void stop() { m_stopped = true; }
    void resume() { m_stopped = false; }

    bool canRollBack() const { return qobject_cast<QFileDevice*>(m_target) != nullptr; }
    void setMark()
    {
        m_mark = m_target->size();
        m_saved.clear();
    }
    bool hasMark() const { return m_mark >= 0; }

    // Back to the state at the mark; the device takes writes again. False when that failed.
    bool rollBack()
    {
        auto* file = qobject_cast<QFileDevice*>(m_target);
        if (!file || m_mark < 0)
            return false;
        for (auto saved = m_saved.crbegin(); saved != m_saved.crend(); ++saved) {
            if (!file->seek(saved->first) || file->write(saved->second) != saved->second.size())
                return false;
        }
        m_saved.clear();
        if (!file->resize(m_mark) || !seek(m_mark))
            return false;
        m_stopped = false;
        m_writeError.clear();
        return true;
    }

    bool reserve(qint64 size)
    {
        auto* file = qobject_cast<QFileDevice*>(m_target);
        const qint64 current = file ? file->size() : 0;
        if (!file || file->handle() < 0 || current >= size)
            return true;
        int error = 0;
        do
            error = ::posix_fallocate(file->handle(), current, size - current);
        while (error == EINTR);
        if (error != 0 && m_writeError.isNull())
            m_writeError = systemErrorText(error);
        return error == 0;
    }

    bool truncate(qint64 size)
    {
        auto* file = qobject_cast<QFileDevice*>(m_target);
        if (!file || file->resize(size))
            return true;
        if (m_writeError.isNull())
            m_writeError = file->errorString();
        return false;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override { return m_target->read(data, maxSize); }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_stopped)
            return -1;
        const qint64 position = m_target->pos();
        if (position < m_mark && !saveBeforeOverwrite(position, qMin(size, m_mark - position)))
            return -1;
        if (m_observer)
            m_observer(position, data, size);
        qint64 written = m_target->write(data, size);
        if (written >= 0 && written < size) {
            // A file takes what fits without an error; writing the rest tells why it stopped.
            const qint64 rest = m_target->write(data + written, size - written);
            if (rest > 0)
                written += rest;
        }
        if (written != size && m_writeError.isNull()) {
            m_writeError = m_target->errorString();
            if (m_writeError.isEmpty())
                m_writeError = QStringLiteral("the output took %1 of %2 bytes").arg(qMax<qint64>(written, 0)).arg(size);
        }
        return written;
    }

private:
    bool saveBeforeOverwrite(qint64 position, qint64 length)
    {
        QByteArray original(int(length), Qt::Uninitialized);
        const bool read = m_target->seek(position) && m_target->read(original.data(), length) == length;
        if (!m_target->seek(position) || !read) {
            m_writeError = QStringLiteral("cannot read back what was written");
            return false;
        }
        m_saved.emplace_back(position, original);
        return true;
    }

    QIODevice* m_target;
    QString m_writeError;
    ImageIO2::WriteObserver m_observer;
    bool m_stopped = false;
    qint64 m_mark = -1;
    std::vector<std::pair<qint64, QByteArray>> m_saved;
};

}  // namespace __internal

namespace __internal {

// A temporary file without Qt's write buffer: every write reaches the file at once, so that a
// full disk refuses it there and then, and cutting the file back needs no room for data still
// waiting in a buffer.
class UnbufferedTemporaryFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool openUnbuffered() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

}  // namespace __internal

struct ImageIO2::Output {
    std::unique_ptr<__internal::UnbufferedTemporaryFile> file;  // null when writing into a given device
    std::unique_ptr<__internal::CheckedDevice> device;
    // Told when the tagged temporary file is gone (renamed into place or removed).
    ImageIO2::TemporaryFileObserver observer;
    QString observedName;

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output()
    {
        device.reset();
        file.reset();
        if (observer && !observedName.isEmpty())
            observer(observedName, false);
    }
};

namespace {

mode_t newFileMode()
{
    // Like any other new file: rw for everyone, less the umask (temporary files start at 0600).
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

}  // namespace

ImageIO2::ImageIO2(const ImageFormat& format)
    : m_quality(ImageQuality::Medium)
    , m_format(format)
{
}

ImageIO2::~ImageIO2()
{
    m_output.reset();
}

std::unique_ptr<ImageIO2> ImageIO2::create(const ImageFormat& format, bool multiPage)
{
    if (multiPage) {
        if (format == ImageFormat::Tiff)
            return std::make_unique<MultiTiffImageIO>();
        if (format == ImageFormat::Pdf || format.isUndefined())
            return std::make_unique<PdfImageIO>();
        return nullptr;
    }
    if (format == ImageFormat::Pdf)
        return std::make_unique<PdfImageIO>();
    if (format == ImageFormat::Jpg || format == ImageFormat::Bmp || format == ImageFormat::Png || format == ImageFormat::Tiff
        || format.isUndefined())
        return std::make_unique<SimpleImageIO>(format);
    return nullptr;
}

QImage ImageIO2::withoutOpaqueAlpha(const QImage& image)
{
    // Premultiplied or not, an opaque ARGB32 pixel is the RGB32 pixel with 0xff on top.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return image;
        }
    }
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
}

bool ImageIO2::begin(const QString& path)
{
    m_output.reset();
    m_committedFile.clear();
    m_savedFileName.clear();
    m_keptFileName.clear();
    m_failed = false;
    m_markedPages = 0;
    m_keptPages = 0;
    m_errorString.clear();
    m_fileName = path;
    return true;
}

bool ImageIO2::end()
{
    m_output.reset();
    m_savedFileName = std::exchange(m_committedFile, QString());
    m_fileName.clear();
    return !m_failed;
}

void ImageIO2::reject()
{
    discardOutput();
    m_savedFileName.clear();
    m_fileName.clear();
}

QIODevice* ImageIO2::openOutput()
{
    m_output.reset();
    if (m_failed)
        return nullptr;
    QString error;
    m_output = createOutput(&error);
    if (!m_output) {
        fail(error);
        return nullptr;
    }
    return m_output->device.get();
}

std::unique_ptr<ImageIO2::Output> ImageIO2::createOutput(QString* error) const
{
    if (m_fileName.isEmpty()) {
        *error = QStringLiteral("no file was begun");
        return nullptr;
    }
    auto output = std::make_unique<Output>();
    QIODevice* target = m_outputDevice;
    if (!target) {
        const QFileInfo info(m_fileName);
        output->file = std::make_unique<__internal::UnbufferedTemporaryFile>(
            info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".XXXXXX") + m_temporaryTag));
        if (!output->file->openUnbuffered()) {
            *error = QStringLiteral("cannot create a file in %1: %2").arg(info.absolutePath(), output->file->errorString());
            return nullptr;
        }
        if (!m_temporaryTag.isEmpty()) {
            // Qt may keep a temporary file without a name until it is renamed; a crash would
            // then leave nothing behind. Asking for its name gives it one.
            if (output->file->fileName().isEmpty()) {
                *error = QStringLiteral("cannot name a file in %1").arg(info.absolutePath());
                return nullptr;
            }
            // Tells whoever looks for files left behind by a crash that this one is still written.
            if (::flock(output->file->handle(), LOCK_EX | LOCK_NB) != 0)
                qCWarning(lcSnapshots).noquote() << "Could not lock" << output->file->fileName() << ":" << systemErrorText(errno);
            if (m_temporaryFileObserver) {
                output->observedName = output->file->fileName();
                output->observer = m_temporaryFileObserver;
                m_temporaryFileObserver(output->observedName, true);
            }
        }
        if (::fchmod(output->file->handle(), newFileMode()) != 0)
            qCWarning(lcSnapshots).noquote() << "Could not set the permissions of" << output->file->fileName() << ":" << systemErrorText(errno);
        target = output->file.get();
    }
    output->device = std::make_unique<__internal::CheckedDevice>(target);
    output->device->open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    return output;
}

bool ImageIO2::canReplaceOutput() const
{
    return m_output && m_output->file && !m_failed;
}

bool ImageIO2::replaceOutput(const std::function<bool(QIODevice* previous, QIODevice* next)>& fill)
{
    if (!canReplaceOutput())
        return false;
    QString error;
    std::unique_ptr<Output> next = createOutput(&error);
    if (!next) {
        qCWarning(lcSnapshots).noquote() << "Could not replace the output of" << m_fileName << ":" << error;
        return false;
    }
    if (!m_output->file->seek(0) || !fill(m_output->file.get(), next->device.get()) || next->device->refusedData()) {
        qCWarning(lcSnapshots).noquote() << "Could not replace the output of" << m_fileName << ":" << next->device->writeError();
        return false;
    }
    // The previous temporary file removes itself.
    m_output = std::move(next);
    m_markedPages = 0;
    return true;
}

bool ImageIO2::outputRefused() const
{
    return m_output && m_output->device->refusedData();
}

bool ImageIO2::checkOutput()
{
    if (m_output && m_output->device->refusedData())
        return fail(m_output->device->writeError());
    return !m_failed;
}

bool ImageIO2::commitOutput()
{
    if (!checkOutput() && m_keptPages == 0)
        return false;
    if (!m_output)
        return fail(QStringLiteral("nothing was written"));
    QTemporaryFile* file = m_output->file.get();
    if (file) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            return fail(file->errorString());
        if (::fdatasync(file->handle()) != 0)
            return fail(systemErrorText(errno));
        // Moved while still open, so that its lock keeps it until it has its final name.
        const QString temporaryName = file->fileName();
        if (!m_freeNameWhenTaken || m_committedFile == m_fileName) {
            if (::rename(QFile::encodeName(temporaryName).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
                const QString reason = systemErrorText(errno);
                return failMove(QStringLiteral("cannot rename %1: %2").arg(temporaryName, reason), reason);
            }
        } else {
            const QString wanted = m_fileName;
            bool first = true;
            const auto freeName = [&] { return std::exchange(first, false) ? wanted : m_freeNameWhenTaken(); };
            QString used;
            int error = 0;
            if (!filemoves::moveToFreeName(temporaryName, freeName, &used, &error, m_fileCalls)) {
                const QString reason = systemErrorText(error);
                return failMove(QStringLiteral("cannot move %1 to %2: %3").arg(temporaryName, used, reason), reason);
            }
            if (used != wanted) {
                qCInfo(lcSnapshots).noquote() << wanted << "was taken meanwhile; saved as" << used;
                m_fileName = used;
            }
        }
        file->setAutoRemove(false);
        file->close();
        m_committedFile = m_fileName;
    }
    m_output.reset();
    return true;
}

void ImageIO2::discardOutput()
{
    // The temporary file removes itself when dropped.
    m_output.reset();
    m_markedPages = 0;
    m_keptPages = 0;
    if (!m_committedFile.isEmpty()) {
        QFile::remove(m_committedFile);
        m_committedFile.clear();
    }
}

bool ImageIO2::fail(const QString& what)
{
    if (!m_failed) {
        m_failed = true;
        // A refused write is the cause; the encoder's own complaint is only a consequence.
        const bool refused = m_output && m_output->device->refusedData();
        m_errorString = refused ? m_output->device->writeError() : what;
        qCWarning(lcSnapshots).noquote() << "Could not write" << (m_fileName.isEmpty() ? QStringLiteral("a picture") : m_fileName) << ":"
                             << what << (refused ? QLatin1String(": ") + m_errorString : QString());
    }
    discardOutput();
    return false;
}

bool ImageIO2::failMove(const QString& what, const QString& reason)
{
    if (m_temporaryTag.isEmpty() || !m_output || !m_output->file)
        return fail(what);
    // Complete and recorded by its owner: a later start, or the user, can still put it in place.
    QTemporaryFile* file = m_output->file.get();
    m_keptFileName = file->fileName();
    file->setAutoRemove(false);
    file->close();
    m_output->observedName.clear();
    m_output.reset();
    // After pages kept from a failed one as well, the move is what the caller has to tell.
    m_failed = true;
    m_errorString = reason;
    qCWarning(lcSnapshots).noquote() << "Could not write" << m_fileName << ":" << what << "; the file stays as"
                                     << m_keptFileName;
    discardOutput();
    return false;
}

bool ImageIO2::adoptFailure(const ImageIO2& other)
{
    if (!m_failed && other.m_failed) {
        m_failed = true;
        m_errorString = other.m_errorString;
    }
    m_keptPages = other.m_keptPages;
    return !m_failed;
}

void ImageIO2::markKeptPages(int pages)
{
    if (m_output && m_output->device->canRollBack()) {
        m_output->device->setMark();
        m_markedPages = pages;
    }
}

void ImageIO2::stopOutput()
{
    if (m_output)
        m_output->device->stop();
}

void ImageIO2::resumeOutput()
{
    if (m_output)
        m_output->device->resume();
}

bool ImageIO2::rollBackToMark()
{
    if (!m_output || m_markedPages == 0)
        return false;
    m_refusedBeforeRollBack = m_output->device->writeError();
    if (!m_output->device->rollBack()) {
        qCWarning(lcSnapshots).noquote() << "Could not cut" << m_fileName << "back to its" << m_markedPages << "complete pages";
        return false;
    }
    return true;
}

bool ImageIO2::reserveOutput(qint64 size)
{
    return m_output && m_output->device->reserve(size);
}

bool ImageIO2::truncateOutput(qint64 size)
{
    return m_output && m_output->device->truncate(size);
}

bool ImageIO2::failKeepingPages(const QString& what)
{
    if (!m_failed) {
        m_failed = true;
        // As in fail(): a refused write is the cause.
        m_errorString = m_refusedBeforeRollBack.isEmpty() ? what : m_refusedBeforeRollBack;
        // the writer's owner tells the user; the detail is for the log
        qCDebug(lcSnapshots).noquote() << QStringLiteral("Could not write %1: %2%3; keeping the %4 pages before it")
                                              .arg(m_fileName, what,
                                                   m_refusedBeforeRollBack.isEmpty() ? QString()
                                                                                     : QStringLiteral(" (%1)").arg(m_refusedBeforeRollBack))
                                              .arg(m_markedPages);
    }
    m_keptPages = m_markedPages;
    return false;
}

void ImageIO2::observeWrites(WriteObserver observer)
{
    if (m_output)
        m_output->device->setWriteObserver(std::move(observer));
}
