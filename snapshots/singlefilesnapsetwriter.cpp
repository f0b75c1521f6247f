#include "snapshots/singlefilesnapsetwriter.h"
#include "snapshots/snapshotslog.h"

#include "core/settingskeys.h"
#include "core/systemerror.h"
#include "snapshots/imageio2.h"
#include "snapshots/multitiffimageio.h"
#include "snapshots/snapsetrecovery.h"
#include "snapshots/snapshotmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QTemporaryFile>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

SingleFileSnapSetWriter::SingleFileSnapSetWriter(SnapshotManager* manager, QSettings* settings, int expectedPages)
    : SnapSetWriter(manager, settings)
    , m_settings(settings)
{
    const QString group = SGroup::SnapSetFile + QLatin1Char('/');
    m_format = imageFormatFromVariant(settings->value(group + SKey::ImageFormat), ImageFormat::Pdf);
    if (m_format != ImageFormat::Tiff && m_format != ImageFormat::Pdf) {
        qCWarning(lcSnapshots).noquote() << "A snap set cannot be one" << m_format.name() << "file; writing a PDF document";
        m_format = ImageFormat::Pdf;
    }
    m_imageWriter = ImageIO2::create(m_format, true);
    if (auto* tiff = dynamic_cast<MultiTiffImageIO*>(m_imageWriter.get()))
        tiff->setExpectedPageCount(expectedPages);
    m_promptName = settings->value(group + SKey::PromptName, false).toBool();
    m_targetDir = targetDir(settings, SGroup::SnapSetFile);

    // The pages grow under a hidden partial name in the target folder (see SnapSetRecovery);
    // a set named at the end waits there under a hidden name until the user has chosen one.
    const QDir dir(m_targetDir);
    const QString prefix = m_promptName ? QString() : settings->value(group + SKey::FileNamePrefix).toString();
    const QString suffix = m_format.suffix();
    QString path = SnapshotManager::generateFileName(dir, prefix, suffix, true);
    // Another copy of the program may end a set of this name first, or another file take it
    // while the set runs: the set then takes a free name, as a snapshot would.
    if (m_promptName) {
        path = SnapshotManager::freeNameBeside(
            QFileInfo(path).absoluteDir().filePath(QLatin1Char('.') + QFileInfo(path).fileName()));
        m_imageWriter->setFreeNameWhenTaken([path] { return SnapshotManager::freeNameBeside(path); });
    } else {
        m_imageWriter->setFreeNameWhenTaken(
            [dir, prefix, suffix] { return SnapshotManager::generateFileName(dir, prefix, suffix, true); });
    }
    m_imageWriter->setTemporaryTag(SnapSetRecovery::PartialTag);
    // Recorded while it exists, so that a later start recovers this file and no other.
    m_imageWriter->setTemporaryFileObserver([settings = QPointer<QSettings>(settings)](const QString& partial, bool exists) {
        if (exists)
            SnapSetRecovery::addPartialFile(settings, partial);
        else
            SnapSetRecovery::removePartialFile(settings, partial);
    });
    if (!m_imageWriter->begin(path))
        setError(tr("Could not create %1: %2").arg(QDir::toNativeSeparators(path), m_imageWriter->errorString()));
}

SingleFileSnapSetWriter::~SingleFileSnapSetWriter()
{
    reject();
}

void SingleFileSnapSetWriter::setFileCalls(const filemoves::FileCalls& calls)
{
    m_fileCalls = calls;
    if (m_imageWriter)
        m_imageWriter->setFileCalls(calls);
}

QString SingleFileSnapSetWriter::pagesKeptText(const QString& target, const QString& reason, const QString& keptIn)
{
    return tr("Could not save %1 (%2). The pages are kept in %3.")
        .arg(QDir::toNativeSeparators(target), reason, QDir::toNativeSeparators(keptIn));
}

QString SingleFileSnapSetWriter::keptUntilNextStartText(int pages, const QString& staged)
{
    const QString shown = QDir::toNativeSeparators(SnapSetRecovery::recoveredName(staged));
    const QString kept = QDir::toNativeSeparators(staged);
    return pages == 1 ? tr("The snap set ends with the page before it, kept in %1: the next start of the program saves "
                           "it as %2.")
                            .arg(kept, shown)
                      : tr("The snap set ends with the %1 pages before it, kept in %2: the next start of the program "
                           "saves them as %3.")
                            .arg(pages)
                            .arg(kept, shown);
}

QString SingleFileSnapSetWriter::outputPath() const
{
    return m_imageWriter ? m_imageWriter->fileName() : QString();
}

bool SingleFileSnapSetWriter::takeSnapshot(const QImage& img)
{
    if (!m_imageWriter || hasFailed())
        return false;
    ++m_pageCount;
    if (m_imageWriter->addPage(img))
        return true;
    const QString file = QDir::toNativeSeparators(m_promptName ? tr("the snap set") : m_imageWriter->fileName());
    const QString failure = tr("Could not add page %1 to %2: %3.").arg(m_pageCount).arg(file, m_imageWriter->errorString());
    const int kept = m_imageWriter->keptPageCount();
    m_pageFailure = failure;
    m_keptAfterFailure = kept;
    if (kept == 0)
        setError(failure);
    else if (m_promptName)
        // Told before the name is asked, so that Cancel there is known to discard them.
        setError(failure + QLatin1Char(' ')
                 + (kept == 1 ? tr("The snap set ends with the page before it: name the file to keep it, or cancel to "
                                   "discard it.")
                              : tr("The snap set ends with the %1 pages before it: name the file to keep them, or "
                                   "cancel to discard them.")
                                    .arg(kept)));
    else
        setError(failure + QLatin1Char(' ')
                 + (kept == 1 ? tr("The page before it is kept.") : tr("The %1 pages before it are kept.").arg(kept)));
    return false;
}

bool SingleFileSnapSetWriter::keepsNoPage() const
{
    return m_pageCount == 0 || (hasFailed() && m_imageWriter->keptPageCount() == 0);
}

QStringList SingleFileSnapSetWriter::end()
{
    if (!m_imageWriter)
        return {};
    // After a failed page the file ends with the pages before it, when there are any; a set
    // without a page leaves no file and asks for no name.
    if (keepsNoPage()) {
        reject();
        return {};
    }
    if (!m_promptName) {
        const QString planned = m_imageWriter->fileName();
        const bool ok = m_imageWriter->end();
        const QString kept = m_imageWriter->keptFileName();
        if (!kept.isEmpty())
            addError(pagesKeptText(planned, m_imageWriter->errorString(), kept));
        else if (!ok && !hasFailed())
            setError(tr("Could not save %1: %2").arg(QDir::toNativeSeparators(planned), m_imageWriter->errorString()));
        // A file that took the planned name meanwhile is kept: the set went to a free name beside it.
        const QString saved = m_imageWriter->savedFileName();
        m_imageWriter.reset();
        return ok ? QStringList{saved} : QStringList();
    }

    m_waitingForName = false;
    SnapshotManager::ChosenName answer;
    if (manager())
        answer = manager()->askSaveImageFileName(QDir(m_targetDir), m_format.suffix(), {m_format}, m_dialogParent,
            m_format.suffix());
    if (answer.unanswered) {
        m_waitingForName = true;
        return {};
    }
    const QString chosen = answer.path;
    if (chosen.isEmpty()) {
        reject();
        return {};
    }
    const QString staged = completeFile(chosen);
    if (staged.isEmpty())
        return {};
    // The dialog asked before replacing the name it showed; a suffix it never saw makes the name
    // the program's, which takes a free one beside a file of that name.
    QString moveError;
    const QString used = moveIntoPlace(staged, chosen, answer.completed ? ExistingFile::Keep : ExistingFile::Replace,
        &moveError, m_fileCalls);
    if (used.isEmpty()) {
        // Complete, but hidden: recorded, so that the next start puts it where the user sees it.
        SnapSetRecovery::addPartialFile(m_settings, staged);
        addError(pagesKeptText(chosen, moveError, staged));
        return {};
    }
    if (used != chosen)
        qCInfo(lcSnapshots).noquote() << chosen << "was taken; saved as" << used;
    return {used};
}

QStringList SingleFileSnapSetWriter::endUnasked()
{
    if (!m_promptName || !m_imageWriter)
        return end();
    m_waitingForName = false;
    if (keepsNoPage()) {
        reject();
        return {};
    }
    const QString staged = completeFile(m_imageWriter->fileName());
    if (staged.isEmpty())
        return {};
    SnapSetRecovery::addPartialFile(m_settings, staged);
    // Nobody is asked for a name now: the failure says where the pages wait instead.
    if (m_keptAfterFailure > 0)
        replaceError(m_pageFailure + QLatin1Char(' ') + keptUntilNextStartText(m_keptAfterFailure, staged));
    qCInfo(lcSnapshots).noquote() << "The snap set was not named before the program ended; its pages are kept in"
                                  << staged << "until the next start";
    return {};
}

QString SingleFileSnapSetWriter::completeFile(const QString& target)
{
    const bool ok = m_imageWriter->end();
    const QString writeError = m_imageWriter->errorString();
    const QString staged = m_imageWriter->savedFileName();
    const QString kept = m_imageWriter->keptFileName();
    m_imageWriter.reset();
    if (!kept.isEmpty()) {
        // Recorded under its partial name, where the next start finds it.
        addError(pagesKeptText(target, writeError, kept));
        return {};
    }
    if (!ok) {
        // The image writer has removed its own file already.
        if (!hasFailed())
            setError(tr("Could not save %1: %2").arg(QDir::toNativeSeparators(target), writeError));
        return {};
    }
    return staged;
}

void SingleFileSnapSetWriter::reject()
{
    m_waitingForName = false;
    if (!m_imageWriter)
        return;
    m_imageWriter->reject();
    m_imageWriter.reset();
}

QString SingleFileSnapSetWriter::moveIntoPlace(const QString& from, const QString& to, ExistingFile existing, QString* error,
    const filemoves::FileCalls& calls)
{
    // The first name tried is `to`; a completed name the dialog never showed takes a free one beside it.
    bool first = true;
    const auto freeName = [&] { return std::exchange(first, false) ? to : SnapshotManager::freeNameBeside(to); };
    const auto place = [&](const QString& source, QString* used) {
        if (existing == ExistingFile::Replace) {
            *used = to;
            return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
        }
        first = true;
        int moveError = 0;
        filemoves::moveToFreeName(source, freeName, used, &moveError, calls);
        return moveError;
    };

    QString used;
    int moveError = place(from, &used);
    if (moveError == 0)
        return used;
    if (moveError != EXDEV) {
        *error = systemErrorText(moveError);
        return QString();
    }
    // Another file system: copy beside the target, then put it in place in one step.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return QString();
    }
    const QFileInfo info(to);
    QTemporaryFile out(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".XXXXXX")));
    if (!out.open()) {
        *error = out.errorString();
        return QString();
    }
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            *error = out.errorString();
            return QString();
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        return QString();
    }
    struct stat status {};
    if (::fstat(in.handle(), &status) == 0 && ::fchmod(out.handle(), status.st_mode & 07777) != 0)
        qCWarning(lcSnapshots).noquote() << "Could not set the permissions of" << to << ":" << systemErrorText(errno);
    if (!out.flush() || ::fdatasync(out.handle()) != 0) {
        *error = out.errorString().isEmpty() ? systemErrorText(errno) : out.errorString();
        return QString();
    }
    const QString copy = out.fileName();
    out.close();
    moveError = place(copy, &used);
    if (moveError != 0) {
        *error = systemErrorText(moveError);
        return QString();
    }
    out.setAutoRemove(false);
    QFile::remove(from);
    return used;
}
