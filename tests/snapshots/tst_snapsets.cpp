/*
 * Runs whole snap sets through SnapshotManager, with a scripted wizard, fake manual and timer
 * windows, and scripted prompts. The test checks the files written, the snapshotsAdded and
 * snapshotCompleted signals, the questions and warnings shown, and what is left on disk. init
 * connects the engine's page requests to the GUI server so that it replies with m_viewPicture, or
 * a 120×100 crop for a scan, on the next event loop turn, so every page goes through the real
 * writer. Single-file sets go to m_files and folder sets to m_folders. FileSizeLimit together with
 * a noisy 800×600 picture makes one page fail to be written. QuestionWithItsOwnLoop takes the
 * place of the scripted exit question where a test needs a nested event loop, the way a modal
 * dialog runs one.
 */
#include "snapshots/intervalunit.h"
#include "snapshots/media.h"
#include "snapshots/medialibrary.h"
#include "snapshots/snapsetcontroller.h"
#include "snapshots/snapsetcontrols.h"
#include "snapshots/snapsetrecovery.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/timersnapsetcontroller.h"

#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"

#include "support/commandlinetool.h"
#include "support/filesizelimit.h"
#include "support/generatedframes.h"
#include "support/messagerecorder.h"
#include "support/pdfpages.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "support/tiffpages.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <unistd.h>

using testsupport::ScriptedPrompts;

namespace {

// Keeps only the page count the manual controller shows.
struct ManualWindow : ManualSnapSetControl {
    int count = -1;
    void setSnapshotsCount(const int& value) override { count = value; }
    void setActionAllowed(const bool&) override {}
    void setScanDocumentAllowed(const bool&) override {}
};

// Ignores whatever the timer controller sets; tests only emit its signals.
struct TimerWindow : TimerSnapSetControl {
    // Like the real window's Pause button.
    void pressPause() { emit paused(); }
    void setPaused(bool) override {}
    void setSnapshotsCount(int) override {}
    void setDelay(int, const IntervalUnit&) override {}
    void setDuration(qint64, const IntervalUnit&) override {}
};

// The wizard answers from the test; the windows are plain fakes the test drives.
struct ScriptedDialogs : SnapSetDialogs {
    // The wizard's answer; false ends takeSnapSet before any window exists.
    bool start = true;
    int wizardRuns = 0;
    // Guarded pointers go null once the controller deletes its window, which tests poll to see
    // that the window went.
    QPointer<ManualWindow> manual;
    QPointer<TimerWindow> timer;
    bool runWizard(QWidget*) override
    {
        ++wizardRuns;
        return start;
    }
    // Keeps a guarded pointer to each window it creates, so tests can press its buttons.
    ManualSnapSetControl* createManualControl(QWidget*) override { return manual = new ManualWindow; }
    TimerSnapSetControl* createTimerControl(QWidget*) override { return timer = new TimerWindow; }
};

// The exit question as the desktop asks it: a dialog with an event loop of its own, over a
// parent that takes it along when deleted (then nobody answered: Cancel). `whileOpen` runs when
// it opens and arranges the answer by quitting the loop.
struct QuestionWithItsOwnLoop : ScriptedPrompts {
    // Runs once the question is open and has to end the loop at some point, for example with a
    // timer; if it never does, the question only ends when the parent is deleted.
    std::function<void(QEventLoop*)> whileOpen;
    bool parentWentWhileOpen = false;
    // Counts the question, then runs a nested event loop that ends either when whileOpen quits it
    // or when the parent is destroyed. A deleted parent counts as Cancel; otherwise the scripted
    // answer is returned.
    SnapSetExitAnswer askSaveSnapSetOnExit(QWidget* parent) override
    {
        ++snapSetExitAsked;
        // QPointer goes null when the widget is deleted, so parent && !over after exec() means the
        // parent went while the question was open.
        const QPointer<QWidget> over = parent;
        QEventLoop loop;
        if (parent)
            QObject::connect(parent, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (whileOpen)
            whileOpen(&loop);
        loop.exec();
        parentWentWhileOpen = parent && !over;
        return parentWentWhileOpen ? SnapSetExitAnswer::Cancel : snapSetExitAnswer;
    }
};

// A 200×150 blue picture with a yellow top-left quarter; folder pages of this size show that a
// whole-view page was written.
QImage viewPicture()
{
    QImage picture(QSize(200, 150), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 120, 200));
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 100, 75), Qt::yellow);
    return picture;
}

// Files ending in .tif are counted by their TIFF directories; everything else is read as a PDF.
int pageCount(const QString& path)
{
    if (path.endsWith(QLatin1String(".tif")))
        return testsupport::tiffDirectoryCount(path);
    return testsupport::pdfPageCount(path);
}

}  // namespace

class TestSnapSets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void manualSetIntoOneFile_data();
    void manualSetIntoOneFile();
    void manualSetIntoFolder();
    void cancelRemovesEverything();
    void setWithoutPagesLeavesNothingHoweverItEnds_data();
    void setWithoutPagesLeavesNothingHoweverItEnds();
    void quitWizardStartsNothing();
    void unwritableFolderStartsNothing();
    void closeProtocol_data();
    void closeProtocol();
    void closeInATimerSetsLastMoment_data();
    void closeInATimerSetsLastMoment();
    void setEndingUnderTheExitQuestion_data();
    void setEndingUnderTheExitQuestion();
    void timerSetEndsByItself();
    void pageReplyOfAnotherRequestIsIgnored();
    void failedPageEndsTheSetAndKeepsEarlierPages();
    void timerSetFailingAsksItsNameOnce_data();
    void timerSetFailingAsksItsNameOnce();
    void lastPageAskedBeforeDoneBelongsToTheSet_data();
    void lastPageAskedBeforeDoneBelongsToTheSet();
    void setNamedInsideASnapshotsSaveDialogLeavesItsAnswerAlone();
    void timerSetOnAFullDisk_data();
    void timerSetOnAFullDisk();
    void cancelledExitKeepsAPausedSetPaused();
    void interruptedSetIsRecoveredAtStart_data();
    void interruptedSetIsRecoveredAtStart();
    void fileTakingTheSetsNameIsKept();
    void linkToNowhereUnderTheHiddenNameKeepsTheSet();

private:
    // Writes under the snap set session group.
    void session(const QString& key, const QVariant& value)
    {
        m_settings->setValue(SGroup::SnapSetSession + QLatin1Char('/') + key, value);
    }
    // Writes any group/key pair, for file, folder and snapshot settings.
    void set(const QString& group, const QString& key, const QVariant& value)
    {
        m_settings->setValue(group + QLatin1Char('/') + key, value);
    }
    // Presses Add Snapshot and waits for the page to reach the writer.
    void addPage();
    // Presses Scan Document and waits for that page to complete; its reply comes from
    // beginSnapShotDraw as a 120×100 crop.
    void scanPage();
    // File names only, hidden ones included, from both output roots; a root that does not exist
    // adds nothing.
    QStringList allFiles() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Output folder of single-file sets.
    QString m_files;
    // Output folder of folder sets.
    QString m_folders;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<EngineClient> m_engine;
    std::unique_ptr<GuiServer> m_gui;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<SnapshotManager> m_manager;
    std::unique_ptr<QSignalSpy> m_added;
    std::unique_ptr<QSignalSpy> m_completed;
    // Tags passed to endSnapShotDraw, cleared in every init.
    QList<QUuid> m_drawsEnded;
    // Read when each reply is sent, so a test can switch it to noise before a page is asked for,
    // and that page then fails under a size limit.
    QImage m_viewPicture;
};

void TestSnapSets::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_files = m_dir->filePath(QStringLiteral("files"));
    m_folders = m_dir->filePath(QStringLiteral("folders"));
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
    set(SGroup::SnapSetFile, SKey::SaveToDir, m_files);
    set(SGroup::SnapSetFile, SKey::ImageFormat, QStringLiteral("text/pdf"));
    set(SGroup::SnapSetFile, SKey::PromptName, false);
    set(SGroup::SnapSetFolder, SKey::SaveToDir, m_folders);
    set(SGroup::SnapSetFolder, SKey::ImageFormat, QStringLiteral("image/jpeg"));
    set(SGroup::SnapSets, SKey::EnableFlash, false);
    // Default session: a manual set into one PDF with no name question, counting one page at a 1 s
    // interval.
    session(SKey::SnapToSingleFile, true);
    session(SKey::ManualMode, true);
    session(SKey::Interval, 1);
    session(SKey::IntervalUnit, QStringLiteral("seconds"));
    session(SKey::UseCounter, true);
    session(SKey::Quantity, 1);

    m_engine = std::make_unique<EngineClient>();
    m_gui = std::make_unique<GuiServer>();
    // Like the engine: a whole-view picture comes later, from the event loop; a scanned page
    // when the overlay is confirmed, here at once on the next turn.
    connect(m_engine.get(), &EngineInterface::getSnapshot, m_gui.get(), [this](const QUuid& tag) {
        // m_viewPicture is read when the timer fires, not when the page is asked for.
        QTimer::singleShot(0, m_gui.get(), [this, tag] { emit m_gui->takeSnapshot({tag}, m_viewPicture); });
    });
    // A scan gets the top-left 120×100 of the picture, so its page can be told apart by its size.
    connect(m_engine.get(), &EngineInterface::beginSnapShotDraw, m_gui.get(), [this](const QUuid& tag) {
        QTimer::singleShot(0, m_gui.get(), [this, tag] { emit m_gui->takeSnapshot({tag}, viewPicture().copy(0, 0, 120, 100)); });
    });
    connect(m_engine.get(), &EngineInterface::endSnapShotDraw, this, [this](const QUuid& tag) { m_drawsEnded.append(tag); });
    m_drawsEnded.clear();
    m_viewPicture = viewPicture();
    // Only the engine client and the GUI server are set on the bus.
    MessageBus bus;
    bus.engineClient = m_engine.get();
    bus.guiServer = m_gui.get();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_manager = std::make_unique<SnapshotManager>(bus, m_settings.get(), nullptr);
    // The manager only holds these pointers; cleanup deletes it before the objects they point to.
    m_manager->setPrompts(m_prompts.get());
    m_manager->setSnapSetDialogs(m_dialogs.get());
    m_added = std::make_unique<QSignalSpy>(m_manager.get(), &SnapshotManager::snapshotsAdded);
    m_completed = std::make_unique<QSignalSpy>(m_manager.get(), &SnapshotManager::snapshotCompleted);
}

void TestSnapSets::cleanup()
{
    // The spies go first, then the manager, then what it points to; the settings file goes before
    // its directory.
    m_completed.reset();
    m_added.reset();
    m_manager.reset();
    m_dialogs.reset();
    m_prompts.reset();
    m_gui.reset();
    m_engine.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestSnapSets::addPage()
{
    // Counts from the present number, so it can be called any number of times in a test.
    const int before = m_completed->count();
    emit m_dialogs->manual->snapshot();
    QTRY_COMPARE(m_completed->count(), before + 1);
}

void TestSnapSets::scanPage()
{
    const int before = m_completed->count();
    emit m_dialogs->manual->scanDocument();
    QTRY_COMPARE(m_completed->count(), before + 1);
}

QStringList TestSnapSets::allFiles() const
{
    QStringList files;
    for (const QString& root : {m_files, m_folders}) {
        QDir dir(root);
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files.append(entry.fileName());
    }
    return files;
}

void TestSnapSets::manualSetIntoOneFile_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::newRow("pdf") << "text/pdf";
    QTest::newRow("tiff") << "image/tiff";
}

// Three whole-view pages and one scan make four pages in a single file in m_files. isActiveChanged
// fires twice, once at the start and once at the end. The window is deleted later, so it is
// polled.
void TestSnapSets::manualSetIntoOneFile()
{
    QFETCH(QString, formatId);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    QSignalSpy active(m_manager.get(), &SnapshotManager::isActiveChanged);
    m_manager->takeSnapSet();
    QVERIFY(m_manager->isSnapSetRunning());
    QVERIFY(m_manager->isActive());
    QVERIFY(m_dialogs->manual);
    for (int n = 0; n < 3; ++n)
        addPage();
    scanPage();
    QCOMPARE(m_dialogs->manual->count, 4);
    m_dialogs->manual->accept();
    QTRY_COMPARE(m_added->count(), 1);
    const QStringList files = m_added->first().first().toStringList();
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(files.first()).absolutePath(), m_files);
    QCOMPARE(pageCount(files.first()), 4);
    QVERIFY(!m_manager->isSnapSetRunning());
    QVERIFY(!m_manager->isActive());
    // One change to active and one back.
    QCOMPARE(active.count(), 2);
    QTRY_VERIFY(!m_dialogs->manual);
    // The set's end also ends the draw overlay, with a null tag.
    QVERIFY(m_drawsEnded.contains(QUuid()));
}

void TestSnapSets::manualSetIntoFolder()
{
    session(SKey::SnapToSingleFile, false);
    session(SKey::FilesFolderName, QStringLiteral("Lab 3"));
    // The folder already exists; the set still makes a new folder of its own, named after it.
    QVERIFY(QDir().mkpath(QDir(m_folders).filePath(QStringLiteral("Lab 3"))));
    m_manager->takeSnapSet();
    addPage();
    addPage();
    scanPage();
    m_dialogs->manual->accept();
    QTRY_COMPARE(m_added->count(), 1);
    const QStringList files = m_added->first().first().toStringList();
    QCOMPARE(files.size(), 3);
    const QString folder = QFileInfo(files.first()).absolutePath();
    // The set's folder is the chosen name, an underscore, eight digits, an underscore and six
    // digits.
    QVERIFY2(QRegularExpression(QStringLiteral("/Lab 3_\\d{8}_\\d{6}$")).match(folder).hasMatch(), qPrintable(folder));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    for (const QString& file : files)
        QCOMPARE(QImageReader(file).format(), QByteArray("jpeg"));
    // The last file is the scan, so it has the crop's size.
    QCOMPARE(QImageReader(files.last()).size(), QSize(120, 100));
}

void TestSnapSets::cancelRemovesEverything()
{
    // Runs both kinds of set one after the other on the same manager, so each cancel must leave
    // the manager ready for the next set.
    for (bool singleFile : {true, false}) {
        session(SKey::SnapToSingleFile, singleFile);
        m_manager->takeSnapSet();
        addPage();
        addPage();
        // A single file grows under a hidden name until it is complete; a folder's pages are there at once.
        if (!singleFile)
            QVERIFY(!allFiles().isEmpty());
        m_dialogs->manual->reject();
        QTRY_VERIFY(!m_manager->isSnapSetRunning());
        QVERIFY(allFiles().isEmpty());
        QVERIFY(!m_manager->isActive());
    }
    // No cancelled set is ever announced.
    QCOMPARE(m_added->count(), 0);
}

void TestSnapSets::setWithoutPagesLeavesNothingHoweverItEnds_data()
{
    // Six endings times five kinds of output make 30 rows; an empty format means a folder set.
    QTest::addColumn<QString>("formatId");  // empty: a folder set
    QTest::addColumn<bool>("promptName");
    QTest::addColumn<QString>("ending");
    const QStringList endings{QStringLiteral("Done"), QStringLiteral("Cancel"), QStringLiteral("exit question, Save"),
        QStringLiteral("exit question, No"), QStringLiteral("program ends unasked"), QStringLiteral("program ends")};
    for (const QString& ending : endings) {
        QTest::addRow("pdf, named by the program, %s", qPrintable(ending)) << "text/pdf" << false << ending;
        QTest::addRow("pdf, to be named, %s", qPrintable(ending)) << "text/pdf" << true << ending;
        QTest::addRow("tiff, named by the program, %s", qPrintable(ending)) << "image/tiff" << false << ending;
        QTest::addRow("tiff, to be named, %s", qPrintable(ending)) << "image/tiff" << true << ending;
        QTest::addRow("folder, %s", qPrintable(ending)) << QString() << false << ending;
    }
}

// Something is created on disk as soon as the set starts. A set without pages must still leave no
// file, no name question, no warning, no announcement and no partial-file entry in the settings,
// however it ends.
void TestSnapSets::setWithoutPagesLeavesNothingHoweverItEnds()
{
    QFETCH(QString, formatId);
    QFETCH(bool, promptName);
    QFETCH(QString, ending);
    session(SKey::SnapToSingleFile, !formatId.isEmpty());
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId.isEmpty() ? QStringLiteral("text/pdf") : formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, promptName);
    // A name ready to be given: asking for it would keep a file.
    m_prompts->saveName = QDir(m_files).filePath(QStringLiteral("named.pdf"));
    m_manager->takeSnapSet();
    QVERIFY(m_manager->isSnapSetRunning());
    // The set has already made its file or folder.
    QVERIFY(!allFiles().isEmpty());

    if (ending == QLatin1String("Done")) {
        m_dialogs->manual->accept();
    } else if (ending == QLatin1String("Cancel")) {
        m_dialogs->manual->reject();
    } else if (ending.startsWith(QLatin1String("exit question"))) {
        m_prompts->snapSetExitAnswer = ending.endsWith(QLatin1String("Save")) ? ModalPrompts::SnapSetExitAnswer::Save
                                                                              : ModalPrompts::SnapSetExitAnswer::Discard;
        // With Save or Discard the exit question lets the program quit.
        QVERIFY(m_manager->askForQuit());
        QCOMPARE(m_prompts->snapSetExitAsked, 1);
    } else if (ending == QLatin1String("program ends unasked")) {
        m_manager->quitUnasked();
    } else {
        m_manager->quit();
    }
    QTRY_VERIFY(!m_manager->isSnapSetRunning());
    QVERIFY(!m_manager->isActive());
    QCOMPARE(m_prompts->saveAsked, 0);
    QCOMPARE(m_prompts->warnings, QStringList());
    QCOMPARE(m_added->count(), 0);
    QCOMPARE(allFiles(), QStringList());
    // sync writes out pending changes and reads the file back, so the value checked is the one on
    // disk.
    m_settings->sync();
    QCOMPARE(m_settings->value(settingsKey(SGroup::SnapSetFile, SKey::PartialFiles)).toStringList(), QStringList());
    // Nothing waits for the next start either.
    QCOMPARE(SnapSetRecovery::recover(m_settings.get()), QStringList());
    QCOMPARE(allFiles(), QStringList());
}

void TestSnapSets::quitWizardStartsNothing()
{
    // The wizard runs once and answers no, so no window is created and the manager never turns
    // active.
    m_dialogs->start = false;
    m_manager->takeSnapSet();
    QCOMPARE(m_dialogs->wizardRuns, 1);
    QVERIFY(!m_manager->isSnapSetRunning());
    QVERIFY(!m_manager->isActive());
    QVERIFY(!m_dialogs->manual);
}

void TestSnapSets::unwritableFolderStartsNothing()
{
    // A file where the folder should be: nothing can be created below it, even as root.
    const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    set(SGroup::SnapSetFile, SKey::SaveToDir, blocker + QStringLiteral("/sets"));
    QSignalSpy active(m_manager.get(), &SnapshotManager::isActiveChanged);
    m_manager->takeSnapSet();
    QVERIFY(!m_manager->isSnapSetRunning());
    QVERIFY(!m_manager->isActive());
    // A set that fails to start never turns the manager active, not even for a moment.
    QCOMPARE(active.count(), 0);
    QCOMPARE(m_prompts->warnings, QStringList{QStringLiteral("Error: You must have write permission to the output directory.")});
}

void TestSnapSets::closeProtocol_data()
{
    // The exit answer, stored as an int for the data table.
    QTest::addColumn<int>("answer");
    // The set had ended and its name question was open when the window was closed, which ended
    // that question unanswered.
    QTest::addColumn<bool>("whileNamed");
    // Whether askForQuit lets the program quit.
    QTest::addColumn<bool>("quits");
    // How many times snapshotsAdded is expected; namesAsked is how many times the name question is
    // expected.
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("namesAsked");
    QTest::newRow("Save") << int(ModalPrompts::SnapSetExitAnswer::Save) << false << true << 1 << 0;
    QTest::newRow("No") << int(ModalPrompts::SnapSetExitAnswer::Discard) << false << true << 0 << 0;
    QTest::newRow("Cancel") << int(ModalPrompts::SnapSetExitAnswer::Cancel) << false << false << 0 << 0;
    // With a name question open, Save asks the name again and saves there: two questions, one
    // file.
    QTest::newRow("name open: Save") << int(ModalPrompts::SnapSetExitAnswer::Save) << true << true << 1 << 2;
    QTest::newRow("name open: No") << int(ModalPrompts::SnapSetExitAnswer::Discard) << true << true << 0 << 1;
    // Back to where it was: the name is asked again, and then saved.
    QTest::newRow("name open: Cancel") << int(ModalPrompts::SnapSetExitAnswer::Cancel) << true << false << 1 << 2;
}

void TestSnapSets::closeProtocol()
{
    QFETCH(int, answer);
    QFETCH(bool, whileNamed);
    QFETCH(bool, quits);
    QFETCH(int, announced);
    QFETCH(int, namesAsked);
    // With no set running the program quits without asking.
    QVERIFY(m_manager->askForQuit());
    QCOMPARE(m_prompts->snapSetExitAsked, 0);

    const QString chosen = QDir(m_files).filePath(QStringLiteral("lesson.pdf"));
    if (whileNamed) {
        set(SGroup::SnapSetFile, SKey::PromptName, true);
        m_prompts->saveName = chosen;
        // The scripted name question ends with no answer, as closing the window ended it.
        m_prompts->saveUnanswered = true;
    }
    m_manager->takeSnapSet();
    addPage();
    if (whileNamed) {
        // Done starts the name question, which comes back unanswered; the set goes on waiting to
        // be named.
        m_dialogs->manual->accept();
        QTRY_COMPARE(m_prompts->saveAsked, 1);
        // Nothing is lost or announced while the question waits for the close.
        QVERIFY(m_manager->isSnapSetRunning());
        QCOMPARE(m_added->count(), 0);
        QCOMPARE(allFiles().size(), 1);
        // From here on the name question answers with the chosen path.
        m_prompts->saveUnanswered = false;
    }
    m_prompts->snapSetExitAnswer = ModalPrompts::SnapSetExitAnswer(answer);
    QCOMPARE(m_manager->askForQuit(), quits);
    QCOMPARE(m_prompts->snapSetExitAsked, 1);
    if (whileNamed)
        QTRY_COMPARE(m_prompts->saveAsked, namesAsked);
    QTRY_COMPARE(m_added->count(), announced);
    // A set stays running only after Cancel with no name question open; after a name question the
    // set always ends, either saved or dropped.
    QCOMPARE(m_manager->isSnapSetRunning(), !quits && !whileNamed);
    if (announced) {
        const QString file = m_added->first().first().toStringList().first();
        QCOMPARE(pageCount(file), 1);
        if (whileNamed)
            QCOMPARE(file, chosen);
        // Only the saved file is left; its hidden partial is gone.
        QCOMPARE(allFiles(), QStringList{QFileInfo(file).fileName()});
    } else if (quits) {
        QVERIFY(allFiles().isEmpty());
    }
    QCOMPARE(m_prompts->saveAsked, namesAsked);

    // Quitting drops a set that is still open.
    m_manager->quit();
    // quit() ends a set that is still open right away, without announcing it.
    QVERIFY(!m_manager->isSnapSetRunning());
    QVERIFY(!m_manager->isActive());
    QCOMPARE(m_added->count(), announced);
}

void TestSnapSets::closeInATimerSetsLastMoment_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("quits");
    // Pages in the saved set; 0 means nothing was saved.
    QTest::addColumn<int>("pages");  // of the saved set; 0: none saved
    QTest::newRow("Save") << int(ModalPrompts::SnapSetExitAnswer::Save) << true << 1;
    QTest::newRow("No") << int(ModalPrompts::SnapSetExitAnswer::Discard) << true << 0;
    // The set ends as it would have, with the pages it had.
    QTest::newRow("Cancel") << int(ModalPrompts::SnapSetExitAnswer::Cancel) << false << 1;
}

// The window is closed after a timer set's last page, while the set waits to end: the set waits
// for the answer, which the question gets, and the close goes as answered.
void TestSnapSets::closeInATimerSetsLastMoment()
{
    QFETCH(int, answer);
    QFETCH(bool, quits);
    QFETCH(int, pages);
    // A one-page timer set: run() takes the page, and the set is already finishing when
    // takeSnapSet returns.
    session(SKey::ManualMode, false);
    session(SKey::Quantity, 1);
    int pagesAsked = 0;
    // Counts page requests next to the reply connection made in init.
    connect(m_engine.get(), &EngineInterface::getSnapshot, this, [&pagesAsked] { ++pagesAsked; });
    auto* prompts = new QuestionWithItsOwnLoop;
    // m_prompts owns the new prompts and frees the scripted ones; the manager is pointed at the
    // new ones before the question is asked.
    m_prompts.reset(prompts);
    m_manager->setPrompts(prompts);
    prompts->snapSetExitAnswer = ModalPrompts::SnapSetExitAnswer(answer);
    bool runningWhenAnswered = false;
    // The question answers itself 250 ms after it opens, and notes first whether the set is still
    // running.
    prompts->whileOpen = [&](QEventLoop* loop) {
        // Read after the set would have ended: a timer started after its end, and longer.
        QTimer::singleShot(250, loop, [&, loop] {
            runningWhenAnswered = m_manager->isSnapSetRunning();
            loop->quit();
        });
    };

    m_manager->takeSnapSet();
    auto* controller = qobject_cast<TimerSnapSetController*>(m_manager->snapSetController());
    QVERIFY(controller);
    QVERIFY(controller->isFinishing());
    QCOMPARE(m_manager->askForQuit(), quits);
    QCOMPARE(prompts->snapSetExitAsked, 1);
    QVERIFY(!prompts->parentWentWhileOpen);
    // The set waited for the answer instead of ending under the question.
    QVERIFY(runningWhenAnswered);

    QTRY_VERIFY(!m_manager->isSnapSetRunning());
    QTRY_COMPARE(m_added->count(), pages ? 1 : 0);
    // Waiting for the answer asked for no further page.
    QCOMPARE(pagesAsked, 1);
    if (pages) {
        const QStringList files = m_added->first().first().toStringList();
        QCOMPARE(files.size(), 1);
        QCOMPARE(pageCount(files.first()), pages);
        QCOMPARE(allFiles(), QStringList{QFileInfo(files.first()).fileName()});
    } else {
        QCOMPARE(allFiles(), QStringList());
    }
    QVERIFY(!m_manager->isActive());
    // Its window went with it.
    QTRY_VERIFY(!m_dialogs->timer);
}

void TestSnapSets::setEndingUnderTheExitQuestion_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("heldPage");  // the page whose picture comes while the question is open
    QTest::addColumn<bool>("heldPageFails");
    QTest::addColumn<bool>("doneFirst");  // Done was pressed after that page was asked for
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("told");
    const int save = int(ModalPrompts::SnapSetExitAnswer::Save);
    const int cancel = int(ModalPrompts::SnapSetExitAnswer::Cancel);
    QTest::newRow("manual set, a page fails, Save")
        << true << 3 << true << false << save << true << 2 << "The 2 pages before it are kept.";
    // The set ended by itself; the user still keeps the program open.
    QTest::newRow("manual set, a page fails, Cancel")
        << true << 3 << true << false << cancel << false << 2 << "The 2 pages before it are kept.";
    QTest::newRow("timer set, a page fails, Save")
        << false << 2 << true << false << save << true << 1 << "The page before it is kept.";
    QTest::newRow("manual set, its last page comes, Save") << true << 2 << false << true << save << true << 2 << "";
}

// The set ends while the exit question is open over its window, through a page still on its
// way: the question stays until it is answered, and the close goes as answered.
void TestSnapSets::setEndingUnderTheExitQuestion()
{
    QFETCH(bool, manual);
    QFETCH(int, heldPage);
    QFETCH(bool, heldPageFails);
    QFETCH(bool, doneFirst);
    QFETCH(int, answer);
    QFETCH(bool, quits);
    QFETCH(int, pages);
    QFETCH(QString, told);
    session(SKey::ManualMode, manual);
    session(SKey::Quantity, 10);
    // The held page's picture comes only when the test hands it over.
    disconnect(m_engine.get(), &EngineInterface::getSnapshot, m_gui.get(), nullptr);
    int pagesAsked = 0;
    QUuid held;
    // Holds back the reply to the heldPage-th request and keeps its tag; every other page is
    // answered on the next turn as before.
    connect(m_engine.get(), &EngineInterface::getSnapshot, m_gui.get(), [&](const QUuid& tag) {
        if (++pagesAsked == heldPage) {
            held = tag;
            return;
        }
        QTimer::singleShot(0, m_gui.get(), [this, tag] { emit m_gui->takeSnapshot({tag}, m_viewPicture); });
    });
    auto* prompts = new QuestionWithItsOwnLoop;
    m_prompts.reset(prompts);
    m_manager->setPrompts(prompts);
    prompts->snapSetExitAnswer = ModalPrompts::SnapSetExitAnswer(answer);
    // Starts true, so the check fails if the question is answered before the set ends, and also if
    // it is never answered through this path.
    bool runningWhenAnswered = true;
    QPointer<QWidget> controlWindow;
    prompts->whileOpen = [&](QEventLoop* loop) {
        // The noisy 800×600 picture does not fit under the size limit set below, so that page
        // fails.
        const QImage picture = heldPageFails ? testsupport::noisyPicture(800, 600) : viewPicture();
        // The held picture is handed over on the first turn after the question opens.
        QTimer::singleShot(0, m_gui.get(), [=] { emit m_gui->takeSnapshot({held}, picture); });
        // Answered once the set has ended, after whatever that left for the event loop.
        connect(m_manager.get(), &SnapshotManager::isActiveChanged, loop, [&, loop] {
            QTimer::singleShot(0, loop, [&, loop] {
                runningWhenAnswered = m_manager->isSnapSetRunning();
                loop->quit();
            });
        });
    };

    m_manager->takeSnapSet();
    // Guarded, so the test can check that the window is deleted once the question is answered.
    controlWindow = m_manager->snapSetController()->controlDialog();
    // The pages before the held one: the manual set presses for each; the timer set takes them by
    // itself, so the test only waits for each completion.
    for (int page = 1; page < heldPage; ++page) {
        if (manual)
            addPage();
        else
            QTRY_COMPARE_WITH_TIMEOUT(m_completed->count(), page, 5000);
    }
    // The manual set asks for the held page with a press; the timer set asks for it when its
    // interval comes.
    if (manual)
        emit m_dialogs->manual->snapshot();
    QTRY_VERIFY_WITH_TIMEOUT(!held.isNull(), 5000);
    if (doneFirst)
        m_manager->snapSetController()->acceptSnapSet();
    {
        // The held page is written during the question, so the limit has to cover askForQuit.
        testsupport::FileSizeLimit limit(300 * 1024);
        QCOMPARE(m_manager->askForQuit(), quits);
    }
    QCOMPARE(prompts->snapSetExitAsked, 1);
    QVERIFY(!prompts->parentWentWhileOpen);
    QVERIFY(!runningWhenAnswered);
    // No page is asked for after the held one.
    QCOMPARE(pagesAsked, heldPage);
    if (told.isEmpty()) {
        QCOMPARE(prompts->warnings, QStringList());
    } else {
        QCOMPARE(prompts->warnings.size(), 1);
        QVERIFY2(prompts->warnings.first().endsWith(told), qPrintable(prompts->warnings.first()));
    }
    QCOMPARE(m_added->count(), 1);
    const QStringList files = m_added->first().first().toStringList();
    QCOMPARE(files.size(), 1);
    QCOMPARE(pageCount(files.first()), pages);
    QVERIFY(!m_manager->isActive());
    // The window went once the question was answered.
    QTRY_VERIFY(!controlWindow);
    // quit() after the set has ended announces nothing more.
    m_manager->quit();
    QCOMPARE(m_added->count(), 1);
}

void TestSnapSets::timerSetEndsByItself()
{
    session(SKey::ManualMode, false);
    session(SKey::UseCounter, true);
    session(SKey::Quantity, 1);
    m_manager->takeSnapSet();
    QVERIFY(m_dialogs->timer);
    // One page in counter mode: the set ends and saves by itself, with no button pressed.
    QTRY_COMPARE(m_added->count(), 1);
    QCOMPARE(pageCount(m_added->first().first().toStringList().first()), 1);
    QVERIFY(!m_manager->isActive());
}

void TestSnapSets::pageReplyOfAnotherRequestIsIgnored()
{
    m_manager->takeSnapSet();
    // A reply whose tag was never asked for must not count as a page.
    emit m_gui->takeSnapshot({QUuid::createUuid()}, viewPicture());
    QCOMPARE(m_completed->count(), 0);
    // A rejection with an unknown tag must not end the set either.
    emit m_gui->rejectSnapShot(QUuid::createUuid());
    addPage();
    m_dialogs->manual->accept();
    QTRY_COMPARE(m_added->count(), 1);
    QCOMPARE(pageCount(m_added->first().first().toStringList().first()), 1);
}

void TestSnapSets::failedPageEndsTheSetAndKeepsEarlierPages()
{
    m_manager->takeSnapSet();
    addPage();
    addPage();
    {
        // Room for the two pages and the end of the file, not for a third page of noise.
        testsupport::FileSizeLimit limit(300 * 1024);
        m_viewPicture = testsupport::noisyPicture(800, 600);
        addPage();
        QTRY_VERIFY(!m_manager->isSnapSetRunning());
    }
    QVERIFY(!m_manager->isActive());
    QCOMPARE(m_prompts->warnings.size(), 1);
    // The one warning says how many pages the file keeps.
    QVERIFY2(m_prompts->warnings.first().contains(QLatin1String("The 2 pages before it are kept")), qPrintable(m_prompts->warnings.first()));
    QCOMPARE(m_added->count(), 1);
    const QStringList files = m_added->first().first().toStringList();
    QCOMPARE(files.size(), 1);
    QCOMPARE(pageCount(files.first()), 2);
}

void TestSnapSets::timerSetFailingAsksItsNameOnce_data()
{
    QTest::addColumn<int>("pagesBefore");
    // An empty name means the name question is cancelled.
    QTest::addColumn<QString>("name");  // the answer to the name question; empty: cancelled
    QTest::addColumn<QString>("told");
    QTest::newRow("named") << 3 << "kept.pdf" << "The snap set ends with the 3 pages before it: name the file";
    QTest::newRow("cancelled") << 3 << "" << "The snap set ends with the 3 pages before it: name the file";
    QTest::newRow("one page named") << 1 << "kept.pdf" << "The snap set ends with the page before it: name the file";
}

void TestSnapSets::timerSetFailingAsksItsNameOnce()
{
    QFETCH(int, pagesBefore);
    QFETCH(QString, name);
    QFETCH(QString, told);
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    session(SKey::ManualMode, false);
    session(SKey::Quantity, 10);
    int pagesAsked = 0;
    // Connected after init's reply, so the request for page pagesBefore + 1 switches the picture
    // before its queued reply reads it.
    connect(m_engine.get(), &EngineInterface::getSnapshot, this, [&] {
        if (++pagesAsked == pagesBefore + 1)
            m_viewPicture = testsupport::noisyPicture(800, 600);
    });
    QStringList order;
    m_prompts->onWarn = [&](QWidget*) { order << "told"; };
    m_prompts->saveName = name.isEmpty() ? QString() : QDir(m_files).filePath(name);
    // The name is typed after more than two page intervals, in the event loop of the dialog.
    int pagesAskedWhileNamed = -1;
    // The name question stays open for 2.5 s, more than two 1 s page intervals, in its own event
    // loop, and counts the pages asked for meanwhile; the test expects none.
    m_prompts->onSave = [&] {
        order << "named";
        const int asked = pagesAsked;
        QEventLoop loop;
        QTimer::singleShot(2500, &loop, &QEventLoop::quit);
        loop.exec();
        pagesAskedWhileNamed = pagesAsked - asked;
    };
    // Records logged warnings, to check that the failure is logged only once.
    testsupport::MessageRecorder messages;
    {
        testsupport::FileSizeLimit limit(300 * 1024);
        m_manager->takeSnapSet();
        // The whole set, including the nested wait, has to end within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isSnapSetRunning(), 20000);
    }
    // The failure is logged once, as it is told once.
    QCOMPARE(messages.warnings().filter(QStringLiteral("Could not add page")).size(), 1);
    // The warning about the failed page comes before the name question.
    QCOMPARE(order, (QStringList{"told", "named"}));
    QCOMPARE(m_prompts->saveAsked, 1);
    QCOMPARE(pagesAskedWhileNamed, 0);
    QCOMPARE(pagesAsked, pagesBefore + 1);
    QCOMPARE(m_prompts->warnings.size(), 1);
    QVERIFY2(m_prompts->warnings.first().contains(told), qPrintable(m_prompts->warnings.first()));
    QVERIFY(!m_manager->isActive());
    // A cancelled name keeps nothing, not even the earlier pages.
    if (name.isEmpty()) {
        QCOMPARE(m_added->count(), 0);
        QCOMPARE(allFiles(), QStringList());
        return;
    }
    QCOMPARE(m_added->count(), 1);
    const QStringList files = m_added->first().first().toStringList();
    QCOMPARE(files, QStringList{QDir(m_files).filePath(name)});
    QString complaints;
    // The kept file reads as a whole PDF with no complaints, holding only the pages before the
    // failure.
    QCOMPARE(testsupport::pdfPageCount(files.first(), &complaints), pagesBefore);
    QCOMPARE(complaints, QString());
    QCOMPARE(allFiles(), QStringList{name});
}

void TestSnapSets::lastPageAskedBeforeDoneBelongsToTheSet_data()
{
    QTest::addColumn<bool>("lastPageFits");
    QTest::newRow("last page written") << true;
    QTest::newRow("last page fails") << false;
}

// The third page is asked for and Done is pressed before its picture comes. That page still
// belongs to the set: it is counted as completed, and it is either written or told as the failure
// before the name question.
void TestSnapSets::lastPageAskedBeforeDoneBelongsToTheSet()
{
    QFETCH(bool, lastPageFits);
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    const QString chosen = QDir(m_files).filePath(QStringLiteral("lesson.pdf"));
    m_prompts->saveName = chosen;
    QStringList order;
    m_prompts->onWarn = [&](QWidget*) { order << "told"; };
    m_prompts->onSave = [&] { order << "named"; };
    m_manager->takeSnapSet();
    addPage();
    addPage();
    {
        testsupport::FileSizeLimit limit(300 * 1024);
        if (!lastPageFits)
            m_viewPicture = testsupport::noisyPicture(800, 600);
        // Add Snapshot, then Done before the picture has come.
        emit m_dialogs->manual->snapshot();
        m_dialogs->manual->accept();
        QTRY_VERIFY(!m_manager->isSnapSetRunning());
    }
    QCOMPARE(m_completed->count(), 3);
    // If the last page fails, its warning comes before the name question.
    QCOMPARE(order, lastPageFits ? QStringList{"named"} : (QStringList{"told", "named"}));
    QCOMPARE(m_prompts->saveAsked, 1);
    QCOMPARE(m_added->count(), 1);
    QCOMPARE(m_added->first().first().toStringList(), QStringList{chosen});
    // Three pages, or two when the last one failed.
    QCOMPARE(pageCount(chosen), lastPageFits ? 3 : 2);
}

void TestSnapSets::setNamedInsideASnapshotsSaveDialogLeavesItsAnswerAlone()
{
    // A pasted picture is saved under a name the dialog asked about replacing; while that dialog
    // is open, the set ends and its own name gets a suffix the dialog never showed.
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    // Single pictures go to their own folder, where board.png already exists.
    const QString pictures = m_dir->filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(pictures));
    set(SGroup::Snapshots, SKey::SaveToDir, pictures);
    set(SGroup::Snapshots, SKey::PromptName, true);
    set(SGroup::Snapshots, SKey::ImageFormat, QStringLiteral("image/Png"));
    const QString board = QDir(pictures).filePath(QStringLiteral("board.png"));
    QVERIFY(testsupport::noisyPicture(20, 10).save(board));
    m_manager->takeSnapSet();
    addPage();
    // Tells the picture's save dialog (depth 0) apart from the set's name question, which opens
    // inside it.
    int depth = 0;
    m_prompts->onSave = [&] {
        if (depth++ == 0) {
            // The set is named without an extension and ends while the picture's dialog is still
            // open; it is saved as lesson.pdf.
            m_prompts->saveName = QDir(m_files).filePath(QStringLiteral("lesson"));
            m_dialogs->manual->accept();
            QTRY_VERIFY(!m_manager->isSnapSetRunning());
            // Puts back the answer the outer dialog gives, which replaces the existing board.png.
            m_prompts->saveName = board;
        }
        --depth;
    };
    // A 200×150 picture; the old noisy board.png was 20×10, so its size shows that the file was
    // replaced.
    m_manager->saveSingleSnapshot(viewPicture());
    QTRY_COMPARE(m_added->count(), 2);
    QCOMPARE(m_added->at(0).first().toStringList(), QStringList{QDir(m_files).filePath(QStringLiteral("lesson.pdf"))});
    QCOMPARE(m_added->at(1).first().toStringList(), QStringList{board});
    QCOMPARE(QImage(board).size(), viewPicture().size());
    // Nothing else is left in the pictures folder, such as a copy under another name.
    QCOMPARE(QDir(pictures).entryList(QDir::Files), QStringList{QStringLiteral("board.png")});
}

void TestSnapSets::timerSetOnAFullDisk_data()
{
    QTest::addColumn<bool>("singleFile");
    QTest::addColumn<QString>("formatId");
    QTest::newRow("pdf") << true << "text/pdf";
    QTest::newRow("tiff") << true << "image/tiff";
    QTest::newRow("folder") << false << "";
}

void TestSnapSets::timerSetOnAFullDisk()
{
    QFETCH(bool, singleFile);
    QFETCH(QString, formatId);
    session(SKey::SnapToSingleFile, singleFile);
    if (singleFile)
        set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    session(SKey::ManualMode, false);
    session(SKey::Quantity, 10);
    // Eight small pages fit; from the ninth on each page is noise that does not.
    int pagesAsked = 0;
    // The request for page 9 switches the picture to noise before its reply is built.
    connect(m_engine.get(), &EngineInterface::getSnapshot, this, [this, &pagesAsked] {
        if (++pagesAsked == 9)
            m_viewPicture = testsupport::noisyPicture(800, 600);
    });
    // The warning stays open longer than a page interval, in an event loop of its own as a
    // message box has; nothing of the set may run meanwhile.
    bool runningWhileWarned = true;
    bool windowShownWhileWarned = true;
    int pagesAskedWhileWarned = -1;
    bool parentDeletedWhileWarned = false;
    // The warning stays open for 1.6 s in a nested loop. It records whether the set was still
    // running, whether the timer window was shown, how many pages were asked for, and whether its
    // parent was deleted in that time.
    m_prompts->onWarn = [&](QWidget* parent) {
        const QPointer<QWidget> guard = parent;
        runningWhileWarned = m_manager->isSnapSetRunning();
        windowShownWhileWarned = m_dialogs->timer && m_dialogs->timer->isVisible();
        const int asked = pagesAsked;
        QEventLoop loop;
        QTimer::singleShot(1600, &loop, &QEventLoop::quit);
        loop.exec();
        pagesAskedWhileWarned = pagesAsked - asked;
        parentDeletedWhileWarned = parent && !guard;
    };
    {
        testsupport::FileSizeLimit limit(300 * 1024);
        m_manager->takeSnapSet();
        QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isSnapSetRunning(), 20000);
        // Waits until the warning has finished its nested loop as well.
        QTRY_VERIFY(!m_prompts->warnings.isEmpty() && pagesAskedWhileWarned >= 0);
    }
    // Leaves time for any second warning or late page to show up.
    QTest::qWait(1200);
    QCOMPARE(m_prompts->warnings.size(), 1);
    QVERIFY2(m_prompts->warnings.first().contains(QLatin1String("page 9")), qPrintable(m_prompts->warnings.first()));
    QVERIFY(!runningWhileWarned);
    QVERIFY(!windowShownWhileWarned);
    QCOMPARE(pagesAskedWhileWarned, 0);
    QVERIFY(!parentDeletedWhileWarned);
    QCOMPARE(pagesAsked, 9);
    QVERIFY(!m_manager->isActive());

    QCOMPARE(m_added->count(), 1);
    const QStringList files = m_added->first().first().toStringList();
    if (!singleFile) {
        // The eight whole-view pages are kept as files.
        QCOMPARE(files.size(), 8);
        for (const QString& file : files)
            QCOMPARE(QImageReader(file).size(), QSize(200, 150));
        // The folder holds only those eight files, hidden ones included.
        QCOMPARE(QDir(QFileInfo(files.first()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 8);
        return;
    }
    QCOMPARE(files.size(), 1);
    QVERIFY2(m_prompts->warnings.first().contains(QLatin1String("The 8 pages before it are kept")),
        qPrintable(m_prompts->warnings.first()));
    if (formatId == QLatin1String("text/pdf")) {
        QString complaints;
        QCOMPARE(testsupport::pdfPageCount(files.first(), &complaints), 8);
        QCOMPARE(complaints, QString());
    } else {
        // Every one of the eight TIFF directories has to read without error.
        QCOMPARE(testsupport::strictTiffPageCount(files.first()), 8);
    }
    QCOMPARE(allFiles(), QStringList{QFileInfo(files.first()).fileName()});
}

void TestSnapSets::cancelledExitKeepsAPausedSetPaused()
{
    session(SKey::ManualMode, false);
    session(SKey::Quantity, 10);
    int pagesAsked = 0;
    connect(m_engine.get(), &EngineInterface::getSnapshot, this, [&pagesAsked] { ++pagesAsked; });
    m_manager->takeSnapSet();
    // run() takes the first page at once.
    QCOMPARE(pagesAsked, 1);
    // The window's Pause reaches the controller through a signal, so the pause is polled.
    m_dialogs->timer->pressPause();
    QTRY_VERIFY(m_manager->snapSetController()->isPaused());

    m_prompts->snapSetExitAnswer = ModalPrompts::SnapSetExitAnswer::Cancel;
    // Cancel keeps the program open and leaves the paused set paused; 1.5 s with no page shows
    // that no timer restarted.
    QVERIFY(!m_manager->askForQuit());
    QVERIFY(m_manager->snapSetController()->isPaused());
    QTest::qWait(1500);
    QCOMPARE(pagesAsked, 1);

    // A running set goes on as before.
    m_manager->snapSetController()->resumeSnapSet();
    QCOMPARE(pagesAsked, 2);
    // A Cancel while the set is running does not pause it.
    QVERIFY(!m_manager->askForQuit());
    QVERIFY(!m_manager->snapSetController()->isPaused());
    // Within 2.5 s at a 1 s interval, two more pages come.
    QTRY_COMPARE_WITH_TIMEOUT(pagesAsked, 4, 2500);
    m_manager->quit();
}

void TestSnapSets::interruptedSetIsRecoveredAtStart_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("promptName");
    QTest::addColumn<int>("expectedPages");
    QTest::newRow("pdf") << "text/pdf" << false << 3;
    QTest::newRow("tiff") << "image/tiff" << false << 3;
    QTest::newRow("tiff to be named") << "image/tiff" << true << 3;
}

void TestSnapSets::interruptedSetIsRecoveredAtStart()
{
    QFETCH(QString, formatId);
    QFETCH(bool, promptName);
    QFETCH(int, expectedPages);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, promptName);
    // Three pages go into the one hidden .partial file of the running set.
    m_manager->takeSnapSet();
    for (int n = 0; n < 3; ++n)
        addPage();
    // The set's file grows in its folder under a hidden name, which the running set holds.
    const QStringList growing = QDir(m_files).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(growing.size(), 1);
    // The file's name starts with a dot and ends in .partial.
    QVERIFY2(growing.first().startsWith('.') && growing.first().endsWith(QLatin1String(".partial")), qPrintable(growing.first()));
    const QString partial = QDir(m_files).filePath(growing.first());
    MessageBus bus;
    {
        // A second manager on the same settings must leave a partial alone while a running set
        // still holds it.
        SnapshotManager secondProgram(bus, m_settings.get(), nullptr);
        QSignalSpy added(&secondProgram, &SnapshotManager::snapshotsAdded);
        secondProgram.recoverInterruptedSnapSets();
        QCOMPARE(added.count(), 0);
        QVERIFY(QFileInfo::exists(partial));
    }

    // What a kill leaves: the pages so far and the start of the next one, under a name no
    // process holds.
    QFile grown(partial);
    QVERIFY(grown.open(QIODevice::ReadOnly));
    QString leftName = growing.first();
    // Replaces the six random characters before .partial with Killed, so the copy has a name that
    // no running set holds.
    leftName.replace(QRegularExpression(QStringLiteral("\\.[A-Za-z0-9]{6}\\.partial$")), QStringLiteral(".Killed.partial"));
    QFile left(QDir(m_files).filePath(leftName));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write(grown.readAll());
    // 3000 bytes of 'x' stand for a page that was cut off while being written.
    left.write(QByteArray(3000, 'x'));
    left.close();
    // Listed in the settings as a partial file, so recovery looks at it at the next start.
    SnapSetRecovery::addPartialFile(m_settings.get(), left.fileName());
    // Cancelling the running set removes its own partial but leaves the listed copy.
    m_dialogs->manual->reject();
    QTRY_VERIFY(!m_manager->isSnapSetRunning());
    QVERIFY(!QFileInfo::exists(partial));

    SnapshotManager nextStart(bus, m_settings.get(), nullptr);
    MediaLibrary library(nullptr);
    library.setDirectories({m_files});
    library.refreshNow();
    // A hidden partial file is not shown as media.
    QVERIFY(library.medias().isEmpty());
    // Recovered files reach the library the same way new snapshots do.
    connect(&nextStart, &SnapshotManager::snapshotsAdded, &library, &MediaLibrary::filesAdded);
    QSignalSpy added(&nextStart, &SnapshotManager::snapshotsAdded);
    nextStart.recoverInterruptedSnapSets();
    QCOMPARE(added.count(), 1);
    const QStringList files = added.first().first().toStringList();
    QCOMPARE(files.size(), 1);
    const QString name = QFileInfo(files.first()).fileName();
    // The name the set was to have; a set still to be named gets the time it started.
    const QString suffix = formatId == QLatin1String("text/pdf") ? QStringLiteral("pdf") : QStringLiteral("tif");
    // Eight digits, an underscore, six digits, then pdf or tif.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}\\.") + suffix + '$').match(name).hasMatch(), qPrintable(name));
    if (formatId == QLatin1String("text/pdf")) {
        QString complaints;
        QCOMPARE(testsupport::pdfPageCount(files.first(), &complaints), expectedPages);
        QCOMPARE(complaints, QString());
    } else {
        QCOMPARE(testsupport::strictTiffPageCount(files.first()), expectedPages);
    }
    // The recovered file is the only one left; its partial is gone.
    QCOMPARE(allFiles(), QStringList{name});
    QCOMPARE(library.medias().size(), 1);
    QCOMPARE(library.medias().first()->fileInfo().absoluteFilePath(), files.first());
}

void TestSnapSets::fileTakingTheSetsNameIsKept()
{
    m_manager->takeSnapSet();
    addPage();
    addPage();
    // The set's file grows under a hidden name made from the one it is to get.
    const QStringList growing = QDir(m_files).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden);
    QCOMPARE(growing.size(), 1);
    const QRegularExpressionMatch planned =
        QRegularExpression(QStringLiteral("^\\.(.+\\.pdf)\\.[A-Za-z0-9]{6}\\.partial$")).match(growing.first());
    QVERIFY2(planned.hasMatch(), qPrintable(growing.first()));
    const QString name = QDir(m_files).filePath(planned.captured(1));
    {
        // Another program saves under that name while the set runs.
        QFile other(name);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("theirs");
    }
    m_dialogs->manual->accept();
    QTRY_COMPARE(m_added->count(), 1);

    QFile other(name);
    QVERIFY(other.open(QIODevice::ReadOnly));
    // The other program's file is untouched.
    QCOMPARE(other.readAll(), QByteArray("theirs"));
    // The set's own file and the other program's file are the only entries left.
    QStringList kept = allFiles();
    QCOMPARE(kept.size(), 2);
    kept.removeAll(planned.captured(1));
    const QString own = QDir(m_files).filePath(kept.first());
    // The set's file is saved under some other name, with both pages.
    QCOMPARE(pageCount(own), 2);
    QCOMPARE(m_added->first().first().toStringList(), QStringList{own});
}

void TestSnapSets::linkToNowhereUnderTheHiddenNameKeepsTheSet()
{
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    m_prompts->saveName = QDir(m_files).filePath(QStringLiteral("named.pdf"));
    m_manager->takeSnapSet();
    for (int n = 0; n < 3; ++n)
        addPage();
    // A set named at its end waits under a hidden name made from the time it started.
    const QStringList growing = QDir(m_files).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden);
    QCOMPARE(growing.size(), 1);
    const QRegularExpressionMatch planned =
        QRegularExpression(QStringLiteral("^\\.(\\.\\d{8}_\\d{6}\\.pdf)\\.[A-Za-z0-9]{6}\\.partial$")).match(growing.first());
    QVERIFY2(planned.hasMatch(), qPrintable(growing.first()));
    const QString hidden = QDir(m_files).filePath(planned.captured(1));
    // Puts a symbolic link to a file that does not exist under that hidden name.
    QCOMPARE(::symlink(QFile::encodeName(QDir(m_files).filePath(QStringLiteral("nowhere"))).constData(),
                 QFile::encodeName(hidden).constData()),
        0);
    m_dialogs->manual->accept();
    QTRY_COMPARE(m_added->count(), 1);

    // Ending the set warns about nothing.
    QVERIFY2(m_prompts->warnings.isEmpty(), qPrintable(m_prompts->warnings.join('\n')));
    QCOMPARE(m_added->first().first().toStringList(), QStringList{m_prompts->saveName});
    QCOMPARE(pageCount(m_prompts->saveName), 3);
    // The link is left as it was.
    QVERIFY(QFileInfo(hidden).isSymLink());
    // QDir::System also lists broken links, so the link shows next to named.pdf, and no partial or
    // other file is left.
    QCOMPARE(QDir(m_files).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{planned.captured(1), QStringLiteral("named.pdf")}));
}

LUMORA_TEST_MAIN(TestSnapSets)
#include "tst_snapsets.moc"
