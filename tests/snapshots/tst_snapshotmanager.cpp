/*
 * Checks how SnapshotManager names, writes, prints, copies and opens the pictures the engine sends
 * back. init gives each test function a new temporary folder with its own INI settings. It also
 * sets up an EngineClient and GuiServer pair whose lambda answers getSnapshot with m_picture on a
 * later event-loop turn, unless m_engineAnswers is cleared. ScriptedPrompts answer the manager's
 * questions from preset fields and record what was asked, and a spy watches snapshotsAdded. Tests
 * adjust settings or prompts, take a snapshot, wait until the manager is no longer active, and
 * then inspect the files on disk, the warnings, the clipboard and the recorded URLs; the tools
 * identify, pdfinfo and pdfimages check JPEG quality and PDF content. cleanup destroys the manager
 * and drops the file URL handler before the next test.
 */
#include "snapshots/snapshotmanager.h"
#include "snapshots/media.h"
#include "snapshots/medialibrary.h"

#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"

#include "support/commandlinetool.h"
#include "support/pdfpages.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"
#include "support/urlrecorder.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::ScriptedPrompts;

namespace {

// A busy picture of a camera's shape, opaque and premultiplied as the engine delivers it.
QImage viewPicture(const QSize& size = QSize(320, 240))
{
    // The default 320 x 240 matches the image size pdfimages reports on the printed page. The blue
    // fill, the yellow top-left quarter and the 5-pixel red ellipse outline give the encoders real
    // content to work on.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 120, 200));
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    painter.setPen(QPen(Qt::red, 5));
    painter.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2));
    return picture;
}

using testsupport::runTool;
using testsupport::UrlRecorder;

// Matches a bare stamp only: an 8-digit date, an underscore, a 6-digit time, an optional _N
// counter and a jpg, png or pdf suffix, with no prefix before it.
const QRegularExpression StampOnly(QStringLiteral("^\\d{8}_\\d{6}(_\\d+)?\\.(jpg|png|pdf)$"));

}  // namespace

class TestSnapshotManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void freeNamesBesideAreKnownAgain_data();
    void freeNamesBesideAreKnownAgain();
    void savedFileFollowsStoredFormat_data();
    void savedFileFollowsStoredFormat();
    void typedSuffixDecidesFormat_data();
    void typedSuffixDecidesFormat();
    void saveDialogOpensInAnExistingFolder();
    void completedNameNeverReplacesAFile();
    void stampedNameTakenByALinkToNowhere();
    void replacingAFileKeepsItUntilTheNewOneIsComplete();
    void pdfIsStampedAndOpened();
    void pdfWithoutAnOpenerSaysSo();
    void printGoesToThePrinter();
    void printCancelledPrintsNothing();
    void menuAnswerDecides_data();
    void menuAnswerDecides();
    void menuWaitsForTheFlash();
    void unwritableFolderWarns_data();
    void unwritableFolderWarns();
    void failedWriteIsRemovedAndReported();
    void saveFolderMustBeAbsolute_data();
    void saveFolderMustBeAbsolute();
    void activityLastsUntilTheFileIsWritten();
    void foreignReplyLeavesRequestPending();
    void unansweredRequestTimesOut();
    void quitWaitsForFilesBeingWritten();

private:
    // Keys are stored as "group/key" under the snapshots group in the test's own INI file.
    void setSnapshotSetting(const QString& key, const QVariant& value)
    {
        m_settings->setValue(SGroup::Snapshots + QLatin1Char('/') + key, value);
    }
    // Takes a single snapshot in `mode` and waits until it has been handled completely.
    void snapshot(SnapshotManager::SingleSnapshotMode mode);
    // Hidden and System make broken links, FIFOs and dot files count, so any entry the manager
    // leaves behind shows up; folders are not listed.
    QStringList savedFiles() const { return QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // init creates all of these afresh for each test function, and cleanup destroys the manager
    // first.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_out;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<EngineClient> m_engine;
    std::unique_ptr<GuiServer> m_gui;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<SnapshotManager> m_manager;
    std::unique_ptr<QSignalSpy> m_added;
    // The picture the engine lambda in init replies with; tests replace it before a snapshot to
    // make the write fail.
    QImage m_picture;
    // When false, the engine lambda ignores getSnapshot, so requests stay unanswered.
    bool m_engineAnswers = true;
};

void TestSnapshotManager::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_out = m_dir->filePath(QStringLiteral("out"));
    // A private INI file inside the temporary folder, so no test reads or writes the user's
    // settings.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
    // The baseline for every test: save into out, no flash, no name dialog, an empty prefix and
    // high-quality JPEG. Tests override only what they check.
    setSnapshotSetting(SKey::SaveToDir, m_out);
    setSnapshotSetting(SKey::EnableFlash, false);
    setSnapshotSetting(SKey::PromptName, false);
    setSnapshotSetting(SKey::FileNamePrefix, QString());
    setSnapshotSetting(SKey::ImageFormat, QStringLiteral("image/jpeg"));
    setSnapshotSetting(SKey::ImageQuality, QStringLiteral("high"));

    m_engine = std::make_unique<EngineClient>();
    m_gui = std::make_unique<GuiServer>();
    m_picture = viewPicture();
    m_engineAnswers = true;
    // Like the engine: the reply comes later, from the event loop.
    connect(m_engine.get(), &EngineInterface::getSnapshot, m_gui.get(), [this](const QUuid& tag) {
        if (!m_engineAnswers)
            return;
        // A zero timer defers the reply, so it arrives from the event loop after
        // takeSingleSnapshot has returned, never during it.
        QTimer::singleShot(0, m_gui.get(), [this, tag] { emit m_gui->takeSnapshot({tag}, m_picture); });
    });
    // The bus hands the manager both ends; the manager's third argument is null.
    MessageBus bus;
    bus.engineClient = m_engine.get();
    bus.guiServer = m_gui.get();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_manager = std::make_unique<SnapshotManager>(bus, m_settings.get(), nullptr);
    m_manager->setPrompts(m_prompts.get());
    // Created after the manager, so it catches every snapshotsAdded the manager emits; argument 0
    // is a list of the paths written.
    m_added = std::make_unique<QSignalSpy>(m_manager.get(), &SnapshotManager::snapshotsAdded);
    // The clipboard is shared across tests; clearing it lets copy checks see only this test's
    // picture.
    QGuiApplication::clipboard()->clear();
}

void TestSnapshotManager::cleanup()
{
    // The manager goes first, before the spy watching it and before the prompts and bus ends it
    // refers to.
    m_manager.reset();
    m_added.reset();
    // Tests install the handler on a UrlRecorder that lives only inside the test function;
    // unsetting it keeps later tests from calling into a dead object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestSnapshotManager::snapshot(SnapshotManager::SingleSnapshotMode mode)
{
    // false leaves flashing to the EnableFlash setting, which init turns off.
    m_manager->takeSingleSnapshot(mode, false);
    // QTRY_VERIFY spins the event loop, which lets the deferred reply and the write happen, and it
    // fails after its default time-out.
    QTRY_VERIFY(!m_manager->isActive());
}

void TestSnapshotManager::fileNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("alwaysStamp");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    // The time that fileNames passes, in yyyyMMdd_hhmmss form.
    const QString stamp = QStringLiteral("20240305_141502");
    QTest::newRow("stamp alone") << "" << "jpg" << true << QStringList() << stamp + ".jpg";
    QTest::newRow("forbidden characters replaced")
        << "Lesson 3: A/B" << "jpg" << true << QStringList() << "Lesson 3_ A_B_" + stamp + ".jpg";
    QTest::newRow("only forbidden characters") << "??" << "jpg" << true << QStringList() << "___" + stamp + ".jpg";
    QTest::newRow("all nine and control characters")
        << "\\/:*?\"<>|\t\n\x7f" << "png" << true << QStringList() << QString(13, QLatin1Char('_')) + stamp + ".png";
    QTest::newRow("climbing out stays inside") << "../up" << "jpg" << true << QStringList() << ".._up_" + stamp + ".jpg";
    QTest::newRow("only dots counts as empty") << ".." << "jpg" << true << QStringList() << stamp + ".jpg";
    QTest::newRow("only blanks and dots counts as empty") << " . " << "jpg" << true << QStringList() << stamp + ".jpg";
    QTest::newRow("collisions counted")
        << "" << "jpg" << true << QStringList{stamp + ".jpg", stamp + "_1.jpg"} << stamp + "_2.jpg";
    // With an empty suffix the name has no extension, so the folder p_<stamp> takes it and the
    // count goes to _1.
    QTest::newRow("a folder of that name counts") << "p" << "" << true << QStringList{"p_" + stamp + "/"} << "p_" + stamp + "_1";
    QTest::newRow("empty suffix, no extension") << "" << "" << true << QStringList() << stamp;
    QTest::newRow("suffix with its dot") << "" << ".pdf" << true << QStringList() << stamp + ".pdf";
    QTest::newRow("prefix alone first") << "board" << "jpg" << false << QStringList() << "board.jpg";
    QTest::newRow("prefix alone taken") << "board" << "jpg" << false << QStringList{"board.jpg"} << "board_" + stamp + ".jpg";
    QTest::newRow("prefix alone cleaned") << "a/b" << "jpg" << false << QStringList() << "a_b.jpg";
    // Any entry counts, even one no open() could follow: "name@" a link to nowhere, "name|" a FIFO.
    QTest::newRow("a link to nowhere counts")
        << "" << "jpg" << true << QStringList{stamp + ".jpg@", stamp + "_1.jpg@"} << stamp + "_2.jpg";
    QTest::newRow("prefix alone a link to nowhere") << "board" << "jpg" << false << QStringList{"board.jpg@"}
                                                    << "board_" + stamp + ".jpg";
    QTest::newRow("a FIFO counts") << "" << "pdf" << true << QStringList{stamp + ".pdf|"} << stamp + "_1.pdf";
}

void TestSnapshotManager::fileNames()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(bool, alwaysStamp);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    // A folder that does not exist yet. It is made here only when a row needs entries in it;
    // otherwise generateFileName has to make it.
    const QDir folder(m_dir->filePath(QStringLiteral("not/yet/there")));
    if (!existing.isEmpty())
        QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (const QString& name : existing) {
        // The last character is a type marker, which chopped(1) drops: / means a folder, @ a link,
        // | a FIFO. Plain names have no marker, and the file branch uses the full name.
        const QByteArray entry = QFile::encodeName(folder.filePath(name.chopped(1)));
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(folder.mkpath(name));
        } else if (name.endsWith(QLatin1Char('@'))) {
            // The link points at a file that is never created, so following it would find nothing.
            QCOMPARE(::symlink(QFile::encodeName(folder.filePath(QStringLiteral("missing"))).constData(), entry.constData()), 0);
        } else if (name.endsWith(QLatin1Char('|'))) {
            QCOMPARE(::mkfifo(entry.constData(), 0600), 0);
        } else {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 15, 2));
    const QString name = SnapshotManager::generateFileName(folder, prefix, suffix, alwaysStamp, time);
    QCOMPARE(name, folder.absoluteFilePath(expected));
    QVERIFY(folder.exists());
}

// isFreeNameBeside(name, takenPath) accepts two forms. The first is the taken name's base and
// suffix after cleaning, joined by _ and a stamp with an optional _N counter. The second is the
// cleaned name alone, when it differs from the taken name. The base is split at the last dot, so
// ".Lesson.a.pdf" has the base ".Lesson.a". The dot in "b.rd" is matched literally, not as any
// character.
void TestSnapshotManager::freeNamesBesideAreKnownAgain_data()
{
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("beside");

    const QString stamp = QStringLiteral("20240305_141502");
    QTest::newRow("stamped") << "board.jpg" << "board_" + stamp + ".jpg" << true;
    QTest::newRow("stamped and counted") << "board.jpg" << "board_" + stamp + "_12.jpg" << true;
    QTest::newRow("hidden, two dots") << ".Lesson.a.pdf" << ".Lesson.a_" + stamp + "_1.pdf" << true;
    QTest::newRow("cleaned as the name was made") << "Lesson: 3.pdf" << "Lesson_ 3_" + stamp + ".pdf" << true;
    QTest::newRow("cleaned, no stamp") << "Lesson: 3.pdf" << "Lesson_ 3.pdf" << true;
    QTest::newRow("no suffix") << "notes" << "notes_" + stamp << true;
    QTest::newRow("the taken name itself") << "board.jpg" << "board.jpg" << false;
    QTest::newRow("another base name") << "board.jpg" << "boards_" + stamp + ".jpg" << false;
    QTest::newRow("another suffix") << "board.jpg" << "board_" + stamp + ".png" << false;
    QTest::newRow("a digit short") << "board.jpg" << "board_2024030_141502.jpg" << false;
    QTest::newRow("no counter after its underscore") << "board.jpg" << "board_" + stamp + "_.jpg" << false;
    QTest::newRow("a pattern character in the name") << "b.rd.jpg" << "bard_" + stamp + ".jpg" << false;
}

// What freeNameBeside gives is recognised as such, and nothing else is.
void TestSnapshotManager::freeNamesBesideAreKnownAgain()
{
    QFETCH(QString, taken);
    QFETCH(QString, name);
    QFETCH(bool, beside);
    const QString path = m_dir->filePath(taken);
    // The row's own answer is checked before the taken file exists.
    QCOMPARE(SnapshotManager::isFreeNameBeside(name, path), beside);

    // Once the taken path is a real file, freeNameBeside must pick another name, and
    // isFreeNameBeside must recognise that name.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString given = SnapshotManager::freeNameBeside(path);
    QVERIFY(given != path);
    QVERIFY2(SnapshotManager::isFreeNameBeside(QFileInfo(given).fileName(), path), qPrintable(given));
}

// Quality ids map to JPEG qualities: high 95, medium 80, low 60. Format ids match
// case-insensitively, as "image/Png" shows, and an unregistered format falls back to JPEG. A
// jpegQuality of 0 skips the quality check.
void TestSnapshotManager::savedFileFollowsStoredFormat_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<QString>("qualityId");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("readerFormat");
    QTest::addColumn<QString>("namePattern");
    QTest::addColumn<int>("jpegQuality");  // 0: not a JPEG

    // The second snapshot may fall into the same second.
    const QString stamp = QStringLiteral("\\d{8}_\\d{6}(_1)?");
    QTest::newRow("jpeg high") << "image/jpeg" << "high" << "" << QByteArray("jpeg") << "^" + stamp + "\\.jpg$" << 95;
    QTest::newRow("jpeg low") << "image/jpeg" << "low" << "" << QByteArray("jpeg") << "^" + stamp + "\\.jpg$" << 60;
    QTest::newRow("png with prefix") << "image/Png" << "high" << "Lesson: 3" << QByteArray("png")
                                     << "^Lesson_ 3_" + stamp + "\\.png$" << 0;
    QTest::newRow("unregistered format falls back to jpeg")
        << "image/gif" << "medium" << "" << QByteArray("jpeg") << "^" + stamp + "\\.jpg$" << 80;
}

void TestSnapshotManager::savedFileFollowsStoredFormat()
{
    QFETCH(QString, formatId);
    QFETCH(QString, qualityId);
    QFETCH(QString, prefix);
    QFETCH(QByteArray, readerFormat);
    QFETCH(QString, namePattern);
    QFETCH(int, jpegQuality);

    setSnapshotSetting(SKey::ImageFormat, formatId);
    setSnapshotSetting(SKey::ImageQuality, qualityId);
    setSnapshotSetting(SKey::FileNamePrefix, prefix);
    // Two saves in a row, each waiting until the manager is idle.
    snapshot(SnapshotManager::Save);
    snapshot(SnapshotManager::Save);

    const QStringList files = savedFiles();
    QCOMPARE(files.size(), 2);
    QCOMPARE(m_added->count(), 2);
    for (int i = 0; i < 2; ++i) {
        // The first path from each snapshotsAdded, in the order written.
        const QString path = m_added->at(i).at(0).toStringList().value(0);
        QVERIFY2(files.contains(QFileInfo(path).fileName()), qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_out).absolutePath());
        QVERIFY2(QRegularExpression(namePattern).match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        QImageReader reader(path);
        QCOMPARE(reader.format(), readerFormat);
        QCOMPARE(reader.size(), m_picture.size());
        // ImageMagick's identify prints, for %Q, the quality the JPEG was written with.
        if (jpegQuality)
            QCOMPARE(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), path}).toInt(),
                jpegQuality);
    }
    // Both taken within a second or two: the second one never replaces the first.
    QVERIFY(m_added->at(0).at(0) != m_added->at(1).at(0));
    QVERIFY(m_prompts->warnings.isEmpty());
}

void TestSnapshotManager::typedSuffixDecidesFormat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");  // empty: nothing
    QTest::addColumn<QByteArray>("readerFormat");
    QTest::addColumn<bool>("refused");  // a warning says the file could not be saved

    QTest::newRow("no suffix gets jpg") << "board" << "board.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("png typed over stored pdf") << "board.png" << "board.png" << QByteArray("png") << false;
    QTest::newRow("bmp typed") << "board.bmp" << "board.bmp" << QByteArray("bmp") << false;
    QTest::newRow("jpeg, another jpeg suffix") << "board.jpeg" << "board.jpeg" << QByteArray("jpeg") << false;
    QTest::newRow("JPEG in capitals") << "board.JPEG" << "board.JPEG" << QByteArray("jpeg") << false;
    QTest::newRow("tif") << "board.tif" << "board.tif" << QByteArray("tiff") << false;
    QTest::newRow("tiff, another tiff suffix") << "board.tiff" << "board.tiff" << QByteArray("tiff") << false;
    QTest::newRow("png in capitals") << "board.PNG" << "board.PNG" << QByteArray("png") << false;
    // A suffix the program does not save pictures under is part of the name.
    QTest::newRow("a suffix no writer knows") << "board.xyz" << "board.xyz.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("ppm, which Qt could write") << "board.ppm" << "board.ppm.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("xpm, which Qt could write") << "board.xpm" << "board.xpm.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("a dot in the name") << "Lesson 3.1" << "Lesson 3.1.jpg" << QByteArray("jpeg") << false;
    QTest::newRow("cancelled") << "" << "" << QByteArray() << false;
}

void TestSnapshotManager::typedSuffixDecidesFormat()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, readerFormat);
    QFETCH(bool, refused);

    // The stored prefix is set only to show that a typed name overrides it.
    setSnapshotSetting(SKey::PromptName, true);
    setSnapshotSetting(SKey::ImageFormat, QStringLiteral("text/pdf"));
    setSnapshotSetting(SKey::FileNamePrefix, QStringLiteral("ignored"));
    QVERIFY(QDir().mkpath(m_out));
    // An empty typed value leaves saveName null, which the cancelled row relies on; otherwise the
    // typed name is placed inside the save folder.
    m_prompts->saveName = typed.isEmpty() ? QString() : QDir(m_out).filePath(typed);
    snapshot(SnapshotManager::Save);

    // The dialog opens in the save folder, with the stored format's filter preselected and JPEG
    // among the offered filters.
    QCOMPARE(m_prompts->saveFolder, QDir(m_out).absolutePath());
    QCOMPARE(m_prompts->preselectedFilter, QStringLiteral("Pdf (*.pdf)"));
    QVERIFY(m_prompts->saveFilters.contains(QStringLiteral("Jpeg (*.jpg)")));
    if (refused) {
        QCOMPARE(m_prompts->warnings.size(), 1);
        QVERIFY2(m_prompts->warnings.at(0).startsWith(QStringLiteral("Error: Could not save")),
            qPrintable(m_prompts->warnings.at(0)));
    } else {
        QVERIFY2(m_prompts->warnings.isEmpty(), qPrintable(m_prompts->warnings.join('\n')));
    }
    // Cancelled: no file and no snapshotsAdded.
    if (written.isEmpty()) {
        QVERIFY(savedFiles().isEmpty());
        QCOMPARE(m_added->count(), 0);
        return;
    }
    QCOMPARE(savedFiles(), QStringList{written});
    QCOMPARE(m_added->count(), 1);
    QCOMPARE(m_added->at(0).at(0).toStringList(), QStringList{QDir(m_out).filePath(written)});
    QImageReader reader(QDir(m_out).filePath(written));
    QCOMPARE(reader.format(), readerFormat);
    QCOMPARE(reader.size(), m_picture.size());
    // The media browser lists what was saved.
    MediaLibrary library(nullptr);
    library.setDirectories({m_out});
    library.refreshNow();
    QCOMPARE(library.medias().size(), 1);
    QCOMPARE(library.medias().first()->fileName(), written);
}

void TestSnapshotManager::saveDialogOpensInAnExistingFolder()
{
    // Asked in a folder that is not there, the dialog offers the folder's name as the file name.
    struct FolderCheckingPrompts : ScriptedPrompts {
        // Records whether the start folder existed at the moment the dialog was asked.
        bool folderExisted = false;
        QString askSaveFileName(QWidget* parent, const QString& startFolder, const QString& filters,
            QString* selectedFilter, bool* unanswered) override
        {
            folderExisted = QFileInfo(startFolder).isDir();
            return ScriptedPrompts::askSaveFileName(parent, startFolder, filters, selectedFilter, unanswered);
        }
    } prompts;
    m_manager->setPrompts(&prompts);
    // prompts is a local object. The guard is made after it and so destroyed before it, which
    // hands the manager back m_prompts before the local object goes away.
    const auto restore = qScopeGuard([this] { m_manager->setPrompts(m_prompts.get()); });
    setSnapshotSetting(SKey::PromptName, true);
    const QString missing = QDir(m_out).filePath(QStringLiteral("Pictures"));
    setSnapshotSetting(SKey::SaveToDir, missing);
    prompts.saveName = QDir(missing).filePath(QStringLiteral("board.png"));
    snapshot(SnapshotManager::Save);

    // The dialog is offered the missing folder itself, which the manager has created before
    // asking, and the file lands in it.
    QCOMPARE(prompts.saveFolder, missing);
    QVERIFY(prompts.folderExisted);
    QVERIFY(prompts.warnings.isEmpty());
    QCOMPARE(QDir(missing).entryList(QDir::Files), QStringList{QStringLiteral("board.png")});
    QCOMPARE(m_added->count(), 1);
}

void TestSnapshotManager::completedNameNeverReplacesAFile()
{
    // The dialog confirmed "board", not the "board.jpg" made of it.
    setSnapshotSetting(SKey::PromptName, true);
    QVERIFY(QDir().mkpath(m_out));
    // An earlier 7-byte board.jpg whose content must survive.
    const QString existing = QDir(m_out).filePath(QStringLiteral("board.jpg"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("earlier") == 7);
    file.close();
    // The typed name has no suffix, so the manager completes it to board.jpg, which is already
    // taken.
    m_prompts->saveName = QDir(m_out).filePath(QStringLiteral("board"));
    snapshot(SnapshotManager::Save);

    // The picture is kept, under a free name beside the file.
    QVERIFY2(m_prompts->warnings.isEmpty(), qPrintable(m_prompts->warnings.join('\n')));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier"));
    QCOMPARE(m_added->count(), 1);
    const QString saved = m_added->at(0).at(0).toStringList().value(0);
    // Same folder, and a name of the freeNameBeside form: board_, a stamp, an optional counter,
    // then .jpg.
    QCOMPARE(QFileInfo(saved).absolutePath(), QDir(m_out).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^board_\\d{8}_\\d{6}(_\\d+)?\\.jpg$")).match(QFileInfo(saved).fileName()).hasMatch(),
        qPrintable(saved));
    // Exactly the earlier file and the new one; no leftovers, hidden ones included.
    QCOMPARE(savedFiles(), (QStringList{QStringLiteral("board.jpg"), QFileInfo(saved).fileName()}));
    QImageReader reader(saved);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), m_picture.size());
}

void TestSnapshotManager::stampedNameTakenByALinkToNowhere()
{
    // Links whose targets are missing under the stamps of the seconds around the snapshot.
    QVERIFY(QDir().mkpath(m_out));
    // Every link points at the same missing file.
    const QString target = QDir(m_out).filePath(QStringLiteral("missing"));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList links;
    // Covers thirteen seconds, from 2 before now to 10 after. The plain stamp of a snapshot taken
    // within that window is therefore a dangling link, and the manager must count up to _1.
    for (int second = -2; second <= 10; ++second) {
        links << now.addSecs(second).toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".jpg");
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(QDir(m_out).filePath(links.last())).constData()), 0);
    }
    snapshot(SnapshotManager::Save);

    QVERIFY2(m_prompts->warnings.isEmpty(), qPrintable(m_prompts->warnings.join('\n')));
    QCOMPARE(m_added->count(), 1);
    const QString saved = m_added->at(0).at(0).toStringList().value(0);
    // Exactly _1, since the links occupy only the plain stamps.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_1\\.jpg$")).match(QFileInfo(saved).fileName()).hasMatch(),
        qPrintable(saved));
    QCOMPARE(QImageReader(saved).size(), m_picture.size());
    // The links are still links and their target was never created, so the write did not go
    // through a link.
    for (const QString& link : links)
        QVERIFY2(QFileInfo(QDir(m_out).filePath(link)).isSymLink(), qPrintable(link));
    QVERIFY(!QFileInfo::exists(target));
}

void TestSnapshotManager::replacingAFileKeepsItUntilTheNewOneIsComplete()
{
    setSnapshotSetting(SKey::PromptName, true);
    QVERIFY(QDir().mkpath(m_out));
    const QString existing = QDir(m_out).filePath(QStringLiteral("board.jpg"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("earlier") == 7);
    file.close();
    // The dialog returns the existing board.jpg itself, as a confirmed replace would.
    m_prompts->saveName = existing;

    // A picture the writer refuses: the earlier file must survive untouched.
    m_picture = QImage();
    snapshot(SnapshotManager::Save);
    QCOMPARE(m_added->count(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier"));
    file.close();

    // With a valid picture the replace goes through: one snapshot is added, board.jpg now holds
    // the picture, and nothing else is left in the folder.
    m_picture = viewPicture();
    snapshot(SnapshotManager::Save);
    QCOMPARE(m_added->count(), 1);
    QCOMPARE(QImageReader(existing).size(), m_picture.size());
    QCOMPARE(savedFiles(), QStringList{QStringLiteral("board.jpg")});
}

// OpenAsPdf ignores both the prefix and the image format, so the name is a bare stamp with .pdf.
// The file URL goes through QDesktopServices, which calls the recorder's open slot instead of a
// desktop program.
void TestSnapshotManager::pdfIsStampedAndOpened()
{
    UrlRecorder urls;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    setSnapshotSetting(SKey::FileNamePrefix, QStringLiteral("ignored"));
    setSnapshotSetting(SKey::ImageFormat, QStringLiteral("image/Png"));
    snapshot(SnapshotManager::OpenAsPdf);

    QCOMPARE(m_added->count(), 1);
    const QString path = m_added->at(0).at(0).toStringList().value(0);
    QVERIFY2(StampOnly.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
    QVERIFY(path.endsWith(QLatin1String(".pdf")));
    QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    // pdfinfo must report one page of letter size.
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
    // The manager keeps the mode it last ran in.
    QCOMPARE(m_manager->mode(), SnapshotManager::OpenAsPdf);
}

void TestSnapshotManager::pdfWithoutAnOpenerSaysSo()
{
    // No handler for files: the offscreen platform opens nothing, like a desktop without a
    // program for PDFs.
    snapshot(SnapshotManager::OpenAsPdf);
    QCOMPARE(m_added->count(), 1);
    QCOMPARE(testsupport::pdfPageCount(m_added->at(0).at(0).toStringList().value(0)), 1);
    // The exact warning text is compared, leading colon included.
    QCOMPARE(m_prompts->warnings, QStringList{": No application is associated with this type of media."});
}

void TestSnapshotManager::printGoesToThePrinter()
{
    const QString printed = m_dir->filePath(QStringLiteral("printed.pdf"));
    // Called with the manager's printer. Pointing the printer at a PDF file makes the printed page
    // available for inspection.
    m_prompts->print = [printed](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
    };
    snapshot(SnapshotManager::Print);

    const QString info = runTool(QStringLiteral("pdfinfo"), {printed});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // The picture itself is on the page, at its own size in pixels.
    const QString images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), printed});
    // In pdfimages -list the columns are page, image number, type, width and height: page 1, image
    // 0, 320 x 240, which is the picture's own size.
    QVERIFY2(images.contains(QRegularExpression(QStringLiteral("\\n\\s*1\\s+0\\s+image\\s+320\\s+240\\s"))), qPrintable(images));
    // Printing writes no snapshot file and announces none.
    QCOMPARE(m_added->count(), 0);
    QVERIFY(!QDir(m_out).exists() || savedFiles().isEmpty());
}

void TestSnapshotManager::printCancelledPrintsNothing()
{
    // print is left unset here, and the test expects a cancelled print: nothing saved and no
    // warning.
    snapshot(SnapshotManager::Print);
    QCOMPARE(m_added->count(), 0);
    QVERIFY(m_prompts->warnings.isEmpty());
}

// answer is the menu choice as a SingleSnapshotMode number, since it is compared with int(mode()):
// 0 dismissed, 1 save, 4 copy.
void TestSnapshotManager::menuAnswerDecides_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("onClipboard");

    QTest::newRow("dismissed") << 0 << 0 << false;
    QTest::newRow("save") << 1 << 1 << false;
    QTest::newRow("copy") << 4 << 0 << true;
}

void TestSnapshotManager::menuAnswerDecides()
{
    QFETCH(int, answer);
    QFETCH(int, files);
    QFETCH(bool, onClipboard);

    m_prompts->action = answer;
    snapshot(SnapshotManager::Ask);

    QCOMPARE(m_prompts->actionsAsked, 1);
    QCOMPARE(m_added->count(), files);
    // The out folder exists only if something was saved.
    QCOMPARE(QDir(m_out).exists() ? savedFiles().size() : 0, files);
    const QImage clipboard = QGuiApplication::clipboard()->image();
    QCOMPARE(!clipboard.isNull(), onClipboard);
    if (onClipboard)
        QCOMPARE(clipboard.convertToFormat(QImage::Format_RGB32), m_picture.convertToFormat(QImage::Format_RGB32));
    // Even a dismissed menu leaves mode() at the answer, 0.
    QCOMPARE(int(m_manager->mode()), answer);
}

void TestSnapshotManager::menuWaitsForTheFlash()
{
    QWidget flash;
    // Any widget will do, since the test only watches its visibility.
    m_manager->setFlash(&flash);
    setSnapshotSetting(SKey::EnableFlash, true);
    bool flashShownWhenAsked = true;
    // Runs when the menu is asked and records whether the flash was still showing at that moment.
    m_prompts->onAsk = [&] { flashShownWhenAsked = flash.isVisible(); };
    m_prompts->action = 0;
    // With EnableFlash on and false passed, the flash shows at once, and the menu waits until it
    // is hidden; hiding it after 100 ms lets the snapshot finish.
    m_manager->takeSingleSnapshot(SnapshotManager::Ask, false);
    QVERIFY(flash.isVisible());
    QTimer::singleShot(100, &flash, &QWidget::hide);
    QTRY_VERIFY(!m_manager->isActive());
    QCOMPARE(m_prompts->actionsAsked, 1);
    QVERIFY(!flashShownWhenAsked);

    // Without flashing, and with the flash switched off, it stays hidden.
    m_manager->takeSingleSnapshot(SnapshotManager::Copy, true);
    QVERIFY(!flash.isVisible());
    QTRY_VERIFY(!m_manager->isActive());
    setSnapshotSetting(SKey::EnableFlash, false);
    m_manager->takeSingleSnapshot(SnapshotManager::Copy, false);
    QVERIFY(!flash.isVisible());
    QTRY_VERIFY(!m_manager->isActive());
}

// Save and OpenAsPdf both need the save folder to exist.
void TestSnapshotManager::unwritableFolderWarns_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("save") << int(SnapshotManager::Save);
    QTest::newRow("open as pdf") << int(SnapshotManager::OpenAsPdf);
}

void TestSnapshotManager::unwritableFolderWarns()
{
    QFETCH(int, mode);

    // A folder under a regular file cannot be made, not even by root.
    const QString blocker = m_dir->filePath(QStringLiteral("plain"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    setSnapshotSetting(SKey::SaveToDir, blocker + QStringLiteral("/snapshots"));
    UrlRecorder urls;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    snapshot(SnapshotManager::SingleSnapshotMode(mode));

    // One warning with exactly this text, nothing saved and nothing opened.
    QCOMPARE(m_prompts->warnings, QStringList{"Error: You must have write permission to the output directory."});
    QCOMPARE(m_added->count(), 0);
    QVERIFY(urls.opened.isEmpty());
}

void TestSnapshotManager::failedWriteIsRemovedAndReported()
{
    m_picture = QImage();  // the writer cannot encode an empty picture
    snapshot(SnapshotManager::Save);

    QCOMPARE(m_added->count(), 0);
    // One warning naming the save folder in native separators, and no partial file left behind.
    QCOMPARE(m_prompts->warnings.size(), 1);
    QVERIFY2(m_prompts->warnings.at(0).startsWith(QStringLiteral("Error: Could not save ") + QDir::toNativeSeparators(m_out)),
        qPrintable(m_prompts->warnings.at(0)));
    QCOMPARE(savedFiles(), QStringList());
}

void TestSnapshotManager::saveFolderMustBeAbsolute_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("used");

    // "%1" stands for the function's own temporary folder, made by init() after this table.
    QTest::newRow("absolute") << "%1" << true;
    QTest::newRow("relative") << "Pictures/class" << false;
    QTest::newRow("climbing") << "../../tmp" << false;
    QTest::newRow("empty") << "" << false;
}

// snapshotsDir uses the stored folder, cleaned, only when it is absolute. Relative, climbing and
// empty values fall back to the user's Pictures location.
void TestSnapshotManager::saveFolderMustBeAbsolute()
{
    QFETCH(QString, stored);
    QFETCH(bool, used);
    if (stored == "%1")
        stored = m_dir->path();

    setSnapshotSetting(SKey::SaveToDir, stored);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QCOMPARE(m_manager->snapshotsDir(), used ? QDir::cleanPath(stored) : pictures);
}

// isActive turns true when the snapshot is requested and false only after the file is written.
// That makes two change signals in all, and snapshotsAdded arrives while the manager is still
// active.
void TestSnapshotManager::activityLastsUntilTheFileIsWritten()
{
    QSignalSpy changes(m_manager.get(), &SnapshotManager::isActiveChanged);
    bool activeWhenAnnounced = false;
    connect(m_manager.get(), &SnapshotManager::snapshotsAdded, this,
        [&] { activeWhenAnnounced = m_manager->isActive(); });
    m_manager->takeSingleSnapshot(SnapshotManager::Save, false);
    QVERIFY(m_manager->isActive());
    QCOMPARE(changes.count(), 1);
    QTRY_VERIFY(!m_manager->isActive());
    QCOMPARE(changes.count(), 2);
    QCOMPARE(m_added->count(), 1);
    QVERIFY(activeWhenAnnounced);
}

void TestSnapshotManager::foreignReplyLeavesRequestPending()
{
    // The engine lambda from init stays silent; this connection only records the tag the manager
    // sent.
    m_engineAnswers = false;
    QUuid tag;
    connect(m_engine.get(), &EngineInterface::getSnapshot, this, [&](const QUuid& sent) { tag = sent; });
    m_manager->takeSingleSnapshot(SnapshotManager::Copy, false);
    // A reply for an unknown tag is ignored: the manager stays active and nothing reaches the
    // clipboard.
    emit m_gui->takeSnapshot({QUuid::createUuid()}, m_picture);
    QVERIFY(m_manager->isActive());
    QVERIFY(QGuiApplication::clipboard()->image().isNull());

    // One reply may answer several requests at once.
    emit m_gui->takeSnapshot({QUuid::createUuid(), tag}, m_picture);
    // Emitted directly, the reply is handled before emit returns, so these checks need no event
    // loop.
    QVERIFY(!m_manager->isActive());
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());
}

void TestSnapshotManager::unansweredRequestTimesOut()
{
    // The default wait for a picture is 5000 ms; this test shortens it to 50.
    QCOMPARE(SnapshotManager::DefaultReplyTimeoutMs, 5000);
    m_engineAnswers = false;
    QUuid tag;
    connect(m_engine.get(), &EngineInterface::getSnapshot, this, [&](const QUuid& sent) { tag = sent; });
    m_manager->setReplyTimeout(50);
    // The warning must appear with exactly this text; QTest fails the test if an expected message
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, "No picture came from the engine within 50 ms; the snapshot is dropped");
    m_manager->takeSingleSnapshot(SnapshotManager::Copy, false);
    QVERIFY(m_manager->isActive());
    QTRY_VERIFY(!m_manager->isActive());

    // A reply after the time-out is not handled any more.
    emit m_gui->takeSnapshot({tag}, m_picture);
    // The late picture is dropped: no clipboard image and no new activity.
    QVERIFY(QGuiApplication::clipboard()->image().isNull());
    QVERIFY(!m_manager->isActive());
}

void TestSnapshotManager::quitWaitsForFilesBeingWritten()
{
    // A 1920 x 1080 picture is handed straight to the manager, with no engine request. quit must
    // block until the file is written, since no event loop runs before the checks.
    m_manager->saveSingleSnapshot(viewPicture(QSize(1920, 1080)));
    m_manager->quit();
    QCOMPARE(m_added->count(), 1);
    QVERIFY(!m_manager->isActive());
    QCOMPARE(QImageReader(m_added->at(0).at(0).toStringList().value(0)).size(), QSize(1920, 1080));
}

LUMORA_TEST_MAIN(TestSnapshotManager)
#include "tst_snapshotmanager.moc"
