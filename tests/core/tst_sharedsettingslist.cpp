#include "core/fileflock.h"
#include "core/sharedsettingslist.h"
#include "core/systemerror.h"

#include "support/filecontents.h"
#include "support/listrecords.h"
#include "support/lockstepchildren.h"
#include "support/messagerecorder.h"
#include "support/processio.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the executable another copy of the program that holds the list lock beside the settings
// file that follows, as a copy stopped in a debugger would, until its standard input has a line
// or closes, or HoldSeconds have passed.
constexpr const char* HoldListLockArgument = "--hold-list-lock";
constexpr int HoldSeconds = 30;

int holdListLock(const QString& settingsFile)
{
    const FileFlock lock = FileFlock::waitFor(settingsFile + QStringLiteral(".listlock"), std::chrono::seconds(60));
    if (!lock.held())
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    ::poll(&input, 1, HoldSeconds * 1000);
    return 0;
}

// Makes the executable another copy of the program that changes the list: it adds and removes
// the entries that follow (none when empty), then says "read" and waits for the test's word
// before the change goes on to be written, as a copy stalled between its read and its write.
constexpr const char* StalledChangeArgument = "--stalled-change";
const QString Key = QStringLiteral("shared/entries");

int changeStalled(const QString& settingsFile, const QString& entryToAdd, const QString& entryToRemove)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    bool toldToGoOn = false;
    const bool written = SharedSettingsList(&settings, Key).change([&](QStringList& entries) {
        entries.removeAll(entryToRemove);
        if (!entryToAdd.isEmpty() && !entries.contains(entryToAdd))
            entries.append(entryToAdd);
        toldToGoOn = testsupport::childIsReady("read");
    });
    return written && toldToGoOn ? 0 : 1;
}

// Makes the executable another copy of the program that reads the list beside the settings file
// that follows and says each entry ("entry: ...") and each warning ("warning: ...").
constexpr const char* ReadListArgument = "--read-list";

int readList(const QString& settingsFile)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    testsupport::MessageRecorder recorder;
    const QStringList entries = SharedSettingsList(&settings, Key).entries();
    for (const QString& entry : entries)
        std::printf("entry: %s\n", qPrintable(entry));
    for (const QString& warning : recorder.warnings())
        std::printf("warning: %s\n", qPrintable(warning));
    return 0;
}

struct ListRead {
    bool ended = false;
    QStringList entries;
    QStringList warnings;
};

// Reads the list in another copy of the program: one that blocks on what it finds cannot stop the
// test, which gives up on it after half a minute (generous for a busy machine).
ListRead readInAnotherCopy(const QString& settingsFile)
{
    const testsupport::ChildOutput copy = testsupport::runThisExecutable({ReadListArgument, settingsFile});
    ListRead read;
    read.ended = copy.ended;
    for (const QString& line : copy.lines) {
        if (line.startsWith("entry: "))
            read.entries << line.mid(7);
        else if (line.startsWith("warning: "))
            read.warnings << line.mid(9);
    }
    return read;
}

enum class OddRecord { Fifo, LinkToDevice, LargeJunk, LargeChange, Garbage, Truncated, WrongTypes, OtherList };

void putOddRecord(OddRecord odd, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (odd == OddRecord::Fifo) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        return;
    }
    if (odd == OddRecord::LinkToDevice) {
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    switch (odd) {
    case OddRecord::LargeJunk:
        // A record's beginning, then 50 MB of zeros, kept sparse.
        QVERIFY(file.write("{\"list\":\"shared/entries\",\"added\":[\"") > 0);
        QVERIFY(file.resize(50 << 20));
        break;
    case OddRecord::LargeChange: {
        // A change as JSON reads it, spaced out past the bound on a record's size.
        QVERIFY(file.write("{\"list\":\"shared/entries\",") > 0);
        QVERIFY(file.write(QByteArray((16 << 20) + 1, ' ')) > 0);
        QVERIFY(file.write("\"added\":[\"large.mp4\"],\"removed\":[\"kept.mp4\"]}") > 0);
        break;
    }
    case OddRecord::Garbage:
        QVERIFY(file.write("not a change\n\x01\x02") > 0);
        break;
    case OddRecord::Truncated:
        QVERIFY(file.write("{\"list\":\"shared/entries\",\"added\":[\"lost.mp4\"") > 0);
        break;
    case OddRecord::WrongTypes:
        QVERIFY(file.write("{\"list\":\"shared/entries\",\"added\":\"lost.mp4\",\"removed\":[]}") > 0);
        break;
    case OddRecord::OtherList:
        QVERIFY(file.write("{\"list\":\"other/entries\",\"added\":[\"theirs.mp4\"],\"removed\":[]}") > 0);
        break;
    case OddRecord::Fifo:
    case OddRecord::LinkToDevice:
        break;
    }
}

QStringList sorted(QStringList entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

QStringList changed(QStringList entries, const QString& entryToAdd, const QString& entryToRemove)
{
    entries.removeAll(entryToRemove);
    if (!entryToAdd.isEmpty())
        entries.append(entryToAdd);
    return entries;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The list every copy sees is `expected`; a change made under the lock then writes it into the
// settings file as the plain string list that every copy reads, and leaves no record beside it.
void checkListAndWriteItIn(const QString& folder, const QString& file, const QStringList& expected)
{
    QSettings reader(file, QSettings::IniFormat);
    QCOMPARE(sorted(SharedSettingsList(&reader, Key).entries()), sorted(expected));

    QSettings writer(file, QSettings::IniFormat);
    QVERIFY(SharedSettingsList(&writer, Key).add("last.mp4"));
    QCOMPARE(sorted(QSettings(file, QSettings::IniFormat).value(Key).toStringList()),
        sorted(expected + QStringList{"last.mp4"}));
    QCOMPARE(filesIn(folder), (QStringList{"config2.ini", "config2.ini.listlock"}));
}

}  // namespace

Q_DECLARE_METATYPE(OddRecord)

class TestSharedSettingsList : public QObject {
    Q_OBJECT

private slots:
    void changeGoesOnWhenAnotherCopyKeepsTheLock();
    void settingsInMemoryChangeWithoutALockFile();
    void changeWhileTheHolderIsStalledIsKept_data();
    void changeWhileTheHolderIsStalledIsKept();
    void copiesChangingWithoutTheLockKeepEachOthersChanges();
    void folderThatCannotBeWrittenWarnsOncePerChange();
    void recordThatIsNoChangeIsSetAsideOnce_data();
    void recordThatIsNoChangeIsSetAsideOnce();
    void settingAsideKeepsWhatHasTheName_data();
    void settingAsideKeepsWhatHasTheName();
    void removingManyEntriesKeepsTheOthersInOrder_data();
    void removingManyEntriesKeepsTheOthersInOrder();
};

// A copy stopped while it holds the lock delays the others by a bounded wait, not for as long as
// it stays stopped, and the change is still written.
void TestSharedSettingsList::changeGoesOnWhenAnotherCopyKeepsTheLock()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("config2.ini");
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue("shared/entries", QStringList{"kept.mp4"});
    settings.sync();

    QProcess otherCopy;
    otherCopy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    otherCopy.start(QCoreApplication::applicationFilePath(), {HoldListLockArgument, file});
    const auto release = qScopeGuard([&otherCopy] {
        otherCopy.closeWriteChannel();
        otherCopy.waitForFinished(60000);
    });
    QByteArray said;
    while (!said.contains("locked\n") && otherCopy.waitForReadyRead(60000))
        said += otherCopy.readAllStandardOutput();
    QVERIFY2(said.contains("locked\n"), said.constData());

    testsupport::MessageRecorder recorder;
    SharedSettingsList list(&settings, "shared/entries");
    QElapsedTimer took;
    took.start();
    const bool written = list.add("new.mp4");
    const qint64 elapsedMs = took.elapsed();

    QVERIFY(written);
    // It waited for the lock first, and gave up long before the other copy lets it go.
    QVERIFY2(elapsedMs >= SharedSettingsList::LockWait.count(), qPrintable(QString::number(elapsedMs)));
    QVERIFY2(elapsedMs < HoldSeconds * 1000 / 2, qPrintable(QString::number(elapsedMs)));
    QSettings reader(file, QSettings::IniFormat);
    QCOMPARE(SharedSettingsList(&reader, "shared/entries").entries(), (QStringList{"kept.mp4", "new.mp4"}));
    const QStringList warnings = recorder.warnings();
    QVERIFY2(warnings.size() == 1 && warnings.first().contains(file + ".listlock")
            && warnings.first().contains("without the lock"),
        qPrintable(warnings.join('\n')));
}

// Settings that could not be kept in a file are changed in memory: no lock file appears in the
// working folder, and nothing complains about a file without a name.
void TestSharedSettingsList::settingsInMemoryChangeWithoutALockFile()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    QSettings settings(QString(), QSettings::IniFormat);
    SharedSettingsList list(&settings, "shared/entries");

    testsupport::MessageRecorder recorder;
    QVERIFY(list.add("a.pdf"));
    QVERIFY(list.add("b.pdf"));
    QCOMPARE(settings.value("shared/entries").toStringList(), (QStringList{"a.pdf", "b.pdf"}));
    QVERIFY(list.remove("a.pdf"));
    QVERIFY(list.remove("b.pdf"));
    QVERIFY(!settings.contains("shared/entries"));

    QVERIFY2(recorder.warnings().isEmpty(), qPrintable(recorder.warnings().join('\n')));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
}

// The copy that holds the lock reads the list, stalls, and writes what it read with its own
// change; a copy that gave up waiting for it changed the list meanwhile. Neither change is lost.
void TestSharedSettingsList::changeWhileTheHolderIsStalledIsKept_data()
{
    QTest::addColumn<QString>("holderAdds");
    QTest::addColumn<QString>("holderRemoves");
    QTest::addColumn<QString>("waiterAdds");
    QTest::addColumn<QString>("waiterRemoves");

    QTest::newRow("both add") << "held.mp4" << "" << "new.mp4" << "";
    QTest::newRow("both remove") << "" << "kept.mp4" << "" << "old.mp4";
    QTest::newRow("holder adds, waiter removes") << "held.mp4" << "" << "" << "old.mp4";
    QTest::newRow("holder removes, waiter adds") << "" << "kept.mp4" << "new.mp4" << "";
}

void TestSharedSettingsList::changeWhileTheHolderIsStalledIsKept()
{
    QFETCH(QString, holderAdds);
    QFETCH(QString, holderRemoves);
    QFETCH(QString, waiterAdds);
    QFETCH(QString, waiterRemoves);

    QTemporaryDir dir;
    const QString file = dir.filePath("config2.ini");
    const QStringList before{"kept.mp4", "old.mp4"};
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(Key, before);
    settings.sync();

    testsupport::LockstepChildren holder(1, [&](int) {
        return QStringList{StalledChangeArgument, file, holderAdds, holderRemoves};
    });
    QString transcript;
    QVERIFY2(holder.allSaid("read", &transcript), qPrintable(transcript));
    {
        testsupport::MessageRecorder recorder;
        QVERIFY(SharedSettingsList(&settings, Key).change([&](QStringList& entries) {
            entries = changed(entries, waiterAdds, waiterRemoves);
        }));
        QCOMPARE(recorder.warnings().size(), 1);
    }
    holder.go();
    QVERIFY(holder.allSucceeded());

    checkListAndWriteItIn(dir.path(), file, changed(changed(before, holderAdds, holderRemoves), waiterAdds, waiterRemoves));
}

// Two copies that both gave up waiting for a third one's lock change the list at the same time.
void TestSharedSettingsList::copiesChangingWithoutTheLockKeepEachOthersChanges()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("config2.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(Key, QStringList{"kept.mp4", "removed0.mp4", "removed1.mp4"});
    }
    FileFlock stuckCopy = FileFlock::waitFor(file + ".listlock", std::chrono::seconds(60));
    QVERIFY(stuckCopy.held());

    testsupport::LockstepChildren copies(2, [&](int index) {
        return QStringList{
            StalledChangeArgument, file, QStringLiteral("added%1.mp4").arg(index), QStringLiteral("removed%1.mp4").arg(index)};
    });
    QString transcript;
    QVERIFY2(copies.allSaid("read", &transcript), qPrintable(transcript));
    copies.go();
    QVERIFY(copies.allSucceeded());
    stuckCopy.release();

    checkListAndWriteItIn(dir.path(), file, {"kept.mp4", "added0.mp4", "added1.mp4"});
}

// A change that can be written nowhere says so once. The settings "folder" is a file: unlike a
// folder without write permission, that stops root as well.
void TestSharedSettingsList::folderThatCannotBeWrittenWarnsOncePerChange()
{
    QTemporaryDir dir;
    QFile notAFolder(dir.filePath("config"));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QString file = dir.filePath("config/config2.ini");
    QSettings settings(file, QSettings::IniFormat);
    SharedSettingsList list(&settings, Key);

    for (const bool add : {true, false}) {
        testsupport::MessageRecorder recorder;
        QVERIFY(!(add ? list.add("new.mp4") : list.remove("new.mp4")));
        const QStringList warnings = recorder.warnings();
        QVERIFY2(warnings.size() == 1, qPrintable(warnings.join('\n')));
        QVERIFY2(warnings.first().contains(file) && warnings.first().contains("new.mp4")
                && warnings.first().contains(systemErrorText(ENOTDIR)),
            qPrintable(warnings.first()));
    }
}

// Whatever is found under a record's name, the list is read at once, without the odd record and
// with the changes beside it. What is no change of any list is moved out of the records' names
// as it is (a FIFO stays a FIFO) and is not read again; a change of another list stays.
void TestSharedSettingsList::recordThatIsNoChangeIsSetAsideOnce_data()
{
    QTest::addColumn<OddRecord>("odd");
    QTest::addColumn<bool>("setAside");

    QTest::newRow("a FIFO") << OddRecord::Fifo << true;
    QTest::newRow("a link to a device") << OddRecord::LinkToDevice << true;
    QTest::newRow("50 MB of junk") << OddRecord::LargeJunk << true;
    QTest::newRow("a change past the size bound") << OddRecord::LargeChange << true;
    QTest::newRow("garbage") << OddRecord::Garbage << true;
    QTest::newRow("a truncated record") << OddRecord::Truncated << true;
    QTest::newRow("entries that are no list") << OddRecord::WrongTypes << true;
    QTest::newRow("a change of another list") << OddRecord::OtherList << false;
}

void TestSharedSettingsList::recordThatIsNoChangeIsSetAsideOnce()
{
    QFETCH(OddRecord, odd);
    QFETCH(bool, setAside);

    QTemporaryDir dir;
    const QString file = dir.filePath("config2.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(Key, QStringList{"kept.mp4"});
    }
    // Read first, then a change recorded after it.
    const QString oddRecord = testsupport::listRecordName(file, 1);
    putOddRecord(odd, oddRecord);
    if (QTest::currentTestFailed())
        return;
    const QString change = testsupport::listRecordName(file, 2);
    {
        QFile record(change);
        QVERIFY(record.open(QIODevice::WriteOnly));
        QVERIFY(record.write("{\"list\":\"shared/entries\",\"added\":[\"added.mp4\"],\"removed\":[]}") > 0);
    }
    struct stat before {};
    QCOMPARE(::lstat(QFile::encodeName(oddRecord).constData(), &before), 0);
    const QStringList others = filesIn(dir.path());
    const QStringList expected{"kept.mp4", "added.mp4"};

    const ListRead first = readInAnotherCopy(file);
    QVERIFY2(first.ended, "the list was not read within half a minute");
    QCOMPARE(first.entries, expected);
    if (setAside) {
        QCOMPARE(first.warnings.size(), 1);
        QVERIFY2(first.warnings.first().contains(oddRecord), qPrintable(first.warnings.first()));
        // Renamed, not copied or made again: the very file under a name of its own.
        QStringList now = filesIn(dir.path());
        QVERIFY(!now.contains(QFileInfo(oddRecord).fileName()));
        for (const QString& name : others)
            now.removeAll(name);
        QCOMPARE(now.size(), 1);
        QVERIFY2(now.first().startsWith(QFileInfo(oddRecord).fileName()), qPrintable(now.first()));
        struct stat after {};
        QCOMPARE(::lstat(QFile::encodeName(dir.filePath(now.first())).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
    } else {
        QVERIFY2(first.warnings.isEmpty(), qPrintable(first.warnings.join('\n')));
        QCOMPARE(filesIn(dir.path()), others);
    }

    const ListRead second = readInAnotherCopy(file);
    QVERIFY(second.ended);
    QCOMPARE(second.entries, expected);
    QVERIFY2(second.warnings.isEmpty(), qPrintable(second.warnings.join('\n')));
}

void TestSharedSettingsList::settingAsideKeepsWhatHasTheName_data()
{
    QTest::addColumn<int>("taken");  // names of set-aside records already there
    QTest::newRow("one earlier") << 1;
    QTest::newRow("two earlier") << 2;
}

// A record set aside at an earlier start, or anything else under the name a record would be set
// aside as, stays as it is; the new one takes the next free name.
void TestSharedSettingsList::settingAsideKeepsWhatHasTheName()
{
    QFETCH(int, taken);
    QTemporaryDir dir;
    const QString file = dir.filePath("config2.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(Key, QStringList{"kept.mp4"});
    }
    const QString oddRecord = testsupport::listRecordName(file, 1);
    putOddRecord(OddRecord::Garbage, oddRecord);
    const QByteArray garbage = testsupport::fileContents(oddRecord);
    QStringList earlier{oddRecord + ".unreadable"};
    for (int n = 2; n <= taken; ++n)
        earlier << oddRecord + ".unreadable-" + QString::number(n);
    for (const QString& name : qAsConst(earlier))
        testsupport::writeFileContents(name, "set aside before as " + QFile::encodeName(name));
    if (QTest::currentTestFailed())
        return;

    const ListRead read = readInAnotherCopy(file);
    QVERIFY2(read.ended, "the list was not read within half a minute");
    QCOMPARE(read.entries, QStringList{"kept.mp4"});
    QCOMPARE(read.warnings.size(), 1);
    const QString aside = oddRecord + ".unreadable-" + QString::number(taken + 1);
    QVERIFY2(read.warnings.first().contains(aside), qPrintable(read.warnings.first()));
    QVERIFY(!QFileInfo::exists(oddRecord));
    QCOMPARE(testsupport::fileContents(aside), garbage);
    for (const QString& name : qAsConst(earlier))
        QCOMPARE(testsupport::fileContents(name), "set aside before as " + QFile::encodeName(name));
    QStringList expected{QFileInfo(file).fileName(), QFileInfo(aside).fileName()};
    for (const QString& name : qAsConst(earlier))
        expected << QFileInfo(name).fileName();
    QCOMPARE(sorted(filesIn(dir.path())), sorted(expected));
}

void TestSharedSettingsList::removingManyEntriesKeepsTheOthersInOrder_data()
{
    QTest::addColumn<bool>("lockHeldElsewhere");
    QTest::newRow("written into the list") << false;
    QTest::newRow("recorded beside it") << true;
}

// Thousands of entries removed in one change, as a start forgets what crashes left listed: every
// copy of each goes and the others stay in their order, whether the change is written into the
// list or recorded beside it while another copy holds the lock.
void TestSharedSettingsList::removingManyEntriesKeepsTheOthersInOrder()
{
    QFETCH(bool, lockHeldElsewhere);
    QTemporaryDir dir;
    const QString file = dir.filePath("config2.ini");
    QStringList listed;
    QStringList gone;
    QStringList kept;
    for (int n = 0; n < 3000; ++n) {
        const QString entry = QStringLiteral("/home/user/Pictures/.Lesson_%1.pdf.Ab12Cd.partial").arg(n);
        listed << entry;
        (n % 3 == 0 ? kept : gone) << entry;
    }
    listed << gone.first();
    QSettings(file, QSettings::IniFormat).setValue(Key, listed);
    FileFlock otherCopy;
    if (lockHeldElsewhere) {
        otherCopy = FileFlock::waitFor(file + ".listlock", std::chrono::seconds(60));
        QVERIFY(otherCopy.held());
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        testsupport::MessageRecorder recorder;
        QVERIFY(SharedSettingsList(&settings, Key).removeEntries(gone));
        QCOMPARE(recorder.warnings().size(), lockHeldElsewhere ? 1 : 0);
    }
    otherCopy.release();
    QSettings reader(file, QSettings::IniFormat);
    QCOMPARE(SharedSettingsList(&reader, Key).entries(), kept);
}

// As LUMORA_TEST_MAIN, but the executable also serves as the other copy of the program.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], HoldListLockArgument) == 0)
        return holdListLock(QFile::decodeName(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], ReadListArgument) == 0)
        return readList(QFile::decodeName(argv[2]));
    if (argc == 5 && std::strcmp(argv[1], StalledChangeArgument) == 0)
        return changeStalled(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]), QFile::decodeName(argv[4]));
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::runTests<TestSharedSettingsList>(argc, argv);
}
#include "tst_sharedsettingslist.moc"
