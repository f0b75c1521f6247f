#include "support/listrecords.h"
#include "support/applicationfixture.h"
#include "support/closerequest.h"
#include "support/testenvironment.h"
#include "support/testmain.h"

#include "app/corvantaapplication.h"
#include "core/settingskeys.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// The program starts, its window shows and it closes as usual, whatever others left where it
// reads its own lists: a FIFO, a link to a device, 50 MB of junk or garbage under the names of
// the changes recorded beside its settings, and FIFOs under the names of an interrupted snap set
// and recording. Nothing of that is opened, removed or changed; only the names of the records
// that are no change leave the records' names. The whole program runs in a child process.

namespace {

constexpr char StartOption[] = "--start-with-odd-files";

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Says "shown: <ms since the start>" when the main window shows, and closes it then.
class MainWindowWatcher : public QObject
{
public:
    MainWindowWatcher() { qApp->installEventFilter(this); }

    QElapsedTimer sinceStart;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CorvantaApplication* app = CorvantaApplication::instance();
        if (event->type() != QEvent::Show || m_shown || !app->_mainWindow || watched != app->_mainWindow.get())
            return false;
        m_shown = true;
        say(QStringLiteral("shown: %1").arg(sinceStart.elapsed()));
        // Once its own event loop runs, as the user's click comes.
        QMetaObject::invokeMethod(this, [app] {
            if (app->_mainWindow)
                testsupport::requestWindowManagerClose(app->_mainWindow.get());
        }, Qt::QueuedConnection);
        return false;
    }

private:
    bool m_shown = false;
};

// The child: the program as main() runs it, with its settings in `configHome`.
int runStart(const QString& configHome)
{
    testsupport::isolateHome();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    QElapsedTimer sinceStart;
    sinceStart.start();
    std::unique_ptr<CorvantaApplication> app = testsupport::createApplication();
    MainWindowWatcher watcher;
    watcher.sinceStart = sinceStart;
    const int exitCode = app->run();
    app.reset();
    return exitCode;
}

void writeFile(const QString& path, const QByteArray& bytes, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    QVERIFY(file.resize(size));
}

struct stat entryOf(const QString& path)
{
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        entry.st_ino = 0;
    return entry;
}

}  // namespace

class TestStartWithOddFiles : public QObject
{
    Q_OBJECT

private slots:
    void windowShowsAndOddFilesStayAsTheyAre();
};

void TestStartWithOddFiles::windowShowsAndOddFilesStayAsTheyAre()
{
    QTemporaryDir configHome;
    QTemporaryDir files;
    const QDir settingsFolder(configHome.filePath(QStringLiteral("CorvantaUSA/Lumora HD Viewer")));
    QVERIFY(settingsFolder.mkpath(QStringLiteral(".")));
    const QString settingsFile = settingsFolder.filePath(QStringLiteral("config2.ini"));

    const QString partial = files.filePath(QStringLiteral(".Lesson.pdf.Ab12Cd.partial"));
    const QString recording = files.filePath(QStringLiteral("clip.mp4"));
    const QString fifoRecord = testsupport::listRecordName(settingsFile, 1);
    const QString deviceRecord = testsupport::listRecordName(settingsFile, 2);
    const QString junkRecord = testsupport::listRecordName(settingsFile, 3);
    const QString garbageRecord = testsupport::listRecordName(settingsFile, 4);
    for (const QString& fifo : {partial, recording, fifoRecord})
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(::symlink("/dev/zero", QFile::encodeName(deviceRecord).constData()), 0);
    writeFile(junkRecord, "{\"list\":\"recording/fileInProgress\",\"added\":[\"", 50 << 20);
    writeFile(garbageRecord, "not a change", 12);
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(settingsKey(SGroup::SnapSetFile, SKey::PartialFiles), QStringList{partial});
        settings.setValue(SGroup::Recording + QLatin1Char('/') + SKey::FileInProgress, QStringList{recording});
        settings.setValue(SGroup::Update + QLatin1Char('/') + SKey::WhatsNewVersion, 1);
    }
    const QStringList listed{partial, recording};
    const QStringList records{fifoRecord, deviceRecord, junkRecord, garbageRecord};
    QHash<QString, struct stat> before;
    for (const QString& path : listed + records)
        before.insert(path, entryOf(path));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StartOption), configHome.path()});
    const auto stop = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(10000);
    });
    QVERIFY(child.waitForStarted(30000));
    // A start on a busy machine takes its time (120 s are for that); one blocked on a FIFO never
    // shows its window.
    QByteArray output;
    QElapsedTimer starting;
    starting.start();
    while (!output.contains("shown: ") && child.state() == QProcess::Running && starting.elapsed() < 120000) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    QVERIFY2(output.contains("shown: "), "the main window did not show within two minutes");
    QVERIFY2(child.waitForFinished(30000), "the program did not end after its window was closed");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // The listed files are as they were, and no longer listed.
    for (const QString& path : listed) {
        const struct stat after = entryOf(path);
        QCOMPARE(after.st_ino, before[path].st_ino);
        QVERIFY2(S_ISFIFO(after.st_mode), qPrintable(path));
    }
    QSettings settings(settingsFile, QSettings::IniFormat);
    QCOMPARE(settings.value(settingsKey(SGroup::SnapSetFile, SKey::PartialFiles)).toStringList(), QStringList());
    QCOMPARE(settings.value(SGroup::Recording + QLatin1Char('/') + SKey::FileInProgress).toStringList(), QStringList());
    // Each record that is no change is the same file under a name that is no record's.
    const QStringList left =
        settingsFolder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& record : records) {
        const QString name = QFileInfo(record).fileName();
        QVERIFY2(!left.contains(name), qPrintable(name));
        QStringList aside;
        for (const QString& entry : left) {
            if (entry.startsWith(name))
                aside.append(entry);
        }
        QCOMPARE(aside.size(), 1);
        const struct stat after = entryOf(settingsFolder.filePath(aside.first()));
        QCOMPARE(after.st_ino, before[record].st_ino);
        QCOMPARE(after.st_mode, before[record].st_mode);
        QCOMPARE(after.st_size, before[record].st_size);
    }
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], StartOption) == 0)
        return runStart(QString::fromLocal8Bit(argv[2]));
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::runTests<TestStartWithOddFiles>(argc, argv);
}

#include "tst_startwithoddfiles.moc"
