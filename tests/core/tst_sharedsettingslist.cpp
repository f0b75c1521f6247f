#include "core/fileflock.h"
#include "core/sharedsettingslist.h"

#include "support/messagerecorder.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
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

}  // namespace

class TestSharedSettingsList : public QObject {
    Q_OBJECT

private slots:
    void changeGoesOnWhenAnotherCopyKeepsTheLock();
    void settingsInMemoryChangeWithoutALockFile();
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
    QCOMPARE(QSettings(file, QSettings::IniFormat).value("shared/entries").toStringList(),
        (QStringList{"kept.mp4", "new.mp4"}));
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

// As LUMORA_TEST_MAIN, but the executable also serves as the other copy of the program.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], HoldListLockArgument) == 0)
        return holdListLock(QFile::decodeName(argv[2]));
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::runTests<TestSharedSettingsList>(argc, argv);
}
#include "tst_sharedsettingslist.moc"
