#pragma once

#include "core/applicaionmanagerbase.h"
#include "core/fileflock.h"
#include "core/infomedia.h"
#include "core/messagebus.h"
#include "core/recordoptions.h"
#include "core/recordstatus.h"
#include "core/sharedsettingslist.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <functional>

class QSettings;
class QVariant;

// The questions and warnings of a recording start and of quitting; the user interface supplies
// them (dialogs over the main window), tests answer them directly.
struct RecordPrompts
{
    // "Do you want to stop recording?"; true: stop.
    std::function<bool()> confirmStopRecording;
    // The output folder cannot be written.
    std::function<void()> warnNotWritable;
    // Another program is recording into the chosen file, which stays as it is.
    std::function<void()> warnFileInUse;
    // A save dialog in `folder` with one filter (may be empty); an empty answer cancels.
    std::function<QString(const QString& folder, const QString& filter)> askFileName;
    // The recording stopped by itself; `text` says why and what was kept. Must not block.
    std::function<void(const QString& text)> warnRecordingStopped;
};

// The GUI side of recording: keeps the request the record page and the size flyout edit,
// chooses and tests the output file, sends the request to the engine, follows the engine's
// status reports and announces the finished file. Main thread only.
class RecordManager : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    // `settings` (the group "recording") is read here and at each start; null: defaults only.
    RecordManager(const MessageBus& bus, QSettings* settings, QObject* parent);

    void setPrompts(const RecordPrompts& prompts) { m_prompts = prompts; }

    bool askForQuit() override;
    void quit() override;

    record::RecordOptions& recordOptions() { return m_options; }
    const QList<record::InfoMedia>& videoCodecsList() const { return m_videoCodecs; }
    void setTemplateMicId(const QString& id);
    QString templateMicId() const { return m_templateMicId; }
    // From the countdown or the first frame until a stop status.
    bool isRecording() const { return m_recording; }
    bool isBusy() const { return m_recording; }

    // Absolute path of the first free "<prefix>_<yyyyMMdd_hhmmss>[_n].<suffix>" in `dir`,
    // which is created when missing; the prefix is cleaned as a snapshot's is.
    QString generateFileName(const QDir& dir, const QString& prefix, const QString& suffix) const;
    // The recordings folder: "saveToDir" of the group when it is an absolute path, else the
    // user's videos folder.
    QString recordingDir() const;
    static record::audioCodecParam audioCodecParamsFromVariant(const QVariant& value);

public slots:
    void startRecord();
    void stopRecord();
    void on_recordStatusChange(const record::RecordStatus& status);
    // The running recording's file could not be written (errno `error`); its stop follows.
    void on_recordWriteFailed(int error);
    void on_mediaCodecChange(const QList<record::InfoMedia>& list);

signals:
    void videoAdded(const QStringList& files);
    void recordingStarted();
    void recordingStoped();
    void templateMicChange();

private:
    void loadSettings();
    QString askSaveRecordFileName(const QDir& dir, const QString& suffix) const;
    void sendStop();
    // Settles the file of a recording that stopped: announced, or removed when it holds nothing.
    void settleRecordedFile(const QString& file);
    // Creates `path` when missing and empties it once `lock` holds it, so that a file another
    // program records into is never cut; false, after saying why, when the file cannot be used.
    bool claimFile(const QString& path, FileFlock* lock);
    // Removes the empty files of recordings that ended without a stop; a file whose lock another
    // program holds is still being recorded and stays, and so does its mark. A mark on something
    // other than a regular file goes, and what is there is left as it is.
    void removeFileLeftEmpty();

    const MessageBus m_bus;
    QSettings* m_settings;
    // The files being recorded, by this program and by others running beside it; the next start
    // removes what a crash left empty.
    SharedSettingsList m_filesInProgress;
    RecordPrompts m_prompts;
    record::RecordOptions m_options;
    QList<record::InfoMedia> m_videoCodecs;
    bool m_recording = false;
    // From status 1 until status 2 or a stop: no frame has been written yet.
    bool m_countdownPending = false;
    QString m_dateFormat = QStringLiteral("yyyyMMdd_hhmmss");
    QString m_templateMicId;
    // The file of the request in flight, until a stop status settles it; announced at most once.
    QString m_pendingFile;
    // Held on m_pendingFile for as long as it is set: tells another start of the program that
    // the file is still being written, however empty it looks.
    FileFlock m_pendingFileLock;
    // The system error that stopped the running recording's file; 0 when none did.
    int m_writeError = 0;
};
