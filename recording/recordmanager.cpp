/*
 * Runs the program's side of a recording. It reads the recording settings, chooses and claims the
 * output file, sends start and stop requests over the message bus and reacts to the engine's
 * status reports. A start locks and empties the file, notes it in the shared in-progress list, and
 * keeps the lock until a stop, zero or failed-start status. At that point the file is removed,
 * probed or announced, and then forgotten. m_writeError decides whether a stopped file is probed
 * and the user is warned.
 */
#include "recording/recordmanager.h"

#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/filemoves.h"
#include "core/guiserver.h"
#include "core/savenames.h"
#include "core/settingskeys.h"
#include "recording/codechelper.h"
#include "recording/recordedfile.h"
#include "recording/recordformat.h"
#include "recording/recordinglog.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {
// Replaces a stored resolution of 0, which is also what a missing key reads as. Index 1 is 640x480
// in EncodeHelper::recordFrameSize.
constexpr int DefaultResolution = 1;
}  // namespace

RecordManager::RecordManager(const MessageBus& bus, QSettings* settings, QObject* parent)
    : ApplicaionManagerBase(parent)
    , m_bus(bus)
    , m_settings(settings)
    , m_filesInProgress(settings, SGroup::Recording + QLatin1Char('/') + SKey::FileInProgress)
{
    // Without the GUI server no codec list or status arrives, so m_recording never becomes true.
    if (m_bus.guiServer) {
        connect(m_bus.guiServer, &GuiInterface::enumVideoCodecs, this, &RecordManager::on_mediaCodecChange);
        connect(m_bus.guiServer, &GuiInterface::recordStatusChange, this, &RecordManager::on_recordStatusChange);
        connect(m_bus.guiServer, &GuiInterface::recordWriteFailed, this, &RecordManager::on_recordWriteFailed);
    }
    // The answer comes back through enumVideoCodecs into m_videoCodecs, which startRecord uses to
    // pick the file suffix.
    if (m_bus.engineServer)
        emit m_bus.engineServer->enumVideoCodecs();
    loadSettings();
    removeFileLeftEmpty();
}

void RecordManager::removeFileLeftEmpty()
{
    // Checked and forgotten under the list's lock: a recording another program starts meanwhile
    // must not lose its note.
    m_filesInProgress.change([](QStringList& files) {
        QStringList stillRecorded;
        // Vanished files are dropped. Files locked by another program are kept. Non-regular or
        // uncheckable files are forgotten and left alone. Any other file is deleted only when it
        // is empty.
        for (const QString& file : qAsConst(files)) {
            if (!QFileInfo::exists(file))
                continue;
            const FileFlock lock(file);
            if (lock.heldElsewhere()) {
                qCDebug(lcRecording) << "Another program is still recording" << file;
                stillRecorded.append(file);
                continue;
            }
            if (lock.notRegularFile()) {
                qCWarning(lcRecording).noquote() << "The interrupted recording" << file
                                                 << "is no regular file; forgetting it and leaving what is there";
                continue;
            }
            if (!lock.held()) {
                qCWarning(lcRecording).noquote() << "Could not check the file of an interrupted recording" << file << ":"
                                     << lock.errorString();
                continue;
            }
            // A recording killed before its first fragment reached the disk left its file empty; a
            // later one keeps what it wrote, up to its last fragment.
            const QFileInfo info(file);
            if (info.isFile() && info.size() == 0) {
                if (QFile::remove(file))
                    qCDebug(lcRecording) << "Removed the empty file of an interrupted recording:" << file;
                else
                    qCWarning(lcRecording) << "Could not remove the empty file of an interrupted recording" << file;
            }
        }
        // Only the entries still held elsewhere survive.
        files = stillRecorded;
    });
}

void RecordManager::loadSettings()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(SGroup::Recording);
    m_options.applyZoom = m_settings->value(SKey::ApplyZoom, m_options.applyZoom).toBool();
    // Countdown and limit are 0 unless their apply flag is set. For 0, RecordHelper starts no
    // limit timer and emits no countdown status.
    m_options.countdown = std::chrono::seconds(
        m_settings->value(SKey::ApplyTimeOut).toBool() ? m_settings->value(SKey::TimeOut).toInt() : 0);
    m_options.recordLimit = std::chrono::seconds(
        m_settings->value(SKey::ApplyLimitRecod).toBool() ? m_settings->value(SKey::LimitRecod).toInt() : 0);
    m_options.resolution = m_settings->value(SKey::Resolution).toInt();
    // The replacement value is also written back, so later reads see 1.
    if (m_options.resolution == 0) {
        m_options.resolution = DefaultResolution;
        m_settings->setValue(SKey::Resolution, DefaultResolution);
    }
    // Missing keys keep the codec ids already in m_options.
    m_options.audioCodecId = m_settings->value(SKey::AudioCodecID, m_options.audioCodecId).toInt();
    m_options.videoCodecId = m_settings->value(SKey::VideoCodecID, m_options.videoCodecId).toInt();
    m_settings->endGroup();
}

record::audioCodecParam RecordManager::audioCodecParamsFromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    record::audioCodecParam param;
    // Missing keys give rate 0, bit rate 0, mono and not legacy.
    param.sampleRate = map.value(QStringLiteral("sampleRate"), 0.0f).toFloat();
    param.bitRate = map.value(QStringLiteral("bitRate"), 0).toInt();
    param.stereo = map.value(QStringLiteral("stereoSupport"), false).toBool() ? 1 : 0;
    param.legacy = map.value(QStringLiteral("legacy"), false).toBool();
    return param;
}

QString RecordManager::recordingDir() const
{
    const QString stored =
        m_settings ? m_settings->value(SGroup::Recording + QLatin1Char('/') + SKey::SaveToDir).toString() : QString();
    return savenames::absoluteFolderOr(stored, QStandardPaths::MoviesLocation, QStringLiteral("recording folder"));
}

void RecordManager::startRecord()
{
    qCDebug(lcRecording) << "RecordManager recording Started";
    // A second file would take the place of the running recording's and that one would never
    // be announced.
    if (m_recording)
        return;
    const auto value = [this](const QString& key, const QVariant& fallback = QVariant()) {
        return readSetting(m_settings, SGroup::Recording, key, fallback);
    };
    const bool promptName = value(SKey::PromptName, false).toBool();
    // This id only selects the suffix below. The codec sent to the engine is
    // m_options.videoCodecId.
    const int videoCodecId = value(SKey::VideoCodecID, -1).toInt();
    const int audioCodecId = value(SKey::AudioCodecID, -1).toInt();
    const record::audioCodecParam audio = audioCodecParamsFromVariant(value(SKey::AudioCodecFormat));
    const bool useHardware = value(SKey::UseHardwareEncoding, false).toBool();

    // mp4 is used when the id is not in the engine's list, for example -1, or before the list has
    // arrived.
    QString suffix = QStringLiteral("mp4");
    for (const record::InfoMedia& codec : m_videoCodecs) {
        if (codec.id == videoCodecId) {
            suffix = codec.container;
            break;
        }
    }
    const QDir folder(recordingDir());
    // An empty name, from a cancelled prompt or no prompt installed, ends the start silently.
    const QString fileName = promptName
                                 ? askSaveRecordFileName(folder, suffix)
                                 : generateFileName(folder, value(SKey::FileNamePrefix).toString(), suffix);
    if (fileName.isEmpty())
        return;
    // Only a plain absolute path reaches the encoder; what the user typed is taken as a name.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    FileFlock fileLock;
    // claimFile has already warned the user, and m_options is left untouched.
    if (!claimFile(path, &fileLock))
        return;
    m_options.audioCodecId = audioCodecId;
    m_options.audio = audio;
    m_options.fileName = path;
    // The chosen codec stays in m_options, so later starts reuse it without detecting again.
    if (m_options.videoCodecId == -1) {
        const CodecDesc codec = useHardware ? CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_H264, m_options)
                                            : CodecDesc(AV_CODEC_ID_MPEG4, QStringLiteral("mpeg4"));
        m_options.videoCodecId = codec.id;
        m_options.videoCodecName = codec.name;
        qCDebug(lcRecording) << "Auto detected video codec:" << codec.name;
    }
    // The lock is kept until an end status arrives. Resetting the error keeps an earlier
    // recording's failure from marking this one. The in-progress note lets removeFileLeftEmpty
    // clean up after a crash.
    m_pendingFile = path;
    m_pendingFileLock = std::move(fileLock);
    m_writeError = 0;
    m_filesInProgress.add(path);
    // m_recording changes only when the engine reports a status.
    if (m_bus.engineClient)
        emit m_bus.engineClient->startRecord(m_options);
}

bool RecordManager::claimFile(const QString& path, FileFlock* lock)
{
    // If the lock is held elsewhere, the file is left open and unchanged. A failed lock that no
    // other program holds still lets the start proceed, unlocked. On success the caller owns the
    // lock.
    QFile file(path);
    // Append: nothing is cut before the lock says that no other program records into the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(lcRecording) << "Cannot write the recording" << path << ":" << file.errorString();
        if (m_prompts.warnNotWritable)
            m_prompts.warnNotWritable();
        return false;
    }
    *lock = FileFlock(path);
    if (lock->heldElsewhere()) {
        qCWarning(lcRecording) << "Another program is recording into" << path;
        if (m_prompts.warnFileInUse)
            m_prompts.warnFileInUse();
        return false;
    }
    // A file system without locks must not keep the user from recording.
    if (!lock->held())
        qCWarning(lcRecording).noquote() << "Could not lock the recording" << path << ":" << lock->errorString();
    // The file is emptied only after the lock check, so a file that another program records into
    // is never cut.
    if (!file.resize(0)) {
        qCWarning(lcRecording) << "Cannot empty the recording file" << path << ":" << file.errorString();
        lock->release();
        if (m_prompts.warnNotWritable)
            m_prompts.warnNotWritable();
        return false;
    }
    return true;
}

QString RecordManager::generateFileName(const QDir& dir, const QString& prefix, const QString& suffix) const
{
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    // "mp4" and ".mp4" both give ".mp4"; an empty suffix gives no extension.
    const QString extension = suffix.isEmpty()          ? QString()
                              : suffix.startsWith('.') ? suffix
                                                       : QLatin1Char('.') + suffix;
    const QString date = QDateTime::currentDateTime().toString(m_dateFormat);
    const QString cleanPrefix = savenames::cleanPrefix(prefix);
    // With prefix "cam" this tries "cam_<date>.mp4", then "cam_<date>_1.mp4", "_2" and so on while
    // the name is taken.
    const QString base = cleanPrefix.isEmpty() ? date : cleanPrefix + QLatin1Char('_') + date;
    QString candidate = dir.absoluteFilePath(base + extension);
    for (int counter = 1; filemoves::isTaken(candidate); ++counter)
        candidate = dir.absoluteFilePath(base + QLatin1Char('_') + QString::number(counter) + extension);
    return candidate;
}

QString RecordManager::askSaveRecordFileName(const QDir& dir, const QString& suffix) const
{
    QString filter;
    if (!suffix.isEmpty()) {
        // An unknown suffix leaves the filter empty.
        const RecordFormat& format = RecordFormat::fromSuffix(suffix, RuntimeEnum<RecordFormat>::undefined());
        if (!format.isUndefined())
            filter = RecordFormat::createFileDialogFilterFor({format});
    }
    if (!m_prompts.askFileName)
        return QString();
    QString name = m_prompts.askFileName(dir.absolutePath(), filter);
    if (name.isEmpty())
        return QString();
    // A name typed without a suffix gets mp4's: "clip" becomes "clip.mp4".
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + RecordFormat::Mp4.suffix();
    return name;
}

void RecordManager::stopRecord()
{
    sendStop();
}

void RecordManager::sendStop()
{
    qCDebug(lcRecording) << "RecordManager recording Stoped";
    // The stop is sent even when nothing runs; RecordHelper::stopRecord returns early when it has
    // no encoder.
    if (m_bus.engineClient)
        emit m_bus.engineClient->stopRecord();
}

bool RecordManager::askForQuit()
{
    if (!m_recording)
        return true;
    // Without a confirm prompt the quit goes ahead. The file is settled later, once the stop
    // status arrives.
    if (m_prompts.confirmStopRecording && !m_prompts.confirmStopRecording())
        return false;
    sendStop();
    return true;
}

void RecordManager::quit()
{
    if (m_recording)
        sendStop();
}

void RecordManager::setTemplateMicId(const QString& id)
{
    // Setting the same id again emits nothing.
    if (id == m_templateMicId)
        return;
    m_templateMicId = id;
    emit templateMicChange();
}

void RecordManager::on_mediaCodecChange(const QList<record::InfoMedia>& list)
{
    m_videoCodecs = list;
}

void RecordManager::on_recordStatusChange(const record::RecordStatus& status)
{
    const int value = int(status);
    if (value == record::RecordStatus::Countdown) {
        // If the recording stops before the countdown ends, this flag makes that stop count as no
        // frame written.
        m_countdownPending = true;
        if (m_bus.engineServer)
            emit m_bus.engineServer->countdownStarted(m_options.countdown);
        m_recording = true;
        emit recordingStarted();
        return;
    }
    if (value == record::RecordStatus::Recording) {
        m_recording = true;
        m_countdownPending = false;
        emit recordingStarted();
        return;
    }
    // Any other status leaves everything unchanged.
    if (value != 0 && value != record::RecordStatus::Stopped && value != record::RecordStatus::StartFailed)
        return;
    if (m_bus.engineServer)
        emit m_bus.engineServer->countdownStoped();
    m_recording = false;
    emit recordingStoped();
    const QString file = m_pendingFile;
    m_pendingFile.clear();
    // After a stop during the countdown, or a failed start, the file claimFile emptied is removed
    // instead of announced.
    const bool noFrameWritten = m_countdownPending || value == record::RecordStatus::StartFailed;
    m_countdownPending = false;
    // A status with no pending file, such as a second stop, only updates the state.
    if (file.isEmpty())
        return;
    if (noFrameWritten) {
        // Only the empty file of the write test can be there; a failed start leaves nothing.
        if (QFileInfo::exists(file) && !QFile::remove(file))
            qCWarning(lcRecording) << "Could not remove the unused recording file" << file;
    } else {
        settleRecordedFile(file);
    }
    m_writeError = 0;
    // The note is dropped and the lock released only after the file has been removed or settled.
    m_filesInProgress.remove(file);
    m_pendingFileLock.release();
}

void RecordManager::on_recordWriteFailed(int error)
{
    // An error that arrives with no pending file is dropped.
    if (!m_pendingFile.isEmpty())
        m_writeError = error;
}

void RecordManager::settleRecordedFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return;
    // An empty file is always removed. Without a write error any non-empty file is kept unprobed;
    // with one, the probe decides and supplies the length.
    bool keep = info.size() > 0;
    double seconds = 0;
    if (keep && m_writeError != 0) {
        // Cut short: only a file that still plays is worth listing.
        const RecordedFile recorded = RecordedFile::probe(file);
        keep = recorded.plays;
        seconds = recorded.seconds;
    }
    if (!keep && !QFile::remove(file))
        qCWarning(lcRecording) << "Could not remove the unusable recording file" << file;
    if (keep)
        emit videoAdded(QStringList{file});
    if (m_writeError == 0)
        return;
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    // These three errors read as "no space"; any other error quotes its strerror text.
    const bool full = m_writeError == ENOSPC || m_writeError == EDQUOT || m_writeError == EFBIG;
    const QString cause = full ? tr("The recording stopped: no space left on %1.").arg(folder)
                               : tr("The recording stopped: %1 could not be written (%2).")
                                     .arg(folder, QString::fromLocal8Bit(std::strerror(m_writeError)));
    // The length is truncated: 12.8 s reads "The first 12 s are kept."
    const QString kept = keep ? tr("The first %1 s are kept.").arg(int(seconds)) : tr("Nothing of it could be kept.");
    // Logged too: a box that comes while the program ends is never shown.
    qCWarning(lcRecording).noquote() << cause << kept;
    if (m_prompts.warnRecordingStopped)
        m_prompts.warnRecordingStopped(cause + QLatin1Char(' ') + kept);
}
