/*
 * Tests, with Qt Test, the writers of snap sets and the recovery of interrupted ones. A folder set
 * writes one image file per page into a stamped subfolder. A single-file set grows a PDF or a
 * multi-page TIFF under a hidden partial name, records that name in the settings and, at its end,
 * moves the file into place, after asking for a name where the settings say so. SnapSetRecovery
 * later cuts back and places the recorded partial files that a crash left behind. init gives every
 * test row a fresh temporary folder, INI settings, scripted save prompts and snapshot manager;
 * races and refusals of the file system are staged through injected FileCalls hooks, while steps
 * that need a process-wide size limit, a SIGKILL, two writers of one settings file or a bounded
 * wait run this same executable as a child, chosen by the flags main checks first.
 */
#include "snapshots/foldersnapsetwriter.h"
#include "snapshots/multitiffimageio.h"
#include "snapshots/pdfimageio.h"
#include "snapshots/singlefilesnapsetwriter.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/snapsetrecovery.h"
#include "snapshots/tiffpagewriter.h"

#include "core/filemoves.h"
#include "core/settingskeys.h"

#include "support/filecontents.h"
#include "support/commandlinetool.h"
#include "support/filesizelimit.h"
#include "support/generatedframes.h"
#include "support/processio.h"
#include "support/lockstepchildren.h"
#include "support/messagerecorder.h"
#include "support/pdfpages.h"
#include "support/scriptedprompts.h"
#include "support/tiffpages.h"
#include "support/qtwarningcheck.h"
#include "support/testmain.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTextStream>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using testsupport::FileSizeLimit;
using testsupport::ScriptedPrompts;
using testsupport::readTiffPages;

namespace {

// Draws a test page whose fill colour depends on its number, so pages can be told apart after a
// round trip: the red channel is 30 * number % 255, e.g. 30 for page 1, 60 for page 2 and 15 for
// page 9. At the default size only the top-left 80 x 60 quarter is yellow, so pixel (100, 100),
// which the tests read back, shows the numbered fill.
QImage page(int number, const QSize& size = QSize(160, 120))
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(30 * number % 255, 90, 160));
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    return picture;
}

// 42 for classic TIFF, 43 for BigTIFF (little-endian header), 0 when unreadable.
int tiffVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(4);
    // Only a little-endian header is recognised: "II", then the version's low byte at offset 2,
    // which is 42 or 43 since the high byte is zero. A big-endian "MM" file, a file shorter than
    // four bytes or one that cannot be opened gives 0, which matches neither expected version.
    return header.size() == 4 && header.startsWith("II") ? uchar(header[2]) : 0;
}

// Makes the executable a child that writes a snap set into the settings' folder, says "Pages: n"
// after each page and waits to be killed.
const char WriteSetUntilKilledArgument[] = "--write-snap-set-until-killed";

// The parent passes its own settings file, so the partial file this writer records lands in the
// list the parent reads. The writer has no snapshot manager. Each count is flushed with Qt::endl,
// so the parent sees it as soon as takeSnapshot has returned; the endless pause then keeps the set
// open until SIGKILL arrives, leaving the file exactly as a crash would.
int writeSetUntilKilled(const QString& settingsPath, int pages)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    SingleFileSnapSetWriter writer(nullptr, &settings);
    if (writer.hasFailed())
        return 1;
    QTextStream out(stdout);
    for (int n = 1; n <= pages; ++n) {
        // A refused page ends the child with 1; the parent's read loop then runs out of output
        // before it sees the last count and fails.
        if (!writer.takeSnapshot(testsupport::noisyPicture(60, 40, quint32(n))))
            return 1;
        out << "Pages: " << n << Qt::endl;
    }
    // pause only returns after a handled signal, so the loop keeps the process waiting; SIGKILL
    // ends it without any cleanup of the writer.
    for (;;)
        ::pause();
}

// Makes the executable a child that writes a snap set of `pages` pages into the settings' folder,
// lets its file grow no further than a few bytes, adds one more page and ends the set. It says
// "Saved: <path>" for each file the set keeps and "Error: <text>".
const char WriteSetUntilFullArgument[] = "--write-snap-set-until-full";

// Every step that does not go as planned ends the child with 1, and the parent shows the exit code
// together with what the child said.
int writeSetUntilFull(const QString& settingsPath, int pages)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    SingleFileSnapSetWriter writer(nullptr, &settings);
    if (writer.hasFailed())
        return 1;
    for (int n = 1; n <= pages; ++n) {
        if (!writer.takeSnapshot(testsupport::noisyPicture(60, 40, quint32(n))))
            return 1;
    }
    // The set's folder comes from the same settings the writer read, so this is where its partial
    // file grows.
    const QDir folder(SnapSetWriter::targetDir(&settings, SGroup::SnapSetFile));
    // The growing file's name starts with a dot, so QDir::Hidden is needed to find it; exactly one
    // is expected, else the child gives up.
    const QStringList growing = folder.entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden);
    if (growing.size() != 1)
        return 1;
    QStringList saved;
    {
        // From here on the process may write files of at most the partial file's present size plus
        // 16 bytes, so no further page fits. The limit lasts to the end of the block, so end()
        // runs under it too: the writer must finish the file without growing it past that size.
        // Since the limit holds for the whole process, this runs in a child.
        const testsupport::FileSizeLimit limit(rlim_t(QFileInfo(folder.filePath(growing.first())).size() + 16));
        // A page that fitted into 16 bytes would mean the limit had no effect; the child reports
        // that as failure.
        if (writer.takeSnapshot(testsupport::noisyPicture(60, 40, quint32(pages + 1))))
            return 1;
        saved = writer.end();
    }
    QTextStream out(stdout);
    for (const QString& file : qAsConst(saved))
        out << "Saved: " << file << Qt::endl;
    // The error text is printed after the saved files, since the parent checks it for the failed
    // page's number, the EFBIG text and the count of pages kept.
    out << "Error: " << writer.errorString() << Qt::endl;
    return 0;
}

// Makes the executable a child that records partial files of its own in the settings' list
// and then removes them, each step as its parent says.
const char ChangePartialListArgument[] = "--change-partial-list";
// Each of the two children records this many entries, so the parent expects twice as many in the
// list.
constexpr int PartialsPerChild = 100;

// Each child is given its own name, "set0" or "set1", so its entries never clash with the other's,
// e.g. ".set1_7.pdf.Ab12Cd" followed by the partial tag in the given folder. Only entries are
// written; no such files are made. The parent paces both children, so they add at the same time
// and later remove at the same time. The exit code is 0 only when QSettings reports no error at
// the end.
int changePartialList(const QString& settingsPath, const QString& folder, const QString& name)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    QStringList partials;
    for (int n = 0; n < PartialsPerChild; ++n)
        partials << QDir(folder).filePath(QStringLiteral(".%1_%2.pdf.Ab12Cd%3").arg(name).arg(n).arg(SnapSetRecovery::PartialTag));
    // The handshake with the parent comes before any change to the list; if it fails the child
    // ends with 1 having touched nothing.
    if (!testsupport::childIsReady("ready"))
        return 1;
    for (const QString& partial : partials)
        SnapSetRecovery::addPartialFile(&settings, partial);
    if (!testsupport::childIsReady("added"))
        return 1;
    for (const QString& partial : partials)
        SnapSetRecovery::removePartialFile(&settings, partial);
    // A settings file that could not be written or read shows here as exit code 1.
    return settings.status() == QSettings::NoError ? 0 : 1;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once. The result is
// the mode a new file gets when created with 0666, e.g. 0644 under a mask of 022.
mode_t umaskMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Qt Test runs init before and cleanup after each slot and each row of a slot's _data table, so
// every row starts with an empty temporary folder, fresh settings and a fresh snapshot manager.
class TestSnapSetWriters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderSetWritesOneFilePerPage();
    void folderNames_data();
    void folderNames();
    void existingFolderGetsTheStamp();
    void folderSetWithoutPagesLeavesNothing();
    void setWithoutPagesLeavesNothing_data();
    void setWithoutPagesLeavesNothing();
    void documentWithoutPagesLeavesNoFile_data();
    void documentWithoutPagesLeavesNoFile();
    void rejectedFolderSetIsRemoved();
    void unregisteredFolderFormatFallsBackToDefault();
    void failedPageStopsTheSetAndKeepsEarlierPages();
    void folderSetKeepsWhatOthersPutUnderItsNames_data();
    void folderSetKeepsWhatOthersPutUnderItsNames();
    void endingFolderSetRemovesOnlyItsOwnPages_data();
    void endingFolderSetRemovesOnlyItsOwnPages();
    void folderSetTakesTheNextFreeNames_data();
    void folderSetTakesTheNextFreeNames();

    void singleFileHoldsEveryPage_data();
    void singleFileHoldsEveryPage();
    void rejectedSingleFileIsRemoved();
    void singlePageFormatFallsBackToPdf();
    void promptedFileMovesToChosenName_data();
    void promptedFileMovesToChosenName();
    void cancelledPromptLeavesNoFile();
    void failedMoveKeepsPagesInTemporaryFile();
    void moveAcrossFileSystems();
    void setKeepsAFileThatTookItsName_data();
    void setKeepsAFileThatTookItsName();
    void moveIntoPlaceReplacesOnlyAConfirmedName_data();
    void moveIntoPlaceReplacesOnlyAConfirmedName();
    void setEndsBesideLinksToNowhere_data();
    void setEndsBesideLinksToNowhere();
    void failedLastMoveKeepsThePages_data();
    void failedLastMoveKeepsThePages();
    void setAlreadyInPlaceIsOnlyUnlinkedFromItsPartialName_data();
    void setAlreadyInPlaceIsOnlyUnlinkedFromItsPartialName();

    void largeTiffSetUsesBigTiff_data();
    void largeTiffSetUsesBigTiff();
    void growingTiffChangesToBigTiffBeforeTheLimit();
    void failedPageKeepsEarlierPagesInTheFile_data();
    void failedPageKeepsEarlierPagesInTheFile();
    void setToBeNamedEndedUnaskedAfterAFailedPageSaysWhereItsPagesWait_data();
    void setToBeNamedEndedUnaskedAfterAFailedPageSaysWhereItsPagesWait();
    void fileAtItsSizeLimitKeepsEveryPageBefore_data();
    void fileAtItsSizeLimitKeepsEveryPageBefore();
    void interruptedFileIsCutBackToItsCompletePages_data();
    void interruptedFileIsCutBackToItsCompletePages();
    void killedSetKeepsEveryPageItCounted_data();
    void killedSetKeepsEveryPageItCounted();
    void recoveryLeavesOtherFilesAlone();
    void programsChangingThePartialListAtOnceKeepEveryEntry();
    void recoveryWithoutHardLinks_data();
    void recoveryWithoutHardLinks();
    void pdfPastTwoGigabytesIsCutAfterItsLastPage();
    void partialNameOfSomethingElseIsForgottenUntouched_data();
    void partialNameOfSomethingElseIsForgottenUntouched();
    void partialNameTakenDuringTheRecoveryIsForgotten_data();
    void partialNameTakenDuringTheRecoveryIsForgotten();
    void stopRequestEndsTheRecoveryAfterTheSetAtHand_data();
    void stopRequestEndsTheRecoveryAfterTheSetAtHand();

private:
    // Writes one setting under "group/key" in the test's INI file, which the writers and the
    // manager read.
    void set(const QString& group, const QString& key, const QVariant& value)
    {
        m_settings->setValue(group + QLatin1Char('/') + key, value);
    }
    QStringList partialFiles() const
    {
        // sync writes pending changes and rereads the INI file, so entries changed by
        // SnapSetRecovery through another QSettings object, or by a child process, are seen rather
        // than a cached list.
        m_settings->sync();
        return m_settings->value(settingsKey(SGroup::SnapSetFile, SKey::PartialFiles)).toStringList();
    }
    // A finished set's file as a crash after its last page leaves it, recorded as this program's own.
    QString interruptedSet(const QString& formatId, int pages, const QString& name);
    // A symbolic link to a missing file under `name` in `folder`.
    static void linkToNowhere(const QString& folder, const QString& name)
    {
        // The target "nowhere" beside the link is never created, so the link dangles. A failing
        // QCOMPARE here returns only from this helper; the failure is still recorded for the test.
        const QByteArray target = QFile::encodeName(QDir(folder).filePath(QStringLiteral("nowhere")));
        QCOMPARE(::symlink(target.constData(), QFile::encodeName(QDir(folder).filePath(name)).constData()), 0);
    }
    static int pagesIn(const QString& path, const QString& formatId)
    {
        // Any format id other than "text/pdf" is counted as a TIFF, with the strict counter.
        return formatId == QLatin1String("text/pdf") ? testsupport::pdfPageCount(path) : testsupport::strictTiffPageCount(path);
    }
    QStringList entries(const QString& folder) const
    {
        // Hidden entries are included so the ".partial" files show. Without QDir::System, dangling
        // symbolic links are left out, which is why tests that plant them list the folder with
        // System themselves.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // What QTemporaryFile's default name leaves in the temporary folder.
    QStringList ownTemporaryFiles() const
    {
        // The pattern is "^", the escaped application name, then a literal dot, so only names this
        // process's QTemporaryFile objects would take match; tests compare the list before and
        // after.
        return entries(QDir::tempPath()).filter(QRegularExpression(
            QLatin1Char('^') + QRegularExpression::escape(QCoreApplication::applicationName()) + QStringLiteral("\\.")));
    }

    // Owns every file a test makes, including the settings file; it is released last in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Folder of single-file sets; init names it but does not create it.
    QString m_files;
    // Parent folder of folder sets; each set makes its own subfolder in it.
    QString m_folders;
    // INI settings shared with the writers, the manager and SnapSetRecovery; partialFiles reads
    // the recorded partial files from it.
    std::unique_ptr<QSettings> m_settings;
    // Answers the save dialog for the writers: the tests set saveName as the answer, clear it to
    // cancel, and read saveAsked and saveFolder afterwards.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Handed to the writers the tests build; child processes build theirs without a manager.
    std::unique_ptr<SnapshotManager> m_manager;
};

// Single-file sets are set to PDF, without a name prompt and with the prefix "Class"; folder sets
// to PNG pages in a folder named "Lab 3". The names the tests expect follow from these, e.g.
// "Class_<yyyyMMdd_hhmmss>.pdf" in m_files and "Lab 3/Lab 3_<stamp>.png" in m_folders.
void TestSnapSetWriters::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_files = m_dir->filePath(QStringLiteral("files"));
    m_folders = m_dir->filePath(QStringLiteral("folders"));
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
    set(SGroup::SnapSetFile, SKey::SaveToDir, m_files);
    set(SGroup::SnapSetFile, SKey::ImageFormat, QStringLiteral("text/pdf"));
    set(SGroup::SnapSetFile, SKey::PromptName, false);
    set(SGroup::SnapSetFile, SKey::FileNamePrefix, QStringLiteral("Class"));
    set(SGroup::SnapSetFolder, SKey::SaveToDir, m_folders);
    set(SGroup::SnapSetFolder, SKey::ImageFormat, QStringLiteral("image/Png"));
    set(SGroup::SnapSetFolder, SKey::ImageQuality, QStringLiteral("high"));
    set(SGroup::SnapSetSession, SKey::FilesFolderName, QStringLiteral("Lab 3"));
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The manager reads the same settings object; the prompts are set before any writer can ask
    // for a name.
    m_manager = std::make_unique<SnapshotManager>(MessageBus(), m_settings.get(), nullptr);
    m_manager->setPrompts(m_prompts.get());
}

// The reverse of init: the manager uses the prompts and the settings, and the settings file lies
// in the temporary directory, which goes last and takes every file with it.
void TestSnapSetWriters::cleanup()
{
    m_manager.reset();
    m_prompts.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestSnapSetWriters::folderSetWritesOneFilePerPage()
{
    auto* writer = new FolderSnapSetWriter(m_manager.get(), m_settings.get());
    QVERIFY(!writer->hasFailed());
    // The set's folder is made from the session's folder name under the folders' target.
    QCOMPARE(writer->folderPath(), QDir(m_folders).filePath(QStringLiteral("Lab 3")));
    for (int n = 1; n <= 3; ++n)
        QVERIFY(writer->takeSnapshot(page(n)));
    const QStringList files = writer->end();
    QCOMPARE(files.size(), 3);
    // Three pages taken within one second share a stamp; the names still differ because later ones
    // get the "_n" counter the pattern allows.
    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 3);
    const QRegularExpression name(QStringLiteral("^Lab 3_\\d{8}_\\d{6}(_\\d+)?\\.png$"));
    for (int n = 0; n < files.size(); ++n) {
        QCOMPARE(QFileInfo(files[n]).absolutePath(), QDir(m_folders).filePath(QStringLiteral("Lab 3")));
        QVERIFY2(name.match(QFileInfo(files[n]).fileName()).hasMatch(), qPrintable(files[n]));
        QImageReader reader(files[n]);
        QCOMPARE(reader.format(), QByteArray("png"));
        // File n holds page n + 1, so end() lists the files in page order.
        QCOMPARE(reader.read().pixel(100, 100), page(n + 1).pixel(100, 100));
    }
    // The folder holds the pages and nothing else, no staging file.
    QCOMPARE(entries(QDir(m_folders).filePath(QStringLiteral("Lab 3"))).size(), 3);
    // The folder is the result now: a later reject must not take it away.
    writer->reject();
    QVERIFY(QFileInfo::exists(files.first()));
}

void TestSnapSetWriters::folderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folderPattern");
    // '/' and ':' become '_'; a control character too; an empty name, or one of dots and blanks
    // only, falls back to "SnapSet_" and a stamp.
    QTest::newRow("forbidden characters") << "a/b:c" << "^a_b_c$";
    QTest::newRow("control character") << QStringLiteral("x\ty") << "^x_y$";
    QTest::newRow("empty") << "" << "^SnapSet_\\d{8}_\\d{6}$";
    QTest::newRow("only dots and blanks") << " .. " << "^SnapSet_\\d{8}_\\d{6}$";
}

void TestSnapSetWriters::folderNames()
{
    QFETCH(QString, name);
    QFETCH(QString, folderPattern);
    set(SGroup::SnapSetSession, SKey::FilesFolderName, name);
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    // Only the last path component is matched against the row's pattern.
    const QString folder = QFileInfo(writer.folderPath()).fileName();
    QVERIFY2(QRegularExpression(folderPattern).match(folder).hasMatch(), qPrintable(folder));
    QVERIFY(writer.takeSnapshot(page(1)));
    const QStringList files = writer.end();
    QCOMPARE(files.size(), 1);
    // Pages take the folder's name as prefix; with the fallback the folder is "SnapSet_<stamp>"
    // but the pages start with "SnapSet_" and their own stamp.
    const QString prefix = folder.startsWith(QLatin1String("SnapSet")) ? QStringLiteral("SnapSet") : folder;
    QVERIFY2(QFileInfo(files.first()).fileName().startsWith(prefix + QLatin1Char('_')), qPrintable(files.first()));
    // No other folder is made under m_folders, e.g. none with the unsanitised name.
    QCOMPARE(entries(m_folders), QStringList{folder});
}

void TestSnapSetWriters::existingFolderGetsTheStamp()
{
    const QString existing = QDir(m_folders).filePath(QStringLiteral("Lab 3"));
    QVERIFY(QDir().mkpath(existing));
    QFile keep(QDir(existing).filePath(QStringLiteral("keep.txt")));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();

    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    // An existing "Lab 3" is not used; the set's folder gets the stamp instead.
    QVERIFY(QRegularExpression(QStringLiteral("/Lab 3_\\d{8}_\\d{6}$")).match(writer.folderPath()).hasMatch());
    QVERIFY(writer.takeSnapshot(page(1)));
    // Rejecting removes the set's new folder and its page only; "Lab 3" and keep.txt stay as they
    // were.
    writer.reject();
    QCOMPARE(entries(existing), QStringList{QStringLiteral("keep.txt")});
    QCOMPARE(entries(m_folders), QStringList{QStringLiteral("Lab 3")});
}

void TestSnapSetWriters::folderSetWithoutPagesLeavesNothing()
{
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    // The folder exists from construction on, before any page.
    QVERIFY(QFileInfo(writer.folderPath()).isDir());
    // An end with no pages removes the folder again and returns nothing.
    QVERIFY(writer.end().isEmpty());
    QVERIFY(entries(m_folders).isEmpty());
    // A reject after that end finds nothing left to remove.
    writer.reject();
    QVERIFY(entries(m_folders).isEmpty());
}

void TestSnapSetWriters::setWithoutPagesLeavesNothing_data()
{
    QTest::addColumn<QString>("formatId");  // empty: a folder set
    QTest::addColumn<bool>("promptName");
    QTest::addColumn<QString>("ending");
    const QStringList endings{QStringLiteral("end"), QStringLiteral("end unasked"), QStringLiteral("reject"),
        QStringLiteral("destroyed")};
    // Four endings, each for PDF and TIFF with and without a prompt, and for a folder set except
    // when destroyed: 4 x 4 + 3 = 19 rows.
    for (const QString& ending : endings) {
        for (const QString& formatId : {QStringLiteral("text/pdf"), QStringLiteral("image/tiff")}) {
            const QString format = formatId == QLatin1String("text/pdf") ? QStringLiteral("pdf") : QStringLiteral("tiff");
            QTest::addRow("%s, named by the program, %s", qPrintable(format), qPrintable(ending)) << formatId << false << ending;
            QTest::addRow("%s, to be named, %s", qPrintable(format), qPrintable(ending)) << formatId << true << ending;
        }
        // A folder writer is ended or rejected before it goes; destroyed, it keeps what is there.
        if (ending != QLatin1String("destroyed"))
            QTest::addRow("folder, %s", qPrintable(ending)) << QString() << false << ending;
    }
}

void TestSnapSetWriters::setWithoutPagesLeavesNothing()
{
    QFETCH(QString, formatId);
    QFETCH(bool, promptName);
    QFETCH(QString, ending);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, promptName);
    // A name ready to be given: asking for it would keep a file.
    m_prompts->saveName = m_dir->filePath(QStringLiteral("named.") + (formatId == QLatin1String("image/tiff") ? "tif" : "pdf"));
    std::unique_ptr<SnapSetWriter> writer;
    // An empty format id stands for a folder set; the SnapSetFile format written above then goes
    // unused.
    if (formatId.isEmpty())
        writer = std::make_unique<FolderSnapSetWriter>(m_manager.get(), m_settings.get());
    else
        writer = std::make_unique<SingleFileSnapSetWriter>(m_manager.get(), m_settings.get());
    QVERIFY(!writer->hasFailed());
    // A single-file writer records its partial file in the settings as soon as it is built, before
    // any page.
    if (!formatId.isEmpty())
        QCOMPARE(partialFiles().size(), 1);

    QStringList files;
    testsupport::MessageRecorder messages;
    // The row's ending; "destroyed" resets the pointer, so the writer's destructor alone has to
    // clean up.
    if (ending == QLatin1String("end"))
        files = writer->end();
    else if (ending == QLatin1String("end unasked"))
        files = writer->endUnasked();
    else if (ending == QLatin1String("reject"))
        writer->reject();
    else
        writer.reset();
    // No ending returns a file for a set without pages.
    QCOMPARE(files, QStringList());
    if (writer) {
        // Nothing failed, so nothing is told.
        QVERIFY2(!writer->hasFailed(), qPrintable(writer->errorString()));
        // What the snapshot manager does after an end that kept nothing.
        writer->reject();
    }
    QCOMPARE(messages.warnings(), QStringList());
    // Even a set that is to be named asks for no name when it has no pages.
    QCOMPARE(m_prompts->saveAsked, 0);
    QCOMPARE(entries(m_files), QStringList());
    QCOMPARE(entries(m_folders), QStringList());
    // The answer ready in the prompt was never used to make a file.
    QVERIFY(!QFileInfo::exists(m_prompts->saveName));
    QCOMPARE(partialFiles(), QStringList());
}

void TestSnapSetWriters::documentWithoutPagesLeavesNoFile_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("destroyed");  // else ended
    QTest::newRow("pdf, ended") << "text/pdf" << false;
    QTest::newRow("pdf, destroyed") << "text/pdf" << true;
    QTest::newRow("tiff, ended") << "image/tiff" << false;
    QTest::newRow("tiff, destroyed") << "image/tiff" << true;
}

void TestSnapSetWriters::documentWithoutPagesLeavesNoFile()
{
    QFETCH(QString, formatId);
    QFETCH(bool, destroyed);
    QVERIFY(QDir().mkpath(m_files));
    const QString file = QDir(m_files).filePath(QStringLiteral("empty.") + (formatId == QLatin1String("text/pdf") ? "pdf" : "tif"));
    QStringList growing;
    // The I/O object is used without a writer. The observer mirrors each temporary file it makes
    // or removes, so growing lists those still on disk.
    auto io = ImageIO2::create(imageFormatFromVariant(formatId), true);
    io->setTemporaryTag(SnapSetRecovery::PartialTag);
    io->setTemporaryFileObserver([&growing](const QString& partial, bool exists) {
        if (exists)
            growing.append(partial);
        else
            growing.removeAll(partial);
    });
    QVERIFY(io->begin(file));
    // begin makes exactly one temporary file, before any page.
    QCOMPARE(growing.size(), 1);
    if (destroyed) {
        io.reset();
    } else {
        // With no page, end fails without an error of the set and names neither a saved nor a kept
        // file.
        QVERIFY(!io->end());
        QVERIFY(io->savedFileName().isEmpty());
        QVERIFY(io->keptFileName().isEmpty());
    }
    // In both rows the observer heard that the temporary file is gone, and the folder is empty.
    QCOMPARE(growing, QStringList());
    QCOMPARE(entries(m_files), QStringList());
}

void TestSnapSetWriters::rejectedFolderSetIsRemoved()
{
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    QVERIFY(writer.takeSnapshot(page(1)));
    QVERIFY(writer.takeSnapshot(page(2)));
    // Rejecting a folder set with two pages removes both files and the folder.
    writer.reject();
    QVERIFY(entries(m_folders).isEmpty());
    // end after a reject returns nothing.
    QVERIFY(writer.end().isEmpty());
}

void TestSnapSetWriters::unregisteredFolderFormatFallsBackToDefault()
{
    set(SGroup::SnapSetFolder, SKey::ImageFormat, QStringLiteral("image/webp"));
    // "image/webp" as folder format: the test shows the page written as a one-page PDF, by suffix
    // and page count.
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    QVERIFY(writer.takeSnapshot(page(1)));
    const QStringList files = writer.end();
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(files.first()).suffix(), QStringLiteral("pdf"));
    QCOMPARE(testsupport::pdfPageCount(files.first()), 1);
}

void TestSnapSetWriters::failedPageStopsTheSetAndKeepsEarlierPages()
{
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    QVERIFY(writer.takeSnapshot(page(1)));
    // A null image fails as page 2; from then on the writer counts as failed.
    QVERIFY(!writer.takeSnapshot(QImage()));
    QVERIFY(writer.hasFailed());
    QVERIFY2(writer.errorString().contains(QLatin1String("page 2")), qPrintable(writer.errorString()));
    // Further pages are refused once a page has failed.
    QVERIFY(!writer.takeSnapshot(page(3)));
    // end keeps page 1 only, and the folder holds nothing else, such as a half-written second
    // file.
    const QStringList files = writer.end();
    QCOMPARE(files.size(), 1);
    QVERIFY(!QImageReader(files.first()).read().isNull());
    QCOMPARE(entries(QFileInfo(files.first()).absolutePath()).size(), 1);
}

void TestSnapSetWriters::folderSetKeepsWhatOthersPutUnderItsNames_data()
{
    QTest::addColumn<bool>("folderTaken");  // else a page's name
    QTest::newRow("folder") << true;
    QTest::newRow("page") << false;
}

void TestSnapSetWriters::folderSetKeepsWhatOthersPutUnderItsNames()
{
    QFETCH(bool, folderTaken);
    // Another copy of the program takes the name just before this one creates its folder or
    // moves a page into place.
    QString taken;
    // Start from the real calls and keep the originals, so the hooks can call them after staging
    // the race.
    filemoves::FileCalls calls = filemoves::FileCalls::system();
    const auto systemMkdir = calls.mkdir;
    const auto systemLink = calls.link;
    if (folderTaken) {
        // The first mkdir makes the folder itself and puts a foreign file in it, then calls the
        // real mkdir again, which fails because the path now exists; later calls pass straight
        // through. The writer must then make a folder of another name.
        calls.mkdir = [&](const char* path, mode_t mode) {
            if (taken.isEmpty()) {
                taken = QFile::decodeName(path);
                if (systemMkdir(path, mode) != 0)
                    return -1;
                testsupport::writeFileContents(QDir(taken).filePath(QStringLiteral("theirs.png")), "theirs");
            }
            return systemMkdir(path, mode);
        };
    } else {
        // The first link target gets a foreign file just before the real link, which then fails
        // because the name is taken, so the page must land under another name.
        calls.link = [&](const char* from, const char* to) {
            if (taken.isEmpty()) {
                taken = QFile::decodeName(to);
                testsupport::writeFileContents(taken, "theirs");
            }
            return systemLink(from, to);
        };
    }

    // The calls are given at construction, since the folder is made then.
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get(), calls);
    QVERIFY2(!writer.hasFailed(), qPrintable(writer.errorString()));
    const QString folder = writer.folderPath();
    QVERIFY(writer.takeSnapshot(page(1)));
    const QStringList files = writer.end();
    // The hook ran, so the race did take place.
    QVERIFY(!taken.isEmpty());
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(files.first()).absolutePath(), folder);
    QCOMPARE(QImageReader(files.first()).read().pixel(100, 100), page(1).pixel(100, 100));
    if (folderTaken) {
        QVERIFY(folder != taken);
        QCOMPARE(entries(taken), QStringList{QStringLiteral("theirs.png")});
        QCOMPARE(entries(folder), QStringList{QFileInfo(files.first()).fileName()});
    } else {
        QVERIFY(files.first() != taken);
        QCOMPARE(testsupport::fileContents(taken), QByteArray("theirs"));
        // The foreign file and this set's page.
        QCOMPARE(entries(folder).size(), 2);
    }
}

void TestSnapSetWriters::endingFolderSetRemovesOnlyItsOwnPages_data()
{
    QTest::addColumn<bool>("cancel");  // else end()
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("foreign");  // put into the set's folder by another program
    QTest::addColumn<QString>("firstPage");  // what another program did to the first page
    QTest::newRow("cancel, foreign files") << true << 2 << QStringList{"notes.txt", "mine/a.txt"} << "untouched";
    QTest::newRow("cancel, nothing foreign") << true << 2 << QStringList() << "untouched";
    QTest::newRow("cancel, a page replaced") << true << 2 << QStringList() << "renamed over";
    QTest::newRow("cancel, a page overwritten in place") << true << 2 << QStringList() << "overwritten";
    QTest::newRow("cancel, a page deleted and written anew") << true << 2 << QStringList() << "written anew";
    QTest::newRow("cancel, a page rewritten with its size and time") << true << 2 << QStringList() << "same size and time";
    QTest::newRow("end without a page, a foreign file") << false << 0 << QStringList{"notes.txt"} << "untouched";
}

void TestSnapSetWriters::endingFolderSetRemovesOnlyItsOwnPages()
{
    QFETCH(bool, cancel);
    QFETCH(int, pages);
    QFETCH(QStringList, foreign);
    QFETCH(QString, firstPage);
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    const QDir folder(writer.folderPath());
    for (int n = 1; n <= pages; ++n)
        QVERIFY(writer.takeSnapshot(page(n)));
    // The names of the pages as written; QDir::Files also shows each is a plain file.
    const QStringList written = folder.entryList(QDir::Files);
    QCOMPARE(written.size(), pages);
    QStringList expected;
    for (const QString& file : qAsConst(foreign)) {
        QVERIFY(folder.mkpath(QFileInfo(file).path()));
        testsupport::writeFileContents(folder.filePath(file), file.toUtf8());
        // Only the first path component appears in the set's folder, e.g. "mine" for "mine/a.txt".
        expected.append(file.section(QLatin1Char('/'), 0, 0));
    }

    QByteArray theirs("theirs");
    if (firstPage != QLatin1String("untouched")) {
        const QString path = folder.filePath(written.first());
        const QByteArray name = QFile::encodeName(path);
        struct stat before;
        // before keeps the page's inode and times as the writer left them.
        QCOMPARE(::lstat(name.constData(), &before), 0);
        // File times come from a coarse clock: a change in the same tick as the write would
        // carry the very same times.
        QFile probe(m_dir->filePath(QStringLiteral("clock probe")));
        QVERIFY(probe.open(QIODevice::WriteOnly));
        // Sets the probe's times to now and tells whether its change time differs from the page's;
        // QTRY retries for up to five seconds, so the change below carries a change time of its
        // own.
        const auto clockMovedOn = [&] {
            struct stat now;
            return ::futimens(probe.handle(), nullptr) == 0 && ::fstat(probe.handle(), &now) == 0
                && (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
        };
        QTRY_VERIFY_WITH_TIMEOUT(clockMovedOn(), 5000);

        if (firstPage == QLatin1String("renamed over")) {
            // Saved as editors do: written beside, then renamed over the name.
            const QString beside = folder.filePath(QStringLiteral("theirs.tmp"));
            testsupport::writeFileContents(beside, theirs);
            QCOMPARE(::rename(QFile::encodeName(beside).constData(), name.constData()), 0);
        } else if (firstPage == QLatin1String("overwritten")) {
            testsupport::writeFileContents(path, theirs);
        } else if (firstPage == QLatin1String("written anew")) {
            // The file system may hand the freed inode straight back to the new file.
            QCOMPARE(::unlink(name.constData()), 0);
            testsupport::writeFileContents(path, theirs);
        } else {
            theirs = testsupport::fileContents(path);
            // Same size, other bytes: each byte inverted, and below the access and modification
            // times are put back, so only the content and the change time, which futimens itself
            // sets, differ.
            for (char& byte : theirs)
                byte = char(~byte);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(theirs), qint64(theirs.size()));
            QVERIFY(file.flush());
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::futimens(file.handle(), times), 0);
        }
        // Changes in place keep the inode, so the writer cannot rely on the inode alone to tell
        // them.
        if (firstPage != QLatin1String("renamed over") && firstPage != QLatin1String("written anew")) {
            struct stat after;
            QCOMPARE(::lstat(name.constData(), &after), 0);
            QCOMPARE(after.st_ino, before.st_ino);
        }
        // A page another program changed counts as theirs and must stay.
        expected.append(written.first());
    }
    // Sorted to match the sorted listing of entries.
    expected.sort();

    if (cancel)
        writer.reject();
    else
        QVERIFY(writer.end().isEmpty());
    // A second reject, after the end or the first reject, must change nothing.
    writer.reject();
    QCOMPARE(entries(folder.absolutePath()), expected);
    // The folder goes only when nothing foreign or changed is left in it.
    QCOMPARE(folder.exists(), !expected.isEmpty());
    for (const QString& file : qAsConst(foreign))
        QCOMPARE(testsupport::fileContents(folder.filePath(file)), file.toUtf8());
    if (firstPage != QLatin1String("untouched"))
        QCOMPARE(testsupport::fileContents(folder.filePath(written.first())), theirs);
}

void TestSnapSetWriters::folderSetTakesTheNextFreeNames_data()
{
    QTest::addColumn<QString>("kind");  // of the entries another program puts there
    QTest::addColumn<bool>("underFolderName");  // else under the names of the next pages
    QTest::newRow("dangling links under the page names") << "dangling link" << false;
    QTest::newRow("files under the page names") << "file" << false;
    QTest::newRow("folders under the page names") << "folder" << false;
    QTest::newRow("dangling link under the folder's name") << "dangling link" << true;
}

void TestSnapSetWriters::folderSetTakesTheNextFreeNames()
{
    QFETCH(QString, kind);
    QFETCH(bool, underFolderName);
    const QString nowhere = m_dir->filePath(QStringLiteral("nowhere"));
    QStringList planted;
    // Puts an entry of the row's kind at a path and reports success; planted keeps every path for
    // the checks at the end.
    const auto plant = [&](const QString& path) {
        planted.append(path);
        if (kind == QLatin1String("dangling link"))
            return QFile::link(nowhere, path);
        if (kind == QLatin1String("folder"))
            return QDir().mkdir(path);
        testsupport::writeFileContents(path, "theirs");
        return QFileInfo(path).isFile();
    };
    const QString namedFolder = QDir(m_folders).filePath(QStringLiteral("Lab 3"));
    // The folder's name is taken before the writer is built, so it must choose another folder.
    if (underFolderName) {
        QVERIFY(QDir().mkpath(m_folders));
        QVERIFY(plant(namedFolder));
    }
    FolderSnapSetWriter writer(m_manager.get(), m_settings.get());
    QVERIFY2(!writer.hasFailed(), qPrintable(writer.errorString()));
    const QDir folder(writer.folderPath());
    // The names of the next three pages in each second of the next minute.
    QSet<QString> plantedStamps;
    if (!underFolderName) {
        const QDateTime start = QDateTime::currentDateTime();
        // For each second from now to 60 seconds on, the plain name and the "_1" and "_2" names
        // are taken: 61 x 3 = 183 entries, so each page must find a later counter such as "_3".
        for (int second = 0; second <= 60; ++second) {
            const QString base = QStringLiteral("Lab 3_") + start.addSecs(second).toString(QStringLiteral("yyyyMMdd_hhmmss"));
            plantedStamps.insert(base);
            for (const QString& counter : {QString(), QStringLiteral("_1"), QStringLiteral("_2")})
                QVERIFY(plant(folder.filePath(base + counter + QStringLiteral(".png"))));
        }
    }

    // Every page must find a free name despite the planted ones.
    for (int n = 1; n <= 3; ++n)
        QVERIFY2(writer.takeSnapshot(page(n)), qPrintable(writer.errorString()));
    const QStringList files = writer.end();
    QCOMPARE(files.size(), 3);
    QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 3);
    const QRegularExpression name(QStringLiteral("^(Lab 3_\\d{8}_\\d{6})(_\\d+)?\\.png$"));
    for (int n = 0; n < files.size(); ++n) {
        QCOMPARE(QFileInfo(files[n]).absolutePath(), folder.absolutePath());
        QVERIFY2(!planted.contains(files[n]), qPrintable(files[n]));
        const QRegularExpressionMatch match = name.match(QFileInfo(files[n]).fileName());
        QVERIFY2(match.hasMatch(), qPrintable(files[n]));
        // Each page's stamp lies within the planted minute.
        if (!underFolderName)
            QVERIFY2(plantedStamps.contains(match.captured(1)), qPrintable(files[n]));
        QImageReader reader(files[n]);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.read().pixel(100, 100), page(n + 1).pixel(100, 100));
    }
    if (underFolderName)
        QVERIFY(folder.absolutePath() != namedFolder);
    // Dangling links are System entries to QDir.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
        3 + (underFolderName ? 0 : planted.size()));
    // No page was written through a dangling link, which would have made "nowhere".
    QVERIFY(!QFileInfo::exists(nowhere));
    // Each planted entry is as it was: the link still points to "nowhere", the folder is empty,
    // the file holds "theirs".
    for (const QString& path : qAsConst(planted)) {
        const QFileInfo entry(path);
        if (kind == QLatin1String("dangling link"))
            QCOMPARE(entry.symLinkTarget(), nowhere);
        else if (kind == QLatin1String("folder"))
            QVERIFY(entry.isDir() && entries(path).isEmpty());
        else
            QCOMPARE(testsupport::fileContents(path), QByteArray("theirs"));
    }
}

void TestSnapSetWriters::singleFileHoldsEveryPage_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pdf") << "text/pdf" << "pdf";
    QTest::newRow("tiff") << "image/tiff" << "tif";
}

void TestSnapSetWriters::singleFileHoldsEveryPage()
{
    QFETCH(QString, formatId);
    QFETCH(QString, suffix);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    QVERIFY(!writer.hasFailed());
    for (int n = 1; n <= 4; ++n)
        QVERIFY(writer.takeSnapshot(page(n)));
    const QStringList files = writer.end();
    QCOMPARE(files.size(), 1);
    const QString name = QFileInfo(files.first()).fileName();
    // The prefix and a stamp, without a counter.
    QVERIFY2(QRegularExpression(QStringLiteral("^Class_\\d{8}_\\d{6}\\.") + suffix + '$').match(name).hasMatch(),
        qPrintable(name));
    QCOMPARE(QFileInfo(files.first()).absolutePath(), m_files);
    if (suffix == QLatin1String("pdf")) {
        QCOMPARE(testsupport::pdfPageCount(files.first()), 4);
    } else {
        QCOMPARE(testsupport::tiffDirectoryCount(files.first()), 4);
        // Four small pages stay a classic TIFF.
        QCOMPARE(tiffVersion(files.first()), 42);
    }
    // Only the final file is left; the partial name is gone.
    QCOMPARE(entries(m_files), QStringList{name});
}

void TestSnapSetWriters::rejectedSingleFileIsRemoved()
{
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    QVERIFY(writer.takeSnapshot(page(1)));
    // Rejecting a set with a page removes its file.
    writer.reject();
    QVERIFY(entries(m_files).isEmpty());
    QVERIFY(writer.end().isEmpty());
}

void TestSnapSetWriters::singlePageFormatFallsBackToPdf()
{
    set(SGroup::SnapSetFile, SKey::ImageFormat, QStringLiteral("image/jpeg"));
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    // JPEG holds one page, so a set asks for PDF instead.
    QCOMPARE(writer.format(), ImageFormat::Pdf);
    QVERIFY(writer.takeSnapshot(page(1)));
    QVERIFY(writer.takeSnapshot(page(2)));
    const QStringList files = writer.end();
    QCOMPARE(files.size(), 1);
    QCOMPARE(testsupport::pdfPageCount(files.first()), 2);
}

void TestSnapSetWriters::promptedFileMovesToChosenName_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");  // a pattern for the file's name

    QTest::newRow("new name") << "text/pdf" << "lesson.pdf" << QStringList() << "lesson\\.pdf";
    QTest::newRow("confirmed replacement") << "text/pdf" << "lesson.pdf" << QStringList{"lesson.pdf"} << "lesson\\.pdf";
    // The dialog never saw the completed name: a snapshot of that name is no concern of the set,
    // and a set of that name is not replaced unasked.
    QTest::newRow("typed without suffix, pdf") << "text/pdf" << "lesson" << QStringList{"lesson.jpg"} << "lesson\\.pdf";
    QTest::newRow("typed without suffix, tiff") << "image/tiff" << "lesson" << QStringList{"lesson.jpg"} << "lesson\\.tif";
    // The completed name exists but nobody confirmed replacing it, so the set takes it with a
    // stamp.
    QTest::newRow("completed name taken")
        << "text/pdf" << "lesson" << QStringList{"lesson.jpg", "lesson.pdf"} << "lesson_\\d{8}_\\d{6}\\.pdf";
}

void TestSnapSetWriters::promptedFileMovesToChosenName()
{
    QFETCH(QString, formatId);
    QFETCH(QString, typed);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    const QDir chosenDir(m_dir->filePath(QStringLiteral("chosen")));
    QVERIFY(chosenDir.mkpath(QStringLiteral(".")));
    // Existing files hold "old", so any change to them shows.
    for (const QString& name : existing) {
        QFile old(chosenDir.filePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    m_prompts->saveName = chosenDir.filePath(typed);
    // The temporary files before the set, for the comparison at the end.
    const QStringList temporaryBefore = ownTemporaryFiles();

    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    // The pages grow in the set's own folder, under a hidden name.
    const QStringList growing = entries(m_files);
    QCOMPARE(growing.size(), 1);
    QVERIFY2(growing.first().startsWith(QLatin1Char('.')) && growing.first().endsWith(QLatin1String(".partial")),
        qPrintable(growing.first()));
    QVERIFY(writer.takeSnapshot(page(1)));
    QVERIFY(writer.takeSnapshot(page(2)));
    QStringList files;
    QStringList told;
    {
        // Catches the messages of end(), where the name is asked; only info lines are kept.
        testsupport::MessageRecorder messages;
        files = writer.end();
        for (const auto& line : messages.lines()) {
            if (line.type == QtInfoMsg)
                told << line.text;
        }
    }
    // The message names the completed name; in the rows here only PDF sets lose their name, hence
    // ".pdf".
    QVERIFY(!writer.hasFailed());
    QCOMPARE(files.size(), 1);
    const QString chosen = files.first();
    // A set that could not take the name it was given says which one it got.
    if (QFileInfo(chosen).completeBaseName() != QFileInfo(typed).completeBaseName())
        QCOMPARE(told, QStringList{QStringLiteral("%1 was taken; saved as %2").arg(chosenDir.filePath(typed) + ".pdf", chosen)});
    else
        QCOMPARE(told, QStringList());
    QCOMPARE(QFileInfo(chosen).absolutePath(), chosenDir.absolutePath());
    QVERIFY2(QRegularExpression('^' + expected + '$').match(QFileInfo(chosen).fileName()).hasMatch(), qPrintable(chosen));
    // The dialog was opened in the set's folder.
    QCOMPARE(m_prompts->saveFolder, m_files);
    if (formatId == QLatin1String("text/pdf"))
        QCOMPARE(testsupport::pdfPageCount(chosen), 2);
    else
        QCOMPARE(readTiffPages(chosen).size(), 2);
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(chosen).constData(), &status), 0);
    // The moved file has the mode of a new file under the umask.
    QCOMPARE(status.st_mode & 0777, umaskMode());
    // Every other file is as it was.
    for (const QString& name : existing) {
        if (chosenDir.filePath(name) == chosen)
            continue;
        QFile old(chosenDir.filePath(name));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
    // Existing names plus the set's file, once even when it replaced one of them.
    QStringList expectedEntries = existing + QStringList{QFileInfo(chosen).fileName()};
    expectedEntries.removeDuplicates();
    expectedEntries.sort();
    QCOMPARE(entries(chosenDir.path()), expectedEntries);
    // Nothing is left in the set's folder, not even the partial file.
    QVERIFY(entries(m_files).isEmpty());
    // No temporary file of this process is left behind.
    QCOMPARE(ownTemporaryFiles(), temporaryBefore);
}

void TestSnapSetWriters::cancelledPromptLeavesNoFile()
{
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    // An empty answer acts as a cancelled dialog.
    m_prompts->saveName.clear();
    const QStringList temporaryBefore = ownTemporaryFiles();
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    const QString staged = writer.outputPath();
    QVERIFY(writer.takeSnapshot(page(1)));
    // Cancelling keeps nothing and counts as no failure.
    QVERIFY(writer.end().isEmpty());
    QVERIFY(!writer.hasFailed());
    QVERIFY(!QFileInfo::exists(staged));
    QCOMPARE(ownTemporaryFiles(), temporaryBefore);
    const QString folder = QFileInfo(staged).absolutePath();
    // No file derived from the staged name, such as its partial file, remains beside it.
    for (const QString& entry : entries(folder))
        QVERIFY2(!entry.contains(QFileInfo(staged).fileName()), qPrintable(entry));
    QVERIFY(entries(m_files).isEmpty());
}

void TestSnapSetWriters::failedMoveKeepsPagesInTemporaryFile()
{
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    // A folder where the file should go: the move cannot replace it.
    const QString chosen = m_dir->filePath(QStringLiteral("taken.pdf"));
    // A folder with something in it where the file should go.
    QVERIFY(QDir().mkpath(QDir(chosen).filePath(QStringLiteral("inside"))));
    m_prompts->saveName = chosen;
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    const QString staged = writer.outputPath();
    QVERIFY(writer.takeSnapshot(page(1)));
    QVERIFY(writer.takeSnapshot(page(2)));
    // end fails and keeps nothing, and the error names where the pages are.
    QVERIFY(writer.end().isEmpty());
    QVERIFY(writer.hasFailed());
    QVERIFY2(writer.errorString().contains(staged), qPrintable(writer.errorString()));
    // The staged file still holds both pages.
    QCOMPARE(testsupport::pdfPageCount(staged), 2);
    // A reject after the failure must not delete the pages the error points to.
    writer.reject();
    QVERIFY(QFileInfo::exists(staged));
    QFile::remove(staged);
}

void TestSnapSetWriters::moveAcrossFileSystems()
{
    // The second folder is made under /dev/shm, a memory file system on many Linux systems; the
    // test skips unless it lies on another device, since only then does a plain rename fail with
    // EXDEV and the move have to copy.
    QTemporaryDir other(QStringLiteral("/dev/shm/snapset-XXXXXX"));
    if (!other.isValid())
        QSKIP("no second file system at /dev/shm");
    struct stat here {}, there {};
    QCOMPARE(::stat(QFile::encodeName(m_dir->path()).constData(), &here), 0);
    QCOMPARE(::stat(QFile::encodeName(other.path()).constData(), &there), 0);
    if (here.st_dev == there.st_dev)
        QSKIP("/dev/shm is on the same file system");

    const QString from = other.filePath(QStringLiteral("staged"));
    const QString to = m_dir->filePath(QStringLiteral("target.pdf"));
    for (const QString& path : {from, to}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(path == from ? "new" : "old");
    }
    // Owner read and write and group read only, so the copy's mode can be checked.
    QVERIFY(QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    QString error;
    // Replace: the existing target holding "old" is overwritten, and the result is the target's
    // path.
    QCOMPARE(SingleFileSnapSetWriter::moveIntoPlace(from, to, SingleFileSnapSetWriter::ExistingFile::Replace, &error), to);
    QCOMPARE(error, QString());
    QVERIFY(!QFileInfo::exists(from));
    QFile result(to);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), QByteArray("new"));
    // Group read is set and other read is not, as on the source.
    QCOMPARE(result.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::Permissions(QFileDevice::ReadGroup));
    // No copy or temporary file with "target" in its name is left beside the result.
    QCOMPARE(entries(m_dir->path()).filter(QStringLiteral("target")), QStringList{QStringLiteral("target.pdf")});
}

void TestSnapSetWriters::setKeepsAFileThatTookItsName_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("takenBySet");  // another set ending first under the same name, else another file
    QTest::newRow("pdf, another set") << "text/pdf" << true;
    QTest::newRow("tiff, another set") << "image/tiff" << true;
    QTest::newRow("pdf, another file") << "text/pdf" << false;
    QTest::newRow("tiff, another file") << "image/tiff" << false;
}

void TestSnapSetWriters::setKeepsAFileThatTookItsName()
{
    QFETCH(QString, formatId);
    QFETCH(bool, takenBySet);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    // Two writers, so a second set can take the same name first.
    std::unique_ptr<SingleFileSnapSetWriter> writer;
    std::unique_ptr<SingleFileSnapSetWriter> other;
    // Sets started in the same second get the same name.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Two sets built in the same second get the same name; up to ten tries are made to land
        // both in one second, and the QVERIFY below fails if none did. For a foreign file one
        // writer is enough.
        writer = std::make_unique<SingleFileSnapSetWriter>(m_manager.get(), m_settings.get());
        if (!takenBySet)
            break;
        other = std::make_unique<SingleFileSnapSetWriter>(m_manager.get(), m_settings.get());
        if (other->outputPath() == writer->outputPath())
            break;
    }
    const QString name = writer->outputPath();
    QVERIFY(!takenBySet || other->outputPath() == name);
    QVERIFY(writer->takeSnapshot(page(1)));
    QVERIFY(writer->takeSnapshot(page(2)));
    QByteArray theirs = "theirs";
    if (takenBySet) {
        for (int n = 1; n <= 3; ++n)
            QVERIFY(other->takeSnapshot(page(n)));
        // The other set ends first and takes the shared name with its three pages.
        QCOMPARE(other->end(), QStringList{name});
        theirs = testsupport::fileContents(name);
    } else {
        // Or a plain file appears under that name.
        testsupport::writeFileContents(name, theirs);
    }

    // Ending second, the writer must leave the first file as it is and take a free name.
    const QStringList files = writer->end();
    QVERIFY2(!writer->hasFailed(), qPrintable(writer->errorString()));
    QCOMPARE(testsupport::fileContents(name), theirs);
    QStringList kept = entries(m_files);
    QCOMPARE(kept.size(), 2);
    kept.removeAll(QFileInfo(name).fileName());
    // The entry left besides the taken name is this set's file.
    const QString own = QDir(m_files).filePath(kept.first());
    QVERIFY2(QRegularExpression(QStringLiteral("^Class_\\d{8}_\\d{6}(_\\d+)?\\.")).match(kept.first()).hasMatch(),
        qPrintable(own));
    if (formatId == QLatin1String("text/pdf"))
        QCOMPARE(testsupport::pdfPageCount(own), 2);
    else
        QCOMPARE(readTiffPages(own).size(), 2);
    QCOMPARE(files, QStringList{own});
    // Both sets removed their entries from the list.
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::moveIntoPlaceReplacesOnlyAConfirmedName_data()
{
    QTest::addColumn<bool>("confirmed");  // the user chose the name and confirmed replacing it
    QTest::addColumn<QString>("taken");  // "": free; "before": before the move; "meanwhile": between a check and the move
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::newRow("confirmed, taken before") << true << "before" << false;
    QTest::newRow("completed, free") << false << "" << false;
    QTest::newRow("completed, taken before") << false << "before" << false;
    QTest::newRow("completed, taken meanwhile") << false << "meanwhile" << false;
    QTest::newRow("confirmed, across file systems") << true << "before" << true;
    QTest::newRow("completed, taken meanwhile, across file systems") << false << "meanwhile" << true;
}

void TestSnapSetWriters::moveIntoPlaceReplacesOnlyAConfirmedName()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, taken);
    QFETCH(bool, acrossFileSystems);
    std::unique_ptr<QTemporaryDir> other;
    // Skips the row unless /dev/shm is a usable folder on another device than the test's
    // directory.
    if (acrossFileSystems) {
        other = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/snapset-XXXXXX"));
        struct stat here {}, there {};
        if (!other->isValid() || ::stat(QFile::encodeName(other->path()).constData(), &there) != 0
            || ::stat(QFile::encodeName(m_dir->path()).constData(), &here) != 0 || here.st_dev == there.st_dev)
            QSKIP("no second file system at /dev/shm");
    }
    // The staged file is hidden, as a set's would be.
    const QString from = QDir(other ? other->path() : m_dir->path()).filePath(QStringLiteral(".staged"));
    const QDir target(m_dir->filePath(QStringLiteral("chosen")));
    QVERIFY(target.mkpath(QStringLiteral(".")));
    const QString to = target.filePath(QStringLiteral("lesson.pdf"));
    testsupport::writeFileContents(from, "new");
    if (taken == QLatin1String("before"))
        testsupport::writeFileContents(to, "theirs");
    filemoves::FileCalls calls = filemoves::FileCalls::system();
    const auto systemLink = calls.link;
    // Plants the competing file during the move, between any check and the link that takes the
    // name.
    calls.link = [&](const char* source, const char* destination) {
        // Across file systems, once the copy beside the target is complete.
        const bool copied = !acrossFileSystems || QFile::decodeName(source) != from;
        // On one file system every link counts, across file systems only one whose source is the
        // copy; the check on to plants the file once.
        if (taken == QLatin1String("meanwhile") && copied && !QFileInfo::exists(to))
            testsupport::writeFileContents(to, "theirs");
        return systemLink(source, destination);
    };

    QString error;
    // Keep for a completed name: an existing target must survive.
    const QString used = SingleFileSnapSetWriter::moveIntoPlace(from, to,
        confirmed ? SingleFileSnapSetWriter::ExistingFile::Replace : SingleFileSnapSetWriter::ExistingFile::Keep, &error, calls);
    QVERIFY2(!used.isEmpty(), qPrintable(error));
    QVERIFY(!QFileInfo::exists(from));
    QCOMPARE(testsupport::fileContents(used), QByteArray("new"));
    QStringList expected{QFileInfo(used).fileName()};
    // A confirmed name, or a free one, is used as it is.
    if (confirmed || taken.isEmpty()) {
        QCOMPARE(used, to);
    } else {
        // With Keep, a taken target sends the file to "lesson_<stamp>" with an optional counter,
        // and "theirs" stays under the name.
        QVERIFY2(QRegularExpression(QStringLiteral("/lesson_\\d{8}_\\d{6}(_\\d+)?\\.pdf$")).match(used).hasMatch(), qPrintable(used));
        QCOMPARE(testsupport::fileContents(to), QByteArray("theirs"));
        expected << QFileInfo(to).fileName();
    }
    expected.sort();
    // Nothing else is left in the folder, not even a copy.
    QCOMPARE(entries(target.path()), expected);
}

void TestSnapSetWriters::setEndsBesideLinksToNowhere_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("promptName");
    QTest::newRow("pdf, final names") << "text/pdf" << false;
    QTest::newRow("tiff, final names") << "image/tiff" << false;
    QTest::newRow("pdf, hidden name of a set named at its end") << "text/pdf" << true;
    QTest::newRow("tiff, hidden name of a set named at its end") << "image/tiff" << true;
}

void TestSnapSetWriters::setEndsBesideLinksToNowhere()
{
    QFETCH(QString, formatId);
    QFETCH(bool, promptName);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, promptName);
    const QString suffix = formatId == QLatin1String("text/pdf") ? QStringLiteral("pdf") : QStringLiteral("tif");
    // The prompt's answer, used only in the prompted rows.
    const QString chosen = m_dir->filePath(QStringLiteral("named.") + suffix);
    m_prompts->saveName = chosen;
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    QVERIFY(!writer.hasFailed());
    for (int n = 1; n <= 3; ++n)
        QVERIFY(writer.takeSnapshot(page(n)));
    // Links planted meanwhile under the name the file is moved to, and under every name made of
    // the stamps of the next seconds.
    QStringList links{QFileInfo(writer.outputPath()).fileName()};
    // Links are planted under the names the end might take in the next ten seconds: for a prompted
    // set its hidden base with "_<stamp>", otherwise "Class_<stamp>".
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = 0; second <= 10; ++second) {
        const QString stamp = now.addSecs(second).toString(QStringLiteral("yyyyMMdd_hhmmss"));
        links << (promptName ? QFileInfo(writer.outputPath()).completeBaseName() + '_' + stamp + '.' + suffix
                             : QStringLiteral("Class_") + stamp + '.' + suffix);
    }
    // The set's own name "Class_<stamp>" may equal the name of second 0; a second symlink there
    // would fail.
    links.removeDuplicates();
    for (const QString& link : qAsConst(links))
        linkToNowhere(m_files, link);

    const QStringList files = writer.end();
    QVERIFY2(!writer.hasFailed(), qPrintable(writer.errorString()));
    QCOMPARE(files.size(), 1);
    // A prompted set ends at the chosen name outside m_files.
    if (promptName)
        QCOMPARE(files.first(), chosen);
    QCOMPARE(pagesIn(files.first(), formatId), 3);
    // Every link is still a link: not replaced, removed or followed.
    for (const QString& link : qAsConst(links))
        QVERIFY2(QFileInfo(QDir(m_files).filePath(link)).isSymLink(), qPrintable(link));
    QStringList expected = links;
    if (!promptName)
        expected << QFileInfo(files.first()).fileName();
    expected.sort();
    // System is needed to list dangling links.
    QCOMPARE(QDir(m_files).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), expected);
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::failedLastMoveKeepsThePages_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("promptName");
    QTest::addColumn<QString>("refusal");
    for (const QString& refusal : {QStringLiteral("link refused"), QStringLiteral("no links, rename refused"),
             QStringLiteral("no free name")}) {
        QTest::addRow("pdf, %s", qPrintable(refusal)) << "text/pdf" << false << refusal;
        QTest::addRow("tiff, %s", qPrintable(refusal)) << "image/tiff" << false << refusal;
    }
    QTest::newRow("pdf named at its end, link refused") << "text/pdf" << true << "link refused";
    QTest::newRow("tiff named at its end, no free name") << "image/tiff" << true << "no free name";
    // Complete under its hidden name, the set cannot go where the user chose.
    QTest::newRow("pdf named at its end, chosen name refused") << "text/pdf" << true << "chosen name refused";
}

void TestSnapSetWriters::failedLastMoveKeepsThePages()
{
    QFETCH(QString, formatId);
    QFETCH(bool, promptName);
    QFETCH(QString, refusal);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, promptName);
    const QString chosen = m_dir->filePath(QStringLiteral("named"));
    m_prompts->saveName = chosen;
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    // For a prompted set the output path is the hidden name it waits under, as the chosen-name row
    // shows; its suffix completes the chosen name.
    const QString planned = writer.outputPath();
    // A security policy that refuses hard links; a file system with neither hard links nor a
    // rename that refuses to replace; another program taking every name first.
    filemoves::FileCalls calls = filemoves::FileCalls::system();
    // In that row only the final link to the chosen name is refused.
    const bool onlyChosenName = refusal == QLatin1String("chosen name refused");
    // Tells whether a link's target name starts with a dot.
    const auto toHiddenName = [](const char* to) { return QFileInfo(QFile::decodeName(to)).fileName().startsWith('.'); };
    // Only in the chosen-name row do links to hidden names go through, so the set can reach its
    // hidden waiting name.
    calls.link = [&](const char* from, const char* to) {
        if (onlyChosenName && toHiddenName(to))
            return ::link(from, to);
        // EEXIST when no name is free, EPERM where links are unsupported, EACCES where they are
        // refused.
        errno = refusal == QLatin1String("no free name") ? EEXIST : refusal == QLatin1String("no links, rename refused") ? EPERM : EACCES;
        return -1;
    };
    // EACCES in the row without links; elsewhere EINVAL, as from a file system that does not
    // support this rename, so the move cannot fall back on it.
    calls.renameNoReplace = [&](const char*, const char*) {
        errno = refusal == QLatin1String("no links, rename refused") ? EACCES : EINVAL;
        return -1;
    };
    // The construction above used the real calls, so the partial file already exists; the refusals
    // act on the pages and the end.
    writer.setFileCalls(calls);
    for (int n = 1; n <= 3; ++n)
        QVERIFY(writer.takeSnapshot(page(n)));
    const QStringList growing = entries(m_files);
    QCOMPARE(growing.size(), 1);
    const QString partial = QDir(m_files).filePath(growing.first());

    // end keeps nothing, and the reject after it must not remove the pages.
    QCOMPARE(writer.end(), QStringList());
    writer.reject();
    QVERIFY(writer.hasFailed());
    // The pages stay complete under the set's hidden name, which stays recorded, and the user is
    // told where they are.
    const QStringList left = entries(m_files);
    QCOMPARE(left.size(), 1);
    const QString kept = QDir(m_files).filePath(left.first());
    // In the chosen-name row the file waits under the hidden name; otherwise the pages stay in the
    // partial file itself.
    if (onlyChosenName)
        QCOMPARE(left.first(), QFileInfo(planned).fileName());
    else
        QCOMPARE(kept, partial);
    QCOMPARE(pagesIn(kept, formatId), 3);
    // The kept file stays recorded, so the next start finds it.
    QCOMPARE(partialFiles(), QStringList{kept});
    // A prompted set's target is the chosen name completed with the set's suffix, e.g.
    // "named.pdf".
    const QString target = promptName ? chosen + '.' + QFileInfo(planned).suffix() : planned;
    // The reason is EEXIST when no name was free and EACCES otherwise: in the row without links
    // the rename's EACCES is shown, not the link's EPERM, and in the other rows the link's EACCES,
    // not the rename's EINVAL.
    QCOMPARE(writer.errorString(), QStringLiteral("Could not save %1 (%2). The pages are kept in %3.")
                                       .arg(target,
                                           refusal == QLatin1String("no free name") ? QString::fromLocal8Bit(std::strerror(EEXIST))
                                                                                    : QString::fromLocal8Bit(std::strerror(EACCES)),
                                           kept));

    // A later start puts them where the user sees them.
    const QStringList recovered = SnapSetRecovery::recover(m_settings.get());
    // Recovery, with the real calls, places the pages where the user sees them.
    QCOMPARE(recovered.size(), 1);
    QCOMPARE(pagesIn(recovered.first(), formatId), 3);
    QCOMPARE(entries(m_files), QStringList{QFileInfo(recovered.first()).fileName()});
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::setAlreadyInPlaceIsOnlyUnlinkedFromItsPartialName_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("promptName");
    // The hidden name it was to have was taken by the end: it went to a free name beside that.
    QTest::addColumn<bool>("stagedNameTaken");
    QTest::newRow("pdf") << "text/pdf" << false << false;
    QTest::newRow("tiff") << "image/tiff" << false << false;
    QTest::newRow("pdf waiting for its name") << "text/pdf" << true << false;
    QTest::newRow("tiff waiting for its name") << "image/tiff" << true << false;
    QTest::newRow("pdf waiting for its name, beside its taken one") << "text/pdf" << true << true;
}

void TestSnapSetWriters::setAlreadyInPlaceIsOnlyUnlinkedFromItsPartialName()
{
    QFETCH(QString, formatId);
    QFETCH(bool, promptName);
    QFETCH(bool, stagedNameTaken);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    QString finished;
    {
        // A normal set, ended in its own scope before the crash is staged.
        SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
        for (int n = 1; n <= 3; ++n)
            QVERIFY(writer.takeSnapshot(testsupport::noisyPicture(60, 40, quint32(n))));
        const QStringList files = writer.end();
        QCOMPARE(files.size(), 1);
        finished = files.first();
    }
    // A set to be named waits under a hidden name once its file is complete.
    const QFileInfo info(finished);
    // A prompted set waits under ".<name>" beside it, or with stagedNameTaken under a free hidden
    // name from generateFileName.
    const QString staged = promptName ? QDir(m_files).filePath('.' + info.fileName()) : finished;
    const QString placed = stagedNameTaken
        ? SnapshotManager::generateFileName(QDir(m_files), '.' + info.completeBaseName(), info.suffix(), true)
        : staged;
    if (promptName)
        QVERIFY(QFile::rename(finished, placed));
    // A crash between the hard link of the move and the removal of the partial name.
    const QString partial = QDir(m_files).filePath('.' + QFileInfo(staged).fileName() + QStringLiteral(".Killed")
                                                   + SnapSetRecovery::PartialTag);
    // The partial name is built from the staged name, e.g. "." + "Class_<stamp>.pdf" + ".Killed"
    // and the tag, while the link goes to the file where it actually lies, so both names share one
    // inode.
    QCOMPARE(::link(QFile::encodeName(placed).constData(), QFile::encodeName(partial).constData()), 0);
    // Recorded like the partial file of a set in progress.
    SnapSetRecovery::addPartialFile(m_settings.get(), partial);
    const QByteArray bytes = testsupport::fileContents(placed);

    const QStringList recovered = SnapSetRecovery::recover(m_settings.get());
    // Where the user sees it: as it was, under one name.
    QCOMPARE(recovered, QStringList{finished});
    // Recovery found the file already complete and only dropped the partial name, bringing a
    // prompted set to its visible name; the bytes are unchanged.
    QCOMPARE(testsupport::fileContents(finished), bytes);
    QCOMPARE(entries(m_files), QStringList{info.fileName()});
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(finished).constData(), &status), 0);
    // One link left: the partial name is gone.
    QCOMPARE(status.st_nlink, nlink_t(1));
    QCOMPARE(pagesIn(finished, formatId), 3);
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::largeTiffSetUsesBigTiff_data()
{
    QTest::addColumn<int>("expectedPages");
    QTest::addColumn<int>("version");
    // No expected count: classic.
    QTest::newRow("unknown count") << 0 << 42;
    QTest::newRow("short timer set") << 20 << 42;
    // 160 x 120 ARGB pages estimated at 76800 bytes each: past the limit from about 55000 pages.
    QTest::newRow("long timer set") << 80000 << 43;
}

void TestSnapSetWriters::largeTiffSetUsesBigTiff()
{
    QFETCH(int, expectedPages);
    QFETCH(int, version);
    set(SGroup::SnapSetFile, SKey::ImageFormat, QStringLiteral("image/tiff"));
    // The third argument tells the writer how many pages to expect, so it can choose BigTIFF from
    // the start.
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get(), expectedPages);
    QVERIFY(writer.takeSnapshot(page(1)));
    QVERIFY(writer.takeSnapshot(page(2)));
    const QStringList files = writer.end();
    QCOMPARE(files.size(), 1);
    // 80000 x 76800 bytes is about 6.1 GB, past the 4 GiB a classic file's 32-bit offsets reach;
    // 20 pages make about 1.5 MB.
    QCOMPARE(tiffVersion(files.first()), version);
    QCOMPARE(testsupport::tiffDirectoryCount(files.first()), 2);
    QImageReader reader(files.first());
    // The reader takes both versions and sees two pages of the original size.
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.read().size(), QSize(160, 120));

    // About 400 pages of 4K pass the limit of a classic file; 150 do not.
    QVERIFY(TiffPageWriter::needsBigTiff(QSize(3840, 2160), 3, 400));
    // 3840 x 2160 x 3 bytes is about 24.9 MB a page: 150 pages make about 3.7 GB, 400 about 10 GB.
    QVERIFY(!TiffPageWriter::needsBigTiff(QSize(3840, 2160), 3, 150));
    // A count of zero, meaning unknown, does not ask for BigTIFF up front, even for 4K pages.
    QVERIFY(!TiffPageWriter::needsBigTiff(QSize(3840, 2160), 3, 0));
}

void TestSnapSetWriters::growingTiffChangesToBigTiffBeforeTheLimit()
{
    // A 100 x 80 page of noise takes about 33 KB and may take 40 KB: page 5 would take the
    // first file past its lowered limit; three pages stay well below the second's.
    const QString file = m_dir->filePath(QStringLiteral("grown.tif"));
    const QString small = m_dir->filePath(QStringLiteral("small.tif"));
    for (const QString& path : {file, small}) {
        // A separate I/O object for each file, with its own lowered classic limit.
        MultiTiffImageIO io;
        io.setClassicSizeLimit(path == file ? 150000 : 200000);
        QVERIFY(io.begin(path));
        for (int n = 1; n <= (path == file ? 9 : 3); ++n)
            QVERIFY2(io.addPage(testsupport::noisyPicture(100, 80, quint32(n))), qPrintable(io.errorString()));
        QVERIFY2(io.end(), qPrintable(io.errorString()));
    }
    QCOMPARE(tiffVersion(small), 42);
    // Only the file that grew past its limit turned into BigTIFF.
    QCOMPARE(tiffVersion(file), 43);
    const auto pages = readTiffPages(file);
    QCOMPARE(pages.size(), 9);
    // Pages before and after the change read back exactly: the first, the fourth and the ninth.
    for (int index : {0, 3, 8})
        QCOMPARE(pages[index].pixels.convertToFormat(QImage::Format_RGB32), testsupport::noisyPicture(100, 80, quint32(index + 1)));
    // Names containing ".tif": no temporary file of the change is left.
    QCOMPARE(entries(m_dir->path()).filter(QStringLiteral(".tif")), (QStringList{QStringLiteral("grown.tif"), QStringLiteral("small.tif")}));
}

void TestSnapSetWriters::failedPageKeepsEarlierPagesInTheFile_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("promptName");
    // What the user learns of the pages before the failure; a set still to be named keeps them
    // only once it has a name.
    QTest::addColumn<QString>("told");
    QTest::newRow("pdf") << "text/pdf" << false << "The 2 pages before it are kept.";
    QTest::newRow("tiff") << "image/tiff" << false << "The 2 pages before it are kept.";
    QTest::newRow("named tiff") << "image/tiff" << true
                                << "The snap set ends with the 2 pages before it: name the file to keep them, or cancel "
                                   "to discard them.";
}

void TestSnapSetWriters::failedPageKeepsEarlierPagesInTheFile()
{
    QFETCH(QString, formatId);
    QFETCH(bool, promptName);
    QFETCH(QString, told);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, promptName);
    const QString chosen = QDir(m_files).filePath(QStringLiteral("kept.") + (formatId == QLatin1String("text/pdf") ? "pdf" : "tif"));
    m_prompts->saveName = chosen;
    QVERIFY(QDir().mkpath(m_files));
    // Small noise, so the second page can be compared exactly after reading back.
    const QImage second = testsupport::noisyPicture(40, 30);
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    QStringList files;
    {
        // Room for two small pages and the end of the file, not for a third page of noise.
        FileSizeLimit limit(300 * 1024);
        QVERIFY(writer.takeSnapshot(page(1)));
        QVERIFY(writer.takeSnapshot(second));
        // A page of 800 x 600 noise cannot fit under the limit.
        QVERIFY(!writer.takeSnapshot(testsupport::noisyPicture(800, 600)));
        QVERIFY(writer.hasFailed());
        // After a failure further pages are refused.
        QVERIFY(!writer.takeSnapshot(page(4)));
        // end runs under the limit too, so the file must be finished within it.
        files = writer.end();
    }
    // "File too large" is the system's text for EFBIG.
    QVERIFY2(writer.errorString().contains(QLatin1String("page 3")) && writer.errorString().contains(QLatin1String("File too large"))
            && writer.errorString().endsWith(told),
        qPrintable(writer.errorString()));
    QCOMPARE(files.size(), 1);
    // Prompted, the pages go to the chosen name.
    if (promptName)
        QCOMPARE(files.first(), chosen);
    if (formatId == QLatin1String("text/pdf")) {
        QString complaints;
        QCOMPARE(testsupport::pdfPageCount(files.first(), &complaints), 2);
        // The PDF reader finds nothing to complain of: the file was finished properly after page
        // 2.
        QCOMPARE(complaints, QString());
    } else {
        const auto pages = readTiffPages(files.first());
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages[1].pixels.convertToFormat(QImage::Format_RGB32), second);
    }
    // Only the final file; no partial file left.
    QCOMPARE(entries(m_files), QStringList{QFileInfo(files.first()).fileName()});
}

void TestSnapSetWriters::setToBeNamedEndedUnaskedAfterAFailedPageSaysWhereItsPagesWait_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<int>("kept");
    QTest::newRow("pdf, 2 pages") << "text/pdf" << 2;
    QTest::newRow("tiff, 2 pages") << "image/tiff" << 2;
    QTest::newRow("pdf, 1 page") << "text/pdf" << 1;
}

void TestSnapSetWriters::setToBeNamedEndedUnaskedAfterAFailedPageSaysWhereItsPagesWait()
{
    QFETCH(QString, formatId);
    QFETCH(int, kept);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    set(SGroup::SnapSetFile, SKey::PromptName, true);
    QVERIFY(QDir().mkpath(m_files));
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    {
        // Room for small pages and the end of the file, not for a page of noise.
        FileSizeLimit limit(300 * 1024);
        for (int n = 1; n <= kept; ++n)
            QVERIFY(writer.takeSnapshot(page(n)));
        // The page after the kept ones fails under the limit.
        QVERIFY(!writer.takeSnapshot(testsupport::noisyPicture(800, 600)));
    }
    // What the user reads before the name is asked.
    QVERIFY2(writer.errorString().contains(QLatin1String("or cancel to discard")), qPrintable(writer.errorString()));
    // endUnasked ends the set without a dialog and keeps nothing yet.
    QVERIFY(writer.endUnasked().isEmpty());
    QCOMPARE(m_prompts->saveAsked, 0);

    // Nobody was asked: the text says where the pages are, and which name the next start gives them.
    const QStringList hidden = entries(m_files);
    QCOMPARE(hidden.size(), 1);
    const QString staged = QDir(m_files).filePath(hidden.first());
    // The pages wait under the hidden partial name, still recorded for the next start.
    QCOMPARE(partialFiles(), QStringList{staged});
    const QString error = writer.errorString();
    // The text begins with the failed page's number, e.g. page 3 after two kept.
    QVERIFY2(error.startsWith(QStringLiteral("Could not add page %1 to the snap set: File too large.").arg(kept + 1)),
        qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("cancel")) && !error.contains(QLatin1String("name the file")), qPrintable(error));
    // Recovering now does what the next start would, and gives the name the text promised.
    const QStringList recovered = SnapSetRecovery::recover(m_settings.get());
    QCOMPARE(recovered.size(), 1);
    // One page gets the singular text, more the plural: "the page before it" or "the 2 pages
    // before it".
    const QString told = kept == 1
        ? QStringLiteral("The snap set ends with the page before it, kept in %1: the next start of the program saves it as %2.")
              .arg(staged, recovered.first())
        : QStringLiteral("The snap set ends with the %1 pages before it, kept in %2: the next start of the program saves "
                         "them as %3.")
              .arg(kept)
              .arg(staged, recovered.first());
    QVERIFY2(error.endsWith(told), qPrintable(error + QStringLiteral("\nexpected the end: ") + told));
    // The recovered file holds exactly the kept pages, and the entry is gone.
    QCOMPARE(pagesIn(recovered.first(), formatId), kept);
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::fileAtItsSizeLimitKeepsEveryPageBefore_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::newRow("pdf") << "text/pdf";
    QTest::newRow("tiff") << "image/tiff";
}

void TestSnapSetWriters::fileAtItsSizeLimitKeepsEveryPageBefore()
{
    QFETCH(QString, formatId);
    constexpr int Pages = 5;
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    // The child reads the format from the settings file, so it is written out first.
    m_settings->sync();
    // A child of its own, since the size limit holds for every file of the process.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(WriteSetUntilFullArgument), m_settings->fileName(), QString::number(Pages)});
    // A minute for the child to write its pages and end.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(child.exitCode() == 0, qPrintable(said));

    // MultilineOption lets ^ and $ match each line; the first "Saved:" line gives the file.
    const QRegularExpressionMatch saved =
        QRegularExpression(QStringLiteral("^Saved: (.*)$"), QRegularExpression::MultilineOption).match(said);
    QVERIFY2(saved.hasMatch(), qPrintable(said));
    const QString file = saved.captured(1);
    // The text names page 6, the EFBIG text and the five pages kept.
    QVERIFY2(said.contains(QStringLiteral("page %1").arg(Pages + 1)) && said.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))
            && said.contains(QStringLiteral("%1 pages before it are kept").arg(Pages)),
        qPrintable(said));
    if (formatId == QLatin1String("text/pdf")) {
        QString complaints;
        QCOMPARE(testsupport::pdfPageCount(file, &complaints), Pages);
        QCOMPARE(complaints, QString());
    } else {
        QCOMPARE(testsupport::strictTiffPageCount(file), Pages);
    }
    // Only the saved file is left, and no entry.
    QCOMPARE(entries(m_files), QStringList{QFileInfo(file).fileName()});
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::interruptedFileIsCutBackToItsCompletePages_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<int>("pagesAdded");
    // Removed from the end of the page data, before the PDF's trailing zeros.
    QTest::addColumn<int>("cut");  // bytes missing at the end, as when the kill came earlier
    QTest::addColumn<int>("expectedPages");
    // A PDF page is complete in the file once it is added.
    QTest::newRow("pdf") << "text/pdf" << 4 << 0 << 4;
    QTest::newRow("pdf cut in the last picture") << "text/pdf" << 4 << 300 << 3;
    // One page cut short: nothing to keep, so nothing comes out.
    QTest::newRow("pdf without a complete page") << "text/pdf" << 1 << 300 << 0;
    QTest::newRow("tiff") << "image/tiff" << 4 << 0 << 4;
    // The third page's directory links to a fourth that is not all there.
    QTest::newRow("tiff cut in the last directory") << "image/tiff" << 4 << 10 << 3;
    // A cut of 3000 bytes reaches into the last page's strips.
    QTest::newRow("tiff cut in the last strips") << "image/tiff" << 4 << 3000 << 3;
}

void TestSnapSetWriters::interruptedFileIsCutBackToItsCompletePages()
{
    QFETCH(QString, formatId);
    QFETCH(int, pagesAdded);
    QFETCH(int, cut);
    QFETCH(int, expectedPages);
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    const QString suffix = formatId == QLatin1String("text/pdf") ? QStringLiteral("pdf") : QStringLiteral("tif");
    // The writer creates and records a partial file of its own.
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    for (int n = 1; n <= pagesAdded; ++n)
        QVERIFY(writer.takeSnapshot(testsupport::noisyPicture(60, 40, quint32(n))));
    const QStringList growing = entries(m_files);
    QCOMPARE(growing.size(), 1);
    // A set still written is left alone.
    QVERIFY(SnapSetRecovery::recover(m_settings.get()).isEmpty());
    // Recovery left the open set's file alone even though it is listed.
    QCOMPARE(entries(m_files), growing);

    QFile grown(QDir(m_files).filePath(growing.first()));
    QVERIFY(grown.open(QIODevice::ReadOnly));
    const QByteArray bytes = grown.readAll();
    // The pages of a PDF are followed by the zeros of the room kept for its ending. A kill while
    // the last page was written left that page cut short in front of them.
    qint64 pagesEnd = bytes.size();
    // Trailing zeros are skipped: page data ending at byte 50000 followed by zeros gives pagesEnd
    // 50000, and a cut of 300 then drops bytes 49700 to 49999 while the zeros follow at once.
    while (suffix == QLatin1String("pdf") && pagesEnd > 0 && bytes.at(int(pagesEnd) - 1) == '\0')
        --pagesEnd;
    // The cut must stay within the page data.
    QVERIFY(pagesEnd > cut);
    // The partial form ".Lesson.<suffix>.Killed.partial"; recovery gives it "Lesson.<suffix>".
    QFile left(QDir(m_files).filePath(QStringLiteral(".Lesson.") + suffix + QStringLiteral(".Killed.partial")));
    QVERIFY(left.open(QIODevice::WriteOnly));
    // TIFF has no trailing zeros here, so pagesEnd is the file's size and the cut takes the file's
    // last bytes.
    const QByteArray killed = bytes.left(int(pagesEnd - cut)) + bytes.mid(int(pagesEnd));
    QCOMPARE(left.write(killed), qint64(killed.size()));
    left.close();
    // Rejecting removes the writer's own partial file and its entry, so only the entry added next
    // stays.
    writer.reject();
    QVERIFY(partialFiles().isEmpty());
    SnapSetRecovery::addPartialFile(m_settings.get(), left.fileName());

    const QStringList recovered = SnapSetRecovery::recover(m_settings.get());
    QVERIFY(partialFiles().isEmpty());
    // With no complete page the partial file is removed, its entry forgotten and no file made.
    if (expectedPages == 0) {
        QVERIFY(recovered.isEmpty());
        QVERIFY(entries(m_files).isEmpty());
        return;
    }
    const QString target = QDir(m_files).filePath(QStringLiteral("Lesson.") + suffix);
    QCOMPARE(recovered, QStringList{target});
    QCOMPARE(entries(m_files), QStringList{QFileInfo(target).fileName()});
    if (suffix == QLatin1String("pdf")) {
        QString complaints;
        QCOMPARE(testsupport::pdfPageCount(target, &complaints), expectedPages);
        QCOMPARE(complaints, QString());
    } else {
        QCOMPARE(testsupport::strictTiffPageCount(target), expectedPages);
        const auto pages = readTiffPages(target);
        QCOMPARE(pages.size(), expectedPages);
        // The last recovered page is the last complete one written, e.g. page 3 of 4.
        QCOMPARE(pages.last().pixels.convertToFormat(QImage::Format_RGB32),
            testsupport::noisyPicture(60, 40, quint32(expectedPages)));
    }
}

// The live set's partial file is copied, not moved, so the writer's reject still finds and removes
// its own; the copy under name is recorded as this program's partial file.
QString TestSnapSetWriters::interruptedSet(const QString& formatId, int pages, const QString& name)
{
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    SingleFileSnapSetWriter writer(m_manager.get(), m_settings.get());
    for (int n = 1; n <= pages; ++n)
        writer.takeSnapshot(testsupport::noisyPicture(60, 40, quint32(n)));
    // Only names ending ".partial" are taken for the set's file.
    const QStringList growing = entries(m_files).filter(QRegularExpression(QStringLiteral("\\.partial$")));
    const QString left = QDir(m_files).filePath(name);
    if (growing.size() == 1)
        QFile::copy(QDir(m_files).filePath(growing.first()), left);
    writer.reject();
    SnapSetRecovery::addPartialFile(m_settings.get(), left);
    return left;
}

void TestSnapSetWriters::killedSetKeepsEveryPageItCounted_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::newRow("pdf") << "text/pdf";
    QTest::newRow("tiff") << "image/tiff";
}

void TestSnapSetWriters::killedSetKeepsEveryPageItCounted()
{
    QFETCH(QString, formatId);
    constexpr int Pages = 3;
    set(SGroup::SnapSetFile, SKey::ImageFormat, formatId);
    // The child reads the format from the settings file.
    m_settings->sync();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(WriteSetUntilKilledArgument), m_settings->fileName(), QString::number(Pages)});
    QVERIFY(child.waitForStarted());
    // On any early return the child is killed and reaped, so no child outlives a failed test.
    const auto killChild = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished();
    });
    QByteArray said;
    // Reads until the line for the last page; each wait gives up after 30 seconds, showing what
    // was said so far.
    while (!said.contains("Pages: " + QByteArray::number(Pages))) {
        QVERIFY2(child.waitForReadyRead(30000), said.constData());
        said += child.readAll();
    }

    // Another start of the program while the child still writes leaves its file alone.
    const QStringList growing = entries(m_files);
    QCOMPARE(growing.size(), 1);
    const QString partial = QDir(m_files).filePath(growing.first());
    QCOMPARE(partialFiles(), QStringList{partial});
    const QByteArray bytes = testsupport::fileContents(partial);
    // The entry is listed and the file complete up to its pages, yet recovery does nothing while
    // the child holds the set open.
    QVERIFY(SnapSetRecovery::recover(m_settings.get()).isEmpty());
    QCOMPARE(entries(m_files), growing);
    QCOMPARE(testsupport::fileContents(partial), bytes);
    QCOMPARE(partialFiles(), QStringList{partial});

    // SIGKILL gives the child no chance to end the set or clean up.
    QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
    QVERIFY(child.waitForFinished(10000));
    // CrashExit confirms a kill, not a normal end.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QStringList recovered = SnapSetRecovery::recover(m_settings.get());
    QCOMPARE(recovered.size(), 1);
    if (formatId == QLatin1String("text/pdf")) {
        QString complaints;
        QCOMPARE(testsupport::pdfPageCount(recovered.first(), &complaints), Pages);
        QCOMPARE(complaints, QString());
    } else {
        const auto pages = readTiffPages(recovered.first());
        QCOMPARE(pages.size(), Pages);
        // The last page read back is the last one the child reported.
        QCOMPARE(pages.last().pixels.convertToFormat(QImage::Format_RGB32), testsupport::noisyPicture(60, 40, Pages));
    }
    QCOMPARE(entries(m_files), QStringList{QFileInfo(recovered.first()).fileName()});
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::recoveryLeavesOtherFilesAlone()
{
    // Three of the program's own: one with pages, two without a complete page, one of them cut
    // in its header.
    const QString own = interruptedSet(QStringLiteral("text/pdf"), 2, QStringLiteral(".Lesson.pdf.Killed.partial"));
    // A PDF header and an object cut short: no complete page.
    const QString empty = QDir(m_files).filePath(QStringLiteral(".Empty.pdf.NoPage.partial"));
    testsupport::writeFileContents(empty, QByteArray("%PDF-1.4\n1 0 obj\n<<\n/Title"));
    SnapSetRecovery::addPartialFile(m_settings.get(), empty);
    const QString header = QDir(m_files).filePath(QStringLiteral(".Header.pdf.NoPage.partial"));
    // Only the header line and a '%'.
    testsupport::writeFileContents(header, QByteArray("%PDF-1.4\n%"));
    SnapSetRecovery::addPartialFile(m_settings.get(), header);
    // Files of other programs under names like those of the partial files.
    const QString noise = QDir(m_files).filePath(QStringLiteral(".noise.pdf.abcdef.partial"));
    const QImage random = testsupport::noisyPicture(40, 30);
    // Raw pixels of noise, not a document.
    testsupport::writeFileContents(noise, QByteArray(reinterpret_cast<const char*>(random.constBits()), int(random.sizeInBytes())));
    const QString otherPdf = QDir(m_files).filePath(QStringLiteral(".other.pdf.Ab12Cd.partial"));
    {
        // A complete three-page PDF that is not listed: a valid document under a partial-like name
        // must stay as it is.
        QPdfWriter pdf(otherPdf);
        QPainter painter(&pdf);
        for (int n = 0; n < 3; ++n) {
            if (n > 0)
                pdf.newPage();
            painter.drawText(QPointF(100, 100), QString::number(n + 1));
        }
    }
    QCOMPARE(testsupport::pdfPageCount(otherPdf), 3);
    const QString otherTiff = QDir(m_files).filePath(QStringLiteral(".other.tif.Zz9Yy8.partial"));
    {
        MultiTiffImageIO tiff;
        // A complete two-page TIFF, likewise unlisted.
        QVERIFY(tiff.begin(otherTiff) && tiff.addPage(page(1)) && tiff.addPage(page(2)) && tiff.end());
    }
    // Contents before recovery, compared after it.
    const QHash<QString, QByteArray> before{{noise, testsupport::fileContents(noise)}, {otherPdf, testsupport::fileContents(otherPdf)}, {otherTiff, testsupport::fileContents(otherTiff)}};

    const QStringList recovered = SnapSetRecovery::recover(m_settings.get());
    // Only the listed set with pages becomes a file: "Lesson.pdf" from
    // ".Lesson.pdf.Killed.partial".
    QCOMPARE(recovered, QStringList{QDir(m_files).filePath(QStringLiteral("Lesson.pdf"))});
    QCOMPARE(testsupport::pdfPageCount(recovered.first()), 2);
    // The listed files are removed, those without a page included.
    QVERIFY(!QFileInfo::exists(own));
    QVERIFY(!QFileInfo::exists(empty));
    QVERIFY(!QFileInfo::exists(header));
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        QVERIFY2(testsupport::fileContents(file.key()) == file.value(), qPrintable(file.key()));
    // Lesson.pdf and the three unlisted files.
    QCOMPARE(entries(m_files).size(), 4);
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::programsChangingThePartialListAtOnceKeepEveryEntry()
{
    // Both children open the same INI file, so pending changes go to disk first.
    m_settings->sync();
    // Two children, "set0" and "set1", each given the settings file and the folder.
    testsupport::LockstepChildren children(2, [this](int index) {
        return QStringList{QString::fromLatin1(ChangePartialListArgument), m_settings->fileName(), m_files,
                           QStringLiteral("set%1").arg(index)};
    });
    QString transcript;
    QVERIFY2(children.allSaid("ready", &transcript), qPrintable(transcript));
    // Releases both children to add their entries at once.
    children.go();
    QVERIFY2(children.allSaid("added", &transcript), qPrintable(transcript));
    const QStringList recorded = partialFiles();
    // 200 entries, all distinct: no add was lost to the other child's write.
    QCOMPARE(recorded.size(), 2 * PartialsPerChild);
    QCOMPARE(QSet<QString>(recorded.begin(), recorded.end()).size(), 2 * PartialsPerChild);
    // Both now remove theirs; the list must end empty and each child must exit with 0.
    children.go();
    QVERIFY(children.allSucceeded());
    QCOMPARE(partialFiles(), QStringList());
}

void TestSnapSetWriters::recoveryWithoutHardLinks_data()
{
    QTest::addColumn<bool>("renameRefusesFlag");  // neither hard links nor a rename that refuses to replace
    QTest::addColumn<bool>("nameTakenMeanwhile");
    QTest::newRow("no hard links (FAT)") << false << false;
    QTest::newRow("no hard links, name taken meanwhile") << false << true;
    QTest::newRow("no hard links, no rename without replacing") << true << false;
}

void TestSnapSetWriters::recoveryWithoutHardLinks()
{
    QFETCH(bool, renameRefusesFlag);
    QFETCH(bool, nameTakenMeanwhile);
    // A two-page TIFF left as by a crash and recorded.
    const QString left = interruptedSet(QStringLiteral("image/tiff"), 2, QStringLiteral(".Lesson.tif.Killed.partial"));
    const QString plain = QDir(m_files).filePath(QStringLiteral("Lesson.tif"));
    SnapSetRecovery::FileCalls calls = SnapSetRecovery::FileCalls::system();
    // Every hard link fails with EPERM, as on a file system without them, so recovery must move by
    // renames.
    calls.link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    const auto systemRename = calls.renameNoReplace;
    int renames = 0;
    // Counts renames; in the name-taken row the first finds a file planted at its target just
    // before the real call.
    calls.renameNoReplace = [&](const char* from, const char* to) {
        ++renames;
        // Another program takes the free name just before the move.
        if (nameTakenMeanwhile && renames == 1)
            testsupport::writeFileContents(QFile::decodeName(to), "theirs");
        // With the flag the rename without replacing is unsupported too; the set must still reach
        // "Lesson.tif".
        if (renameRefusesFlag) {
            errno = EINVAL;
            return -1;
        }
        return systemRename(from, to);
    };

    const QStringList recovered = SnapSetRecovery::recover(m_settings.get(), calls);
    QCOMPARE(recovered.size(), 1);
    QVERIFY(!QFileInfo::exists(left));
    QCOMPARE(testsupport::strictTiffPageCount(recovered.first()), 2);
    // The planted file keeps the plain name and its contents, and the set took another name beside
    // it.
    if (nameTakenMeanwhile) {
        QCOMPARE(testsupport::fileContents(plain), QByteArray("theirs"));
        QVERIFY(recovered.first() != plain);
        QCOMPARE(entries(m_files).size(), 2);
    } else {
        QCOMPARE(recovered.first(), plain);
        QCOMPARE(entries(m_files), QStringList{QStringLiteral("Lesson.tif")});
    }
    QVERIFY(partialFiles().isEmpty());
}

void TestSnapSetWriters::pdfPastTwoGigabytesIsCutAfterItsLastPage()
{
    // 2 GiB + 64 MiB = 2214592512 bytes, more than a signed 32-bit offset holds, so everything
    // after the padding lies past 2^31.
    constexpr qint64 Padding = (qint64(1) << 31) + (qint64(64) << 20);
    QVERIFY(QDir().mkpath(m_files));
    // A three-page set as a crash after its last page leaves it...
    const QString finished = QDir(m_files).filePath(QStringLiteral("finished.pdf"));
    {
        PdfImageIO pdf;
        QVERIFY(pdf.begin(finished));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(pdf.addPage(testsupport::noisyPicture(60, 40, quint32(n))));
        QVERIFY(pdf.end());
    }
    const QByteArray whole = testsupport::fileContents(finished);
    // Start of the page tree's dictionary.
    const int pageTree = whole.indexOf("<<\n/Type /Pages\n");
    QVERIFY(pageTree > 0);
    // Cuts at the newline before the page tree's "obj" line: lastIndexOf searches back from before
    // the dictionary's own line, so the pages stay and the tree and all after it are lost.
    const QByteArray interrupted = whole.left(whole.lastIndexOf('\n', pageTree - 2) + 1);
    // ...with an object of more than 2 GiB before its pages, kept sparse on disk.
    const int afterCatalog = interrupted.indexOf("endobj\n", interrupted.indexOf("/Type /Catalog")) + 7;
    QVERIFY(afterCatalog > 7);
    // A stream object whose /Length is the padding, so the file stays readable as PDF.
    const QByteArray paddingStart = "999 0 obj\n<<\n/Length " + QByteArray::number(Padding) + "\n>>\nstream\n";
    const QByteArray paddingEnd = "\nendstream\nendobj\n";
    const QString partial = QDir(m_files).filePath(QStringLiteral(".Large.pdf.Killed.partial"));
    {
        QFile file(partial);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(interrupted.left(afterCatalog) + paddingStart) > 0);
        // Seeking past the end leaves a hole: where the file system supports sparse files the
        // padding takes no disk blocks.
        QVERIFY(file.seek(file.pos() + Padding));
        QVERIFY(file.write(paddingEnd + interrupted.mid(afterCatalog)) > 0);
    }
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(partial).constData(), &status), 0);
    // st_blocks counts 512-byte units; more than half the padding allocated means the hole was
    // filled.
    if (qint64(status.st_blocks) * 512 > Padding / 2)
        QSKIP("the file system here keeps no sparse files; the test would fill 2 GiB of disk");

    QString error;
    {
        QFile file(partial);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // repairFile works on the open descriptor and reports the pages it kept.
        QCOMPARE(PdfImageIO::repairFile(file.handle(), &error), 3);
    }
    QString complaints;
    // The cut file is a valid three-page PDF.
    QCOMPARE(testsupport::pdfPageCount(partial, &complaints), 3);
    QCOMPARE(complaints, QString());
}

// Makes the executable a program that recovers the snap sets listed in the settings file that
// follows and says each warning ("warning: ...") and each file made ("recovered: ...").
const char RecoverArgument[] = "--recover";

// Runs as a child so the parent can bound a recovery that might block. Warnings are caught while
// recover runs and printed after the recovered files; the exit code is 0 whatever was found.
int recoverSets(const QString& settingsPath)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    testsupport::MessageRecorder recorder;
    const QStringList recovered = SnapSetRecovery::recover(&settings);
    QTextStream out(stdout);
    for (const QString& file : recovered)
        out << "recovered: " << file << Qt::endl;
    for (const QString& warning : recorder.warnings())
        out << "warning: " << warning << Qt::endl;
    return 0;
}

void TestSnapSetWriters::partialNameOfSomethingElseIsForgottenUntouched_data()
{
    QTest::addColumn<QString>("kind");
    // What a link leads to: a path, "nowhere", or a user's file of that format, which the program
    // wrote and the user then added to.
    QTest::addColumn<QString>("target");
    // Where a user's file lies: beside the partial name under a hidden name of the user's own,
    // or in another folder.
    QTest::addColumn<bool>("hiddenBeside");
    // A FIFO needs no target.
    QTest::newRow("a FIFO") << "fifo" << "" << false;
    QTest::newRow("a link to a device") << "link" << "/dev/zero" << false;
    QTest::newRow("a link to nowhere") << "link" << "nowhere" << false;
    QTest::newRow("a link to a PDF") << "link" << "text/pdf" << false;
    QTest::newRow("a link to a TIFF") << "link" << "image/tiff" << false;
    // A repair would cut off what the user added; a move would take one of its names.
    QTest::newRow("a PDF's other name in another folder") << "hard link" << "text/pdf" << false;
    QTest::newRow("a TIFF's other name in another folder") << "hard link" << "image/tiff" << false;
    // A hard link from a hidden name beside the partial name.
    QTest::newRow("a PDF's hidden other name beside it") << "hard link" << "text/pdf" << true;
    QTest::newRow("a TIFF's hidden other name beside it") << "hard link" << "image/tiff" << true;
}

// Something other than the program's own file under a listed partial name (a FIFO would block an
// open for reading until a writer came; a link, even a hard one, leads to someone else's file)
// neither stops the recovery nor is touched, nor are its names; only its entry goes.
void TestSnapSetWriters::partialNameOfSomethingElseIsForgottenUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(bool, hiddenBeside);
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(m_files));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString suffix = target == QLatin1String("image/tiff") ? QStringLiteral("tif") : QStringLiteral("pdf");
    // ".Lesson.<suffix>.Ab12Cd" and the partial tag, as this program names its partial files.
    const QString partial =
        QDir(m_files).filePath(QStringLiteral(".Lesson.") + suffix + QStringLiteral(".Ab12Cd") + SnapSetRecovery::PartialTag);
    const QByteArray name = QFile::encodeName(partial);
    QByteArray targetBytes;
    // "nowhere" becomes a path in the other folder that is never created.
    if (target == QLatin1String("nowhere")) {
        target = QDir(elsewhere).filePath(QStringLiteral("nowhere"));
    } else if (target == QLatin1String("text/pdf") || target == QLatin1String("image/tiff")) {
        const QString formatId = target;
        // A user's two-page document: hidden ".notes" beside the partial name, or "Report" in the
        // other folder.
        target = hiddenBeside ? QDir(m_files).filePath(QStringLiteral(".notes.") + suffix)
                              : QDir(elsewhere).filePath(QStringLiteral("Report.") + suffix);
        std::unique_ptr<ImageIO2> writer;
        if (formatId == QLatin1String("text/pdf"))
            writer = std::make_unique<PdfImageIO>();
        else
            writer = std::make_unique<MultiTiffImageIO>();
        QVERIFY(writer->begin(target) && writer->addPage(page(1)) && writer->addPage(page(2)) && writer->end());
        QCOMPARE(pagesIn(target, formatId), 2);
        // Bytes after the end, which a repair would cut off.
        QFile file(target);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("notes of the user's own\n") > 0);
        file.close();
        // Recorded only for the user's documents; empty for the other rows.
        targetBytes = testsupport::fileContents(target);
    }
    // The partial name gets the row's kind: a FIFO, a symbolic link or a hard link to the target.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
    else
        QCOMPARE(::link(QFile::encodeName(target).constData(), name.constData()), 0);
    struct stat before {};
    // lstat looks at the name itself, not at what a link leads to.
    QCOMPARE(::lstat(name.constData(), &before), 0);
    SnapSetRecovery::addPartialFile(m_settings.get(), partial);
    QCOMPARE(partialFiles(), QStringList{partial});
    const QStringList filesBefore = entries(m_files);
    const QStringList elsewhereBefore = entries(elsewhere);

    // Half a minute is generous for a busy machine; a recovery that waits for the FIFO's writer never ends.
    const testsupport::ChildOutput recovery =
        testsupport::runThisExecutable({QString::fromLatin1(RecoverArgument), m_settings->fileName()});
    // ended is false when the child still ran when the wait gave up.
    QVERIFY2(recovery.ended, "the recovery did not end within half a minute");
    const QStringList& said = recovery.lines;
    // Exactly one line, a warning naming the partial file, and no "recovered:" line.
    QVERIFY2(said.size() == 1, qPrintable(said.join(QLatin1Char('\n'))));
    QVERIFY2(said.first().startsWith("warning: ") && said.first().contains(partial), qPrintable(said.first()));
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // Same inode, mode and link count: the entry was neither replaced nor unlinked.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    // Nothing moved to the set's name either, nor away from any name.
    QCOMPARE(entries(m_files), filesBefore);
    // No name was added or taken away in either folder.
    QCOMPARE(entries(elsewhere), elsewhereBefore);
    if (kind == QLatin1String("link")) {
        char linked[4096];
        const ssize_t length = ::readlink(name.constData(), linked, sizeof linked);
        QVERIFY(length > 0);
        // The link still holds the same text.
        QCOMPARE(QByteArray(linked, int(length)), QFile::encodeName(target));
    }
    if (kind == QLatin1String("hard link")) {
        struct stat other {};
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &other), 0);
        // The other name still names the same file.
        QCOMPARE(other.st_ino, before.st_ino);
    }
    if (!targetBytes.isEmpty())
        QVERIFY(testsupport::fileContents(target) == targetBytes);
    // Only the entry is gone.
    QCOMPARE(partialFiles(), QStringList());
}

void TestSnapSetWriters::partialNameTakenDuringTheRecoveryIsForgotten_data()
{
    QTest::addColumn<int>("takenAtCheck");
    QTest::newRow("before the repair") << 1;
    QTest::newRow("after the repair") << 2;
}

// Another file put under the partial name once the recovery has locked the set's file is not
// the file checked and repaired: it is neither moved to the set's name nor changed.
void TestSnapSetWriters::partialNameTakenDuringTheRecoveryIsForgotten()
{
    QFETCH(int, takenAtCheck);
    // A two-page set left as by a crash and recorded under ".Lesson.pdf.Killed.partial".
    const QString partial = interruptedSet(QStringLiteral("text/pdf"), 2, QStringLiteral(".Lesson.pdf.Killed.partial"));
    const QString theirs = m_dir->filePath(QStringLiteral("theirs.pdf"));
    const QByteArray theirBytes("another program's file\n");
    testsupport::writeFileContents(theirs, theirBytes);
    SnapSetRecovery::FileCalls calls = SnapSetRecovery::FileCalls::system();
    const auto systemLstat = calls.lstat;
    int checks = 0;
    // Each lstat of the partial name counts; at the check numbered takenAtCheck their file is
    // renamed over the name before the real lstat, so the name now leads to another inode. qFatal
    // ends the run if that rename fails, since the row would test nothing.
    calls.lstat = [&](const char* path, struct stat* status) {
        if (QFile::decodeName(path) == partial && ++checks == takenAtCheck
            && ::rename(QFile::encodeName(theirs).constData(), path) != 0)
            qFatal("could not put another file under %s: %s", path, std::strerror(errno));
        return systemLstat(path, status);
    };

    QStringList recovered;
    QStringList warnings;
    {
        testsupport::MessageRecorder recorder;
        recovered = SnapSetRecovery::recover(m_settings.get(), calls);
        warnings = recorder.warnings();
    }
    // The hook's check was reached.
    QVERIFY(checks >= takenAtCheck);
    QCOMPARE(recovered, QStringList());
    QVERIFY2(warnings.size() == 1 && warnings.first().contains(partial), qPrintable(warnings.join(QLatin1Char('\n'))));
    // Their bytes under the partial name: neither repaired nor moved.
    QCOMPARE(testsupport::fileContents(partial), theirBytes);
    // The rename replaced the set's own file, so only that one name remains in m_files.
    QCOMPARE(entries(m_files), QStringList{QFileInfo(partial).fileName()});
    QCOMPARE(partialFiles(), QStringList());
}

void TestSnapSetWriters::stopRequestEndsTheRecoveryAfterTheSetAtHand_data()
{
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<bool>("throughManager");
    QTest::newRow("after the first set") << false << false;
    QTest::newRow("after the first set, through the snapshot manager") << false << true;
    QTest::newRow("at once") << true << false;
}

// A stop asked for while the recovery works on a set ends it once that set is done: what it
// found done is no longer listed, and what it did not look at is, for the next start.
void TestSnapSetWriters::stopRequestEndsTheRecoveryAfterTheSetAtHand()
{
    QFETCH(bool, atOnce);
    QFETCH(bool, throughManager);
    QVERIFY(QDir().mkpath(m_files));
    // gone and vanished are listed with no file behind them; the list reads gone, first, vanished,
    // second.
    const QString gone = QDir(m_files).filePath(QStringLiteral(".Gone.pdf.Ab12Cd") + SnapSetRecovery::PartialTag);
    SnapSetRecovery::addPartialFile(m_settings.get(), gone);
    const QString first = interruptedSet(QStringLiteral("text/pdf"), 2, QStringLiteral(".First.pdf.Killed.partial"));
    const QString vanished = QDir(m_files).filePath(QStringLiteral(".Vanished.pdf.Ab12Cd") + SnapSetRecovery::PartialTag);
    SnapSetRecovery::addPartialFile(m_settings.get(), vanished);
    const QString second = interruptedSet(QStringLiteral("image/tiff"), 2, QStringLiteral(".Second.tif.Killed.partial"));
    const QStringList listed{gone, first, vanished, second};
    QCOMPARE(partialFiles(), listed);
    // The files' bytes before the recovery, to show what it did not touch.
    const QByteArray secondBytes = testsupport::fileContents(second);
    const QByteArray firstBytes = testsupport::fileContents(first);
    const QString firstPlaced = QDir(m_files).filePath(QStringLiteral("First.pdf"));

    int asked = 0;
    // Counts its calls; asks to stop at once, or as soon as First.pdf exists.
    const auto stopRequested = [&] {
        ++asked;
        return atOnce || QFileInfo::exists(firstPlaced);
    };
    QStringList recovered;
    if (throughManager) {
        // Through the manager the recovered files arrive in snapshotsAdded, whose first argument
        // is the list.
        QSignalSpy added(m_manager.get(), &SnapshotManager::snapshotsAdded);
        m_manager->recoverInterruptedSnapSets(stopRequested);
        QCOMPARE(added.size(), atOnce ? 0 : 1);
        if (!atOnce)
            recovered = added.first().first().toStringList();
    } else {
        recovered = SnapSetRecovery::recover(m_settings.get(), SnapSetRecovery::FileCalls::system(), stopRequested);
    }

    // Trace of the other rows: asked before gone (no), before first (no), before vanished (yes,
    // First.pdf exists): 3 calls, so the question comes before each entry. atOnce stops at the
    // first call.
    QCOMPARE(asked, atOnce ? 1 : 3);
    QCOMPARE(testsupport::fileContents(second), secondBytes);
    if (atOnce) {
        QCOMPARE(recovered, QStringList());
        QCOMPARE(testsupport::fileContents(first), firstBytes);
        // Nothing handled: all four entries remain.
        QCOMPARE(partialFiles(), listed);
        return;
    }
    QCOMPARE(recovered, QStringList{firstPlaced});
    QCOMPARE(pagesIn(firstPlaced, QStringLiteral("text/pdf")), 2);
    QVERIFY(!QFileInfo::exists(first));
    // gone was dropped as done with and first recovered; vanished and second wait for the next
    // start.
    QCOMPARE(partialFiles(), (QStringList{vanished, second}));
}

// As LUMORA_TEST_MAIN, but the executable also serves as the children of the tests above, which
// keep the parent's temporary home.
int main(int argc, char** argv)
{
    // Each child mode needs its flag and an exact argument count and is handled before Qt Test
    // sees the arguments; anything else runs the tests.
    if (argc == 3 && std::strcmp(argv[1], RecoverArgument) == 0) {
        // Recovery and the partial list draw nothing, so a QCoreApplication is enough.
        QCoreApplication app(argc, argv);
        return recoverSets(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 5 && std::strcmp(argv[1], ChangePartialListArgument) == 0) {
        QCoreApplication app(argc, argv);
        return changePartialList(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                 QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 4 && std::strcmp(argv[1], WriteSetUntilKilledArgument) == 0) {
        // Writers draw pages with QPainter and write documents, which need a QGuiApplication; the
        // offscreen platform lets that run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return writeSetUntilKilled(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    if (argc == 4 && std::strcmp(argv[1], WriteSetUntilFullArgument) == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return writeSetUntilFull(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    // Gives the test macros the source folder for finding test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::runTests<TestSnapSetWriters>(argc, argv);
}
#include "tst_snapsetwriters.moc"
