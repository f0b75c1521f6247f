#pragma once

#include "core/applicaionmanagerbase.h"
#include "core/messagebus.h"
#include "core/snapshotproperties.h"
#include "snapshots/imageformat.h"
#include "snapshots/modalprompts.h"
#include "snapshots/snapsetcontroller.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class ImageQuality;
class SnapSetDialogs;
class SnapSetWriter;
class SnapshotEscapeFilter;
class QDir;
class QSettings;

// Turns the composed picture of the view into files, prints and clipboard contents. A single
// snapshot is asked of the engine under a tag, flashed, and handled in the chosen mode; image
// files are encoded on a writer thread so that the window stays responsive, and each file is
// announced through snapshotsAdded() once it is complete on disk. Main thread only.
class SnapshotManager : public ApplicaionManagerBase
{
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)

public:
    // What to do with a single snapshot.
    enum SingleSnapshotMode { Ask = 0, Save = 1, OpenAsPdf = 2, Print = 3, Copy = 4 };
    Q_ENUM(SingleSnapshotMode)

    // How long a request waits for the engine's picture before it is dropped.
    static constexpr int DefaultReplyTimeoutMs = 5000;

    // Requests go out on bus.engineClient and come back on bus.guiServer; the settings are read
    // when used (group "snapshots").
    SnapshotManager(const MessageBus& bus, QSettings* settings, QObject* parent);
    ~SnapshotManager() override;

    bool askForQuit() override;
    // Waits for the files still being written and announces them.
    void quit() override;
    // As quit(), but a snap set still open keeps its pages (see SnapSetWriter::endUnasked()).
    void quitUnasked() override;

    // Who answers the menu, the save dialog, warnings and the print dialog; not owned. Without
    // prompts the menu counts as dismissed, dialogs as cancelled and warnings are only logged.
    void setPrompts(ModalPrompts* prompts) { m_prompts = prompts; }
    // Parent of the dialogs.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    // Shown while a picture is taken; the action menu waits until it has hidden itself.
    void setFlash(QWidget* flash) { m_flash = flash; }
    void setReplyTimeout(int milliseconds) { m_replyTimer.setInterval(milliseconds); }

    // Asks the engine for the whole composed picture and handles it in `mode` when it arrives.
    void takeSingleSnapshot(const SingleSnapshotMode& mode, bool noFlash);
    // Opens the engine's region overlay for an area snapshot or a document scan.
    void takeAdvancedSnapshot(const SnapShotProperties& kind, const SingleSnapshotMode& mode, bool unused);
    void takeSnapSet();

    // True while a snapshot or a snap set is under way, including a file still being written.
    bool isActive() const { return m_activity > 0; }
    void beginActivity();
    void endActivity();

    SingleSnapshotMode mode() const { return m_mode; }

    // The folder snapshots are saved in: the stored one when it is an absolute path, else the
    // user's Pictures folder.
    QString snapshotsDir() const;

    // A free absolute path in `dir` (created when missing): clean prefix, "_", the time as
    // yyyyMMdd_hhmmss, and "_<n>" from the second name on, then the suffix. Without
    // `alwaysStamp` the clean prefix alone is tried first.
    static QString generateFileName(const QDir& dir, const QString& prefix, const QString& suffix, bool alwaysStamp);
    static QString generateFileName(const QDir& dir, const QString& prefix, const QString& suffix, bool alwaysStamp,
        const QDateTime& time);
    // A free absolute path beside `path` for a file that must not replace it: `path` itself
    // when nothing is there, else its base name, "_" and the time, as generateFileName() makes
    // it ("board.jpg" taken: "board_20240305_141502.jpg").
    static QString freeNameBeside(const QString& path);
    // Whether `name`, a file name without its folder, is one that freeNameBeside(path) gives when
    // the name of `path` is taken.
    static bool isFreeNameBeside(const QString& name, const QString& path);
    // savenames::cleanPrefix: `prefix` with the characters a file name may not hold replaced
    // by "_"; empty when nothing but dots and blanks remains.
    static QString cleanPrefix(const QString& prefix);

    // What the save dialog answered.
    struct ChosenName
    {
        QString path;  // empty when none was chosen
        // The suffix was added here, unseen by the dialog, which therefore never asked before
        // replacing a file of that name.
        bool completed = false;
        // The dialog was ended unanswered by a close of the window: no cancel of the user's.
        bool unanswered = false;
    };
    // Asks for a file name in `dir` (created when missing) with a filter per format, the one of
    // `suffix` preselected. A name typed without the suffix of one of `formats` (ImageFormat::
    // suffixes(): "board", "board.ppm", "Lesson 3.1") gets `completion` ("jpg" when empty) added.
    ChosenName askSaveImageFileName(const QDir& dir, const QString& suffix, const QList<ImageFormat>& formats,
        QWidget* parent, const QString& completion = QString());

signals:
    void isActiveChanged();
    void snapshotsAdded(const QStringList& files);

public slots:
    void gotSingleSnapshot(const QList<QUuid>& tags, const QImage& img);
    void processSingleSnapshot(const QImage& img);
    void printSnapshot(const QImage& img);
    void openSingleSnapshotPdf(const QImage& img);
    void saveSingleSnapshot(const QImage& img);

    // Replies of an area snapshot; a null tag in rejectSnapShot cancels whatever is pending.
    void gotAdvancedSnapshot(const QList<QUuid>& tags, const QImage& img);
    void rejectSnapShot(const QUuid& tag);
    // The share bar's commands for a document draw.
    void saveAsSnapShot(const QUuid& tag);
    void openAsPdfSnapShot(const QUuid& tag);
    void printSnapShot(const QUuid& tag);
    void copySnapShotToClipboard(const QUuid& tag);
    void shareSnapShot(const QUuid& tag);

private:
    // How a target file was claimed before writing.
    enum class Claim { Failed, Created, Existing };

    void dropPendingSingle();
    void disconnectAreaReplies();
    // Escape does what the share bar's Discard does, so the bar, this manager and a running
    // snap set all hear it.
    void discardDraw(const QUuid& tag);
    void requestAreaPicture(SingleSnapshotMode mode, const QUuid& tag);
    void on_replyTimeout();
    QWidget* dialogParent() const;
    void warn(QWidget* parent, const QString& text);
    void warnNotWritable(QWidget* parent);
    // Creates a new stamped file in `dir` exclusively; empty when no file could be created.
    QString claimNewFile(const QDir& dir, const QString& prefix, const QString& suffix);
    // Creates `path`, or when it exists a free name beside it, exclusively; empty when no file
    // could be created.
    static QString claimFreeNameBeside(const QString& path);
    // Creates the name `freeName` gives exclusively, asking again while another program takes
    // each name first; empty when no file could be created.
    static QString claimFirstFree(const std::function<QString()>& freeName);
    static Claim claimFile(const QString& path);
    // Encodes `img` into `path` on the writer thread; `claim` says whether the file at `path`
    // was created empty for it (and is removed again on failure). A written file is announced,
    // and with `openWhenWritten` opened in its default application.
    void writeInBackground(const QImage& img, const QString& path, const ImageFormat& format,
        const ImageQuality& quality, Claim claim, bool openWhenWritten);
    void finishWrite(const QString& path, Claim claim, bool openWhenWritten, bool written, const QString& error);

    MessageBus m_bus;
    QPointer<QSettings> m_settings;
    ModalPrompts* m_prompts = nullptr;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_flash;
    // Tag of the pending single-snapshot request; null when none.
    QUuid m_singleTag;
    QMetaObject::Connection m_replyConnection;
    // Tag of the pending area snapshot (rectangle, free shape, document); null when none.
    QUuid m_areaTag;
    QMetaObject::Connection m_areaReplyConnection;
    QMetaObject::Connection m_areaRejectConnection;
    bool m_shareCommandsConnected = false;
    SnapshotEscapeFilter* m_escapeFilter = nullptr;
    QTimer m_replyTimer;
    SingleSnapshotMode m_mode = Ask;
    int m_activity = 0;
    // One thread: files are written in the order they were taken.
    QThreadPool m_writers;

    // Snap sets: the wizard, a controller that decides when pages are taken, and a writer
    // that collects them.
public:
    // Who makes the wizard and the control windows; not owned. Without it no snap set starts.
    void setSnapSetDialogs(SnapSetDialogs* dialogs) { m_snapSetDialogs = dialogs; }
    // The running snap set's controller; null when none runs.
    SnapSetController* snapSetController() const { return m_snapSetController; }
    bool isSnapSetRunning() const { return m_snapSetPhase != SnapSetPhase::None; }
    // Cuts the snap-set files a crash left unfinished back to their complete pages, names them
    // and announces them; called once at start. Once `stopRequested` says so, the files not yet
    // looked at wait for the next start.
    void recoverInterruptedSnapSets(const std::function<bool()>& stopRequested = {});

signals:
    // A requested snap-set page arrived as a picture, arrived empty, or was cancelled.
    void snapshotCompleted();
    void snapshotFailed();
    void snapshotRejected();

public slots:
    void gotSnapSetSnapshot(const QList<QUuid>& tags, const QImage& img);
    void rejectSnapSetSnapshot(const QUuid& tag);
    void acceptSnapSet();
    void rejectSnapSet();
    void snapSetSnapshotRequired();
    void scanDocumentRequired();
    // Scanning a page is refused while a recording (or its countdown) runs.
    void setRecordingActive(bool recording);

private:
    // Where a snap set stands. Its end may ask and tell the user things, and events keep coming
    // while those dialogs are open (the set's timers, its window's buttons, the last page): only
    // a running set takes pages, and only one end runs.
    enum class SnapSetPhase {
        None,
        Running,
        WaitingForLastPage,  // accepted while the picture of a page requested before was on its way
        Ending,  // telling, asking the name, saving
        WaitingForName,  // the name question was ended unanswered by a close of the window
    };

    // Whether a file can be created in `dir` (made when missing); nothing there is touched.
    static bool canWriteSnapSetTo(const QString& dir);
    // Pages the timer set will take when that is known in advance; 0 otherwise.
    int expectedSnapSetPages() const;
    bool askForQuitSnapSet();
    // "Do you want to save snapset before exiting?" over the set's control window.
    ModalPrompts::SnapSetExitAnswer askExitQuestion();
    // No further page is requested or taken; with `keepPendingPage` a picture already asked of
    // the engine is still taken when it comes.
    void stopTakingPages(bool keepPendingPage);
    // Ends the set keeping what was written; `afterFailure`: a page could not be written, which
    // the user is told, before the name is asked, with the pages before it kept.
    void endSnapSetKeepingPages(bool afterFailure);
    // The writer's end, with its name question; again after that question was left unanswered.
    void finishEnding();
    // Ends a running set, or one waiting for its name, without asking anything; every page is kept.
    void endSnapSetUnasked();
    void snapSetFinished();

    SnapSetDialogs* m_snapSetDialogs = nullptr;
    SnapSetPhase m_snapSetPhase = SnapSetPhase::None;
    // Deleted later: the set often ends inside one of its own signals.
    QPointer<SnapSetController> m_snapSetController;
    std::unique_ptr<SnapSetWriter> m_snapSetWriter;
    // Tag of the pending snap-set page; null when none.
    QUuid m_snapSetTag;
    bool m_snapSetScanPending = false;  // the pending page is a document scan
    // What the user has been told of the set's failure already.
    QString m_snapSetErrorTold;
    QTimer m_lastPageTimer;
    QMetaObject::Connection m_snapSetReply;
    QMetaObject::Connection m_snapSetReject;
    bool m_recording = false;
    // The set's controller and its window outlive a set that ends while the exit question,
    // their child, is open.
    bool m_exitQuestionOpen = false;
};
