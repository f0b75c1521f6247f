#include "support/encodingfixture.h"
#include "support/filesizelimit.h"
#include "support/lockstepchildren.h"
#include "support/messagerecorder.h"
#include "support/processio.h"
#include "support/qtwarningcheck.h"
#include "support/testmain.h"
#include "support/testenvironment.h"

#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "recording/encodehelper.h"
#include "recording/recordhelper.h"
#include "recording/recordmanager.h"
#include "recording/videoencoder.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {
// Makes the executable a second program that starts a recording with the settings file that
// follows and keeps it running until its standard input closes or it is killed.
constexpr const char* RecordInAnotherProgramArgument = "--record-in-another-program";

QString key(const QString& name)
{
    return SGroup::Recording + QLatin1Char('/') + name;
}

// The recordings in progress as the settings file on disk holds them.
QStringList filesInProgressOnDisk(const QSettings& settings)
{
    return QSettings(settings.fileName(), QSettings::IniFormat).value(key(SKey::FileInProgress)).toStringList();
}

// The other program: a record manager whose engine never answers, so its file stays empty as a
// large recording's does until its first fragment; prints the file's path.
int recordInAnotherProgram(const QString& settingsFile)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    RecordManager manager(MessageBus{}, &settings, nullptr);
    manager.startRecord();
    std::printf("%s\n", QFile::encodeName(manager.recordOptions().fileName).constData());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

// Makes the executable a program that starts recordings of its own beside the other program's,
// each into its own file, and then ends them, each step as its parent says.
constexpr const char* RecordManyInAnotherProgramArgument = "--record-many-in-another-program";
constexpr int RecordingsPerProgram = 100;

int recordManyInAnotherProgram(const QString& settingsFile, const QString& name)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    std::vector<std::unique_ptr<RecordManager>> managers;
    for (int n = 0; n < RecordingsPerProgram; ++n) {
        auto manager = std::make_unique<RecordManager>(MessageBus{}, &settings, nullptr);
        RecordPrompts prompts;
        prompts.askFileName = [name, n](const QString& folder, const QString&) {
            return QDir(folder).filePath(QStringLiteral("%1_%2.mp4").arg(name).arg(n));
        };
        manager->setPrompts(prompts);
        managers.push_back(std::move(manager));
    }
    if (!testsupport::childIsReady("ready"))
        return 1;
    for (const auto& manager : managers)
        manager->startRecord();
    if (!testsupport::childIsReady("added"))
        return 1;
    // Stopped before the first frame: the files go, and so do their notes.
    for (const auto& manager : managers)
        manager->on_recordStatusChange(record::RecordStatus(3));
    return settings.status() == QSettings::NoError ? 0 : 1;
}

// Makes the executable a program that starts with the settings file that follows, as far as its
// record manager's look at the recordings a crash left, and says each warning ("warning: ...").
constexpr const char* StartArgument = "--start";

int startWithSettings(const QString& settingsFile)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    testsupport::MessageRecorder recorder;
    {
        RecordManager manager(MessageBus{}, &settings, nullptr);
    }
    for (const QString& warning : recorder.warnings())
        std::printf("warning: %s\n", qPrintable(warning));
    return 0;
}

// The bus ends the manager talks to, with the engine side answering as the hub does: the codec
// list at once, the start and stop requests through a real recording session.
struct Rig
{
    explicit Rig(const QString& folder)
        : settings(folder + "/config2.ini", QSettings::IniFormat)
    {
        settings.setValue(key(SKey::SaveToDir), folder + "/videos");
        settings.setValue(key(SKey::FileNamePrefix), "clip");
        settings.setValue(key(SKey::VideoCodecID), int(AV_CODEC_ID_MPEG4));
        settings.setValue(key(SKey::AudioCodecID), 0);
        QObject::connect(&server, &EngineInterface::enumVideoCodecs, &server,
                         [this] { emit guiServer.enumVideoCodecs(EncodeHelper::availableVideoCodecs()); });
        QObject::connect(&client, &EngineInterface::startRecord, &session, [this](const record::RecordOptions& opt) {
            record::RecordOptions request = opt;
            request.size = QSize(320, 240);
            session.startRecord(request);
        });
        QObject::connect(&client, &EngineInterface::stopRecord, &session, &RecordHelper::stopRecord);
        QObject::connect(&session, &RecordHelper::recordWriteFailed, &guiServer, &GuiInterface::recordWriteFailed);
        QObject::connect(&session, &RecordHelper::recordStatusChange, &guiServer, &GuiInterface::recordStatusChange);
    }

    std::unique_ptr<RecordManager> makeManager()
    {
        auto manager = std::make_unique<RecordManager>(MessageBus{&client, &server, nullptr, &guiServer}, &settings,
                                                       nullptr);
        RecordPrompts prompts;
        prompts.confirmStopRecording = [this] {
            ++questions;
            return confirmStop;
        };
        prompts.warnNotWritable = [this] { ++warnings; };
        prompts.warnFileInUse = [this] { ++inUseWarnings; };
        prompts.warnRecordingStopped = [this](const QString& text) { stopMessages << text; };
        prompts.askFileName = [this](const QString&, const QString& filter) {
            askedFilter = filter;
            return typedName;
        };
        manager->setPrompts(prompts);
        return manager;
    }

    // Records for a moment with pictures fed like the scene does.
    void feedUntilRecording(RecordManager& manager)
    {
        QTimer feed;
        int index = 0;
        QObject::connect(&feed, &QTimer::timeout,
                         [&] { session.addVideoFrame(testsupport::encodingPicture(QSize(320, 240), index++ % 2)); });
        feed.start(40);
        QVERIFY(QTest::qWaitFor([&] { return manager.isRecording(); }, 10000));
        // Counted in frames the encoder wrote: on a busy machine its thread may take a few
        // hundred milliseconds to write the first ones.
        QVERIFY(QTest::qWaitFor(
            [&] { return session.encoder() && session.encoder()->counters().framesWritten.load() > 10; }, 30000));
    }

    QSettings settings;
    EngineClient client;
    EngineServer server;
    GuiServer guiServer;
    RecordHelper session;
    bool confirmStop = true;
    int questions = 0;
    int warnings = 0;
    int inUseWarnings = 0;
    QString typedName;
    QString askedFilter;
    QStringList stopMessages;
};
}  // namespace

class TestRecordManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void missingResolutionBecomes480Lines();
    void fileNamesCarryPrefixDateAndCounter_data();
    void fileNamesCarryPrefixDateAndCounter();
    void nameThatCannotBeLookedAtIsGivenAtOnce();
    void saveFolderMustBeAbsolute_data();
    void saveFolderMustBeAbsolute();
    void recordsAndAnnouncesTheFileOnce();
    void stopDuringCountdownRemovesTheFile();
    void failedStartLeavesNoFileAndNextStartWorks_data();
    void failedStartLeavesNoFileAndNextStartWorks();
    void unwritableFolderWarnsAndSendsNothing();
    void typedNameWithoutSuffixGetsMp4();
    void quitQuestionKeepsOrStopsTheRecording_data();
    void quitQuestionKeepsOrStopsTheRecording();
    void fullDiskStopsAndKeepsWhatPlays_data();
    void fullDiskStopsAndKeepsWhatPlays();
    void nextStartRemovesAnEmptyFileLeftByACrash_data();
    void nextStartRemovesAnEmptyFileLeftByACrash();
    void secondStartLeavesTheRunningRecordingWhole();
    void recordingOfAnotherProgramIsLeftAlone();
    void fileAnotherProgramRecordsIsRefusedUntouched();
    void programsStartingAndEndingRecordingsAtOnceKeepEveryNote();
    void listedRecordingThatIsNoFileIsForgottenUntouched_data();
    void listedRecordingThatIsNoFileIsForgottenUntouched();

private:
    // Starts `other` recording a file, still empty, with the settings of the rig; its path, or
    // an empty string when it did not start.
    QString startRecordingInAnotherProgram(QProcess& other);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Rig> m_rig;
};

void TestRecordManager::init()
{
    m_rig.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_rig = std::make_unique<Rig>(m_dir->path());
}

void TestRecordManager::missingResolutionBecomes480Lines()
{
    m_rig->settings.setValue(key(SKey::Resolution), 0);
    m_rig->settings.setValue(key(SKey::ApplyTimeOut), true);
    m_rig->settings.setValue(key(SKey::TimeOut), 3);
    m_rig->settings.setValue(key(SKey::ApplyLimitRecod), false);
    m_rig->settings.setValue(key(SKey::LimitRecod), 60);
    auto manager = m_rig->makeManager();
    QCOMPARE(manager->recordOptions().resolution, 1);
    QCOMPARE(m_rig->settings.value(key(SKey::Resolution)).toInt(), 1);
    QCOMPARE(manager->recordOptions().countdown, std::chrono::seconds(3));
    QCOMPARE(manager->recordOptions().recordLimit, std::chrono::seconds(0));
    QVERIFY(!manager->videoCodecsList().isEmpty());
}

void TestRecordManager::fileNamesCarryPrefixDateAndCounter_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("extension");
    QTest::newRow("invalid characters") << "a/b:c" << "mp4" << "a_b_c_" << ".mp4";
    QTest::newRow("only invalid characters") << "??" << ".flv" << "___" << ".flv";
    QTest::newRow("no prefix") << "" << "avi" << "" << ".avi";
    QTest::newRow("control characters") << "a\tb\nc" << "mp4" << "a_b_c_" << ".mp4";
    QTest::newRow("only dots would hide the file") << ".." << "mp4" << "" << ".mp4";
}

void TestRecordManager::saveFolderMustBeAbsolute_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("used");
    // "%1" stands for the function's own temporary folder, made by init() after this table.
    QTest::newRow("absolute") << "%1/videos" << true;
    QTest::newRow("relative") << "Videos/class" << false;
    QTest::newRow("climbing") << "../../tmp" << false;
}

void TestRecordManager::saveFolderMustBeAbsolute()
{
    QFETCH(QString, stored);
    QFETCH(bool, used);
    if (stored.contains("%1"))
        stored = stored.arg(m_dir->path());
    m_rig->settings.setValue(key(SKey::SaveToDir), stored);
    auto manager = m_rig->makeManager();
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QCOMPARE(manager->recordingDir(), used ? stored : videos);
}

void TestRecordManager::fileNamesCarryPrefixDateAndCounter()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, start);
    QFETCH(QString, extension);
    auto manager = m_rig->makeManager();
    const QDir folder(m_dir->filePath("new/sub"));
    const QString first = manager->generateFileName(folder, prefix, suffix);
    QVERIFY(folder.exists());
    QVERIFY(QFileInfo(first).isAbsolute());
    const QString name = QFileInfo(first).fileName();
    const QRegularExpression pattern('^' + QRegularExpression::escape(start) + "\\d{8}_\\d{6}"
                                     + QRegularExpression::escape(extension) + '$');
    QVERIFY2(pattern.match(name).hasMatch(), qPrintable(name));
    QFile taken(first);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    const QString second = manager->generateFileName(folder, prefix, suffix);
    // Within the same second the counter tells them apart.
    if (QFileInfo(second).fileName().left(name.size() - extension.size()) == name.chopped(extension.size()))
        QCOMPARE(QFileInfo(second).fileName(), name.chopped(extension.size()) + "_1" + extension);
    QVERIFY(second != first);
}

// A prefix too long for a file name: every name with it fails to be looked at, which must not
// count as taken (no name would ever be free); the recording's start then says what is wrong.
void TestRecordManager::nameThatCannotBeLookedAtIsGivenAtOnce()
{
    auto manager = m_rig->makeManager();
    const QString prefix(300, QLatin1Char('a'));
    const QString name = manager->generateFileName(QDir(m_dir->path()), prefix, QStringLiteral("mp4"));
    QVERIFY2(QFileInfo(name).fileName().startsWith(prefix + QLatin1Char('_')), qPrintable(name));
    QVERIFY(name.endsWith(QStringLiteral(".mp4")));
}

void TestRecordManager::recordsAndAnnouncesTheFileOnce()
{
    auto manager = m_rig->makeManager();
    QSignalSpy added(manager.get(), &RecordManager::videoAdded);
    QSignalSpy started(manager.get(), &RecordManager::recordingStarted);
    QSignalSpy stopped(manager.get(), &RecordManager::recordingStoped);
    QSignalSpy overlayStops(&m_rig->server, &EngineInterface::countdownStoped);
    manager->startRecord();
    m_rig->feedUntilRecording(*manager);
    QVERIFY(manager->isRecording());
    QSignalSpy requests(&m_rig->client, &EngineInterface::startRecord);
    manager->startRecord();  // while recording: no second file, no request
    QCOMPARE(requests.count(), 0);
    QCOMPARE(QDir(m_dir->filePath("videos")).entryList(QDir::Files).size(), 1);
    manager->stopRecord();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(overlayStops.count(), 1);
    QCOMPARE(added.count(), 1);
    const QString file = added.first().first().toStringList().value(0);
    QVERIFY2(file.startsWith(m_dir->filePath("videos/clip_")) && file.endsWith(".mp4"), qPrintable(file));
    QVERIFY(testsupport::probeStream(testsupport::probeMedia(file), "video").value("nb_read_packets").toString().toInt() > 5);
    QCOMPARE(started.count(), 1);

    // A further stop status (a stop sent again) announces nothing more.
    emit m_rig->guiServer.recordStatusChange(record::RecordStatus(3));
    QCOMPARE(added.count(), 1);
}

void TestRecordManager::stopDuringCountdownRemovesTheFile()
{
    m_rig->settings.setValue(key(SKey::ApplyTimeOut), true);
    m_rig->settings.setValue(key(SKey::TimeOut), 3);
    auto manager = m_rig->makeManager();
    QSignalSpy added(manager.get(), &RecordManager::videoAdded);
    QSignalSpy started(manager.get(), &RecordManager::recordingStarted);
    QSignalSpy overlay(&m_rig->server, &EngineInterface::countdownStarted);
    QSignalSpy overlayStops(&m_rig->server, &EngineInterface::countdownStoped);
    manager->startRecord();
    QCOMPARE(started.count(), 1);
    QCOMPARE(overlay.count(), 1);
    QCOMPARE(overlay.first().first().value<std::chrono::seconds>(), std::chrono::seconds(3));
    const QString file = m_rig->session.options().fileName;
    QVERIFY(QFileInfo::exists(file));
    manager->stopRecord();
    QVERIFY(!manager->isRecording());
    QCOMPARE(overlayStops.count(), 1);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(added.count(), 0);
}

void TestRecordManager::failedStartLeavesNoFileAndNextStartWorks_data()
{
    QTest::addColumn<int>("videoId");
    QTest::addColumn<QString>("typed");
    QTest::newRow("typed flv with mpeg2video") << int(AV_CODEC_ID_MPEG2VIDEO) << "clip.flv";
    QTest::newRow("typed unknown container") << int(AV_CODEC_ID_MPEG4) << "clip.xyz";
    QTest::newRow("mpeg refuses its sound") << int(AV_CODEC_ID_MPEG2VIDEO) << "clip.mpeg";
}

void TestRecordManager::failedStartLeavesNoFileAndNextStartWorks()
{
    QFETCH(int, videoId);
    QFETCH(QString, typed);
    m_rig->settings.setValue(key(SKey::PromptName), true);
    m_rig->settings.setValue(key(SKey::VideoCodecID), videoId);
    // AAC, which the MPEG program stream does not take; the others fail before the sound.
    m_rig->settings.setValue(key(SKey::AudioCodecID), int(AV_CODEC_ID_AAC));
    m_rig->settings.setValue(key(SKey::AudioCodecFormat), QVariantMap{{"sampleRate", 48.0}, {"bitRate", 64}});
    QDir(m_dir->path()).mkpath("typed");
    m_rig->typedName = m_dir->filePath("typed/" + typed);
    auto manager = m_rig->makeManager();
    QSignalSpy added(manager.get(), &RecordManager::videoAdded);
    QSignalSpy stopped(manager.get(), &RecordManager::recordingStoped);
    QSignalSpy statuses(&m_rig->guiServer, &GuiInterface::recordStatusChange);
    manager->startRecord();
    QTRY_VERIFY_WITH_TIMEOUT(!statuses.isEmpty(), 5000);
    QCOMPARE(statuses.first().first().value<record::RecordStatus>(), record::RecordStatus(4));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!manager->isRecording());
    QVERIFY(!QFileInfo::exists(m_rig->typedName));
    QCOMPARE(added.count(), 0);

    // The next start, with a usable name, records and is announced once.
    m_rig->typedName = m_dir->filePath("typed/next.mp4");
    manager->recordOptions().videoCodecId = AV_CODEC_ID_MPEG4;
    manager->startRecord();
    m_rig->feedUntilRecording(*manager);
    QVERIFY(manager->isRecording());
    manager->stopRecord();
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toStringList(), QStringList{m_rig->typedName});
    const QJsonObject media = testsupport::probeMedia(m_rig->typedName);
    QVERIFY(!testsupport::probeStream(media, "video").isEmpty());
    QVERIFY(!testsupport::probeStream(media, "audio").isEmpty());
}

void TestRecordManager::unwritableFolderWarnsAndSendsNothing()
{
    const QString blocked = m_dir->filePath("blocked");
    QFile plainFile(blocked);
    QVERIFY(plainFile.open(QIODevice::WriteOnly));  // a file where the folder should be
    plainFile.close();
    m_rig->settings.setValue(key(SKey::SaveToDir), blocked);
    auto manager = m_rig->makeManager();
    QSignalSpy requests(&m_rig->client, &EngineInterface::startRecord);
    manager->startRecord();
    QCOMPARE(m_rig->warnings, 1);
    QCOMPARE(requests.count(), 0);
    QVERIFY(!manager->isRecording());
}

void TestRecordManager::typedNameWithoutSuffixGetsMp4()
{
    m_rig->settings.setValue(key(SKey::PromptName), true);
    m_rig->settings.setValue(key(SKey::VideoCodecID), int(AV_CODEC_ID_FLV1));
    m_rig->typedName = m_dir->filePath("lesson");
    auto manager = m_rig->makeManager();
    QSignalSpy requests(&m_rig->client, &EngineInterface::startRecord);
    manager->startRecord();
    QCOMPARE(m_rig->askedFilter, QStringLiteral("Flv (*.flv)"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().first().value<record::RecordOptions>().fileName, m_dir->filePath("lesson.mp4"));
    manager->stopRecord();

    // Cancelling the dialog sends nothing and shows nothing.
    m_rig->typedName.clear();
    manager->startRecord();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(m_rig->warnings, 0);
}

void TestRecordManager::quitQuestionKeepsOrStopsTheRecording_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestRecordManager::quitQuestionKeepsOrStopsTheRecording()
{
    QFETCH(bool, answer);
    auto manager = m_rig->makeManager();
    QVERIFY(manager->askForQuit());
    QCOMPARE(m_rig->questions, 0);
    manager->startRecord();
    m_rig->feedUntilRecording(*manager);
    QVERIFY(manager->isRecording());
    m_rig->confirmStop = answer;
    QCOMPARE(manager->askForQuit(), answer);
    QCOMPARE(m_rig->questions, 1);
    QCOMPARE(manager->isRecording(), !answer);
    manager->quit();
    QVERIFY(!manager->isRecording());
}

void TestRecordManager::fullDiskStopsAndKeepsWhatPlays_data()
{
    QTest::addColumn<bool>("fullFromTheStart");
    QTest::newRow("fills after a few fragments") << false;
    QTest::newRow("full from the start") << true;
}

void TestRecordManager::fullDiskStopsAndKeepsWhatPlays()
{
    QFETCH(bool, fullFromTheStart);
    auto manager = m_rig->makeManager();
    QSignalSpy added(manager.get(), &RecordManager::videoAdded);
    QSignalSpy stopped(manager.get(), &RecordManager::recordingStoped);
    QTimer feed;
    int index = 0;
    QObject::connect(&feed, &QTimer::timeout,
                     [&] { m_rig->session.addVideoFrame(testsupport::encodingPicture(QSize(320, 240), index++ % 2)); });
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    // Room for the settings file, not for a first fragment.
    if (fullFromTheStart)
        limit = std::make_unique<testsupport::FileSizeLimit>(1024);
    manager->startRecord();
    const QString file = m_rig->session.options().fileName;
    feed.start(40);
    QVERIFY(QTest::qWaitFor([&] { return manager->isRecording() || stopped.count() > 0; }, 10000));
    qint64 limitBytes = 0;
    if (!fullFromTheStart) {
        // The disk fills once a few fragments are in the file.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(file).size() > 0 && index > 40; }, 10000));
        limitBytes = QFileInfo(file).size() + 64;
        limit = std::make_unique<testsupport::FileSizeLimit>(limitBytes);
        // The encoder may have written more while the limit was being set: no write reaches
        // further than what is there now.
        limitBytes = std::max(limitBytes, QFileInfo(file).size());
    }
    // The recording stops by itself and says why.
    QVERIFY(QTest::qWaitFor([&] { return stopped.count() > 0; }, 10000));
    feed.stop();
    limit.reset();
    QVERIFY(!manager->isRecording());
    QVERIFY(!m_rig->session.hasEncoder());
    QCOMPARE(m_rig->stopMessages.size(), 1);
    const QString folder = QDir::toNativeSeparators(m_dir->filePath("videos"));
    if (fullFromTheStart) {
        QCOMPARE(m_rig->stopMessages.first(),
                 QString("The recording stopped: no space left on %1. Nothing of it could be kept.").arg(folder));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(added.count(), 0);
        return;
    }
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toStringList(), QStringList{file});
    QVERIFY(QFileInfo(file).size() <= limitBytes);
    // The kept part plays to its end without a complaint, and the message tells its length.
    QProcess decoder;
    decoder.start("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"});
    QVERIFY(decoder.waitForFinished(30000));
    QCOMPARE(decoder.exitCode(), 0);
    QCOMPARE(decoder.readAllStandardError(), QByteArray());
    const QJsonObject media = testsupport::probeMedia(file);
    const int frames = testsupport::probeStream(media, "video").value("nb_read_packets").toString().toInt();
    QVERIFY2(frames >= 12, qPrintable(QString::number(frames)));
    const double seconds = media.value("format").toObject().value("duration").toString().toDouble();
    QCOMPARE(m_rig->stopMessages.first(),
             QString("The recording stopped: no space left on %1. The first %2 s are kept.").arg(folder).arg(int(seconds)));

    // Once there is room again, the next recording works.
    manager->startRecord();
    m_rig->feedUntilRecording(*manager);
    manager->stopRecord();
    QCOMPARE(added.count(), 2);
    QCOMPARE(m_rig->stopMessages.size(), 1);
}

void TestRecordManager::nextStartRemovesAnEmptyFileLeftByACrash_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("killed before its first fragment") << QByteArray();
    QTest::newRow("killed later") << QByteArray("fragments");
}

void TestRecordManager::nextStartRemovesAnEmptyFileLeftByACrash()
{
    QFETCH(QByteArray, content);
    const QString file = m_dir->filePath("clip.mp4");
    {
        QFile left(file);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(content);
    }
    m_rig->settings.setValue(key(SKey::FileInProgress), file);
    auto manager = m_rig->makeManager();
    QCOMPARE(QFileInfo::exists(file), !content.isEmpty());
    QVERIFY(!m_rig->settings.contains(key(SKey::FileInProgress)));

    // A recording in progress is remembered until it ends.
    manager->startRecord();
    QCOMPARE(QSettings(m_rig->settings.fileName(), QSettings::IniFormat).value(key(SKey::FileInProgress)).toString(),
             m_rig->session.options().fileName);
    manager->stopRecord();
    QVERIFY(!m_rig->settings.contains(key(SKey::FileInProgress)));
}

void TestRecordManager::secondStartLeavesTheRunningRecordingWhole()
{
    auto first = m_rig->makeManager();
    QSignalSpy added(first.get(), &RecordManager::videoAdded);
    first->startRecord();
    const QString file = m_rig->session.options().fileName;
    // No frame yet: the file is as empty as a crash before the first fragment leaves it.
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(QFileInfo(file).size(), 0);

    // The program started again, with its own view of the same settings file.
    QSettings secondSettings(m_rig->settings.fileName(), QSettings::IniFormat);
    RecordManager second(MessageBus{}, &secondSettings, nullptr);
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(filesInProgressOnDisk(m_rig->settings), QStringList{file});

    m_rig->feedUntilRecording(*first);
    first->stopRecord();
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toStringList(), QStringList{file});
    QVERIFY(testsupport::probeStream(testsupport::probeMedia(file), "video").value("nb_read_packets").toString().toInt() > 5);
    QVERIFY(filesInProgressOnDisk(m_rig->settings).isEmpty());
}

QString TestRecordManager::startRecordingInAnotherProgram(QProcess& other)
{
    m_rig->settings.sync();
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(), {RecordInAnotherProgramArgument, m_rig->settings.fileName()});
    if (!other.waitForStarted())
        return QString();
    QByteArray output;
    while (!output.contains('\n') && other.waitForReadyRead(30000))
        output += other.readAll();
    const QString file = QFile::decodeName(output.trimmed());
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() != 0
        || filesInProgressOnDisk(m_rig->settings) != QStringList{file}) {
        qWarning() << "The other program did not start its recording:" << output;
        return QString();
    }
    return file;
}

void TestRecordManager::recordingOfAnotherProgramIsLeftAlone()
{
    QProcess other;
    const QString otherFile = startRecordingInAnotherProgram(other);
    QVERIFY(!otherFile.isEmpty());

    // This start neither removes the other program's file nor forgets that it is being recorded.
    auto manager = m_rig->makeManager();
    QVERIFY(QFileInfo::exists(otherFile));
    QCOMPARE(filesInProgressOnDisk(m_rig->settings), QStringList{otherFile});

    // A recording of its own is noted beside the other one, and only its own note goes at its end.
    manager->startRecord();
    const QString ownFile = m_rig->session.options().fileName;
    QVERIFY(ownFile != otherFile);
    QCOMPARE(filesInProgressOnDisk(m_rig->settings), QStringList({otherFile, ownFile}));
    m_rig->feedUntilRecording(*manager);
    manager->stopRecord();
    QCOMPARE(filesInProgressOnDisk(m_rig->settings), QStringList{otherFile});
    QVERIFY(QFileInfo::exists(otherFile));

    // Once the other program is gone without a stop, the next start removes what it left empty.
    QCOMPARE(::kill(pid_t(other.processId()), SIGKILL), 0);
    QVERIFY(other.waitForFinished(10000));
    RecordManager restarted(MessageBus{}, &m_rig->settings, nullptr);
    QVERIFY(!QFileInfo::exists(otherFile));
    QVERIFY(filesInProgressOnDisk(m_rig->settings).isEmpty());
    QVERIFY(QFileInfo::exists(ownFile));
}

void TestRecordManager::fileAnotherProgramRecordsIsRefusedUntouched()
{
    QProcess other;
    const QString otherFile = startRecordingInAnotherProgram(other);
    QVERIFY(!otherFile.isEmpty());
    const auto killOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    // What the other program's encoder has written so far.
    const QByteArray fragments("first fragments");
    {
        QFile written(otherFile);
        QVERIFY(written.open(QIODevice::Append));
        QCOMPARE(written.write(fragments), qint64(fragments.size()));
    }

    // The user picks that file in the name dialog and confirms its replacement.
    m_rig->settings.setValue(key(SKey::PromptName), true);
    m_rig->typedName = otherFile;
    auto manager = m_rig->makeManager();
    QSignalSpy requests(&m_rig->client, &EngineInterface::startRecord);
    manager->startRecord();
    QFile kept(otherFile);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), fragments);
    QCOMPARE(m_rig->inUseWarnings, 1);
    QCOMPARE(m_rig->warnings, 0);
    QCOMPARE(requests.count(), 0);
    QVERIFY(!manager->isRecording());
    QCOMPARE(filesInProgressOnDisk(m_rig->settings), QStringList{otherFile});

    // Another name records as usual.
    m_rig->typedName = m_dir->filePath("videos/own.mp4");
    manager->startRecord();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(m_rig->inUseWarnings, 1);
    m_rig->feedUntilRecording(*manager);
    manager->stopRecord();
    QCOMPARE(filesInProgressOnDisk(m_rig->settings), QStringList{otherFile});
}

void TestRecordManager::programsStartingAndEndingRecordingsAtOnceKeepEveryNote()
{
    m_rig->settings.setValue(key(SKey::PromptName), true);
    QVERIFY(QDir(m_dir->path()).mkpath("videos"));
    m_rig->settings.sync();
    testsupport::LockstepChildren programs(2, [this](int index) {
        return QStringList{RecordManyInAnotherProgramArgument, m_rig->settings.fileName(), QStringLiteral("clip%1").arg(index)};
    });
    QString transcript;
    QVERIFY2(programs.allSaid("ready", &transcript), qPrintable(transcript));
    programs.go();
    QVERIFY2(programs.allSaid("added", &transcript), qPrintable(transcript));
    const QStringList noted = filesInProgressOnDisk(m_rig->settings);
    QCOMPARE(noted.size(), 2 * RecordingsPerProgram);
    QCOMPARE(QSet<QString>(noted.begin(), noted.end()).size(), 2 * RecordingsPerProgram);
    programs.go();
    QVERIFY(programs.allSucceeded());
    QCOMPARE(filesInProgressOnDisk(m_rig->settings), QStringList());
    QCOMPARE(QDir(m_dir->filePath("videos")).entryList(QDir::Files), QStringList());
}

void TestRecordManager::listedRecordingThatIsNoFileIsForgottenUntouched_data()
{
    QTest::addColumn<bool>("fifo");  // else a link to a device
    QTest::newRow("a FIFO") << true;
    QTest::newRow("a link to a device") << false;
}

// Something other than a file under a listed recording's name (a FIFO would block an open for
// reading until a writer came) neither stops the start nor is touched; only its note goes.
void TestRecordManager::listedRecordingThatIsNoFileIsForgottenUntouched()
{
    QFETCH(bool, fifo);
    const QString listed = m_dir->filePath("clip.mp4");
    const QByteArray name = QFile::encodeName(listed);
    QCOMPARE(fifo ? ::mkfifo(name.constData(), 0600) : ::symlink("/dev/zero", name.constData()), 0);
    struct stat before {};
    QCOMPARE(::lstat(name.constData(), &before), 0);
    m_rig->settings.setValue(key(SKey::FileInProgress), listed);
    m_rig->settings.sync();

    // Half a minute is generous for a busy machine; a start that waits for the FIFO's writer never ends.
    const testsupport::ChildOutput start = testsupport::runThisExecutable({StartArgument, m_rig->settings.fileName()});
    QVERIFY2(start.ended, "the start did not end within half a minute");
    const QStringList& warnings = start.lines;
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith("warning: ") && warnings.first().contains(listed),
        qPrintable(warnings.first()));
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QVERIFY(filesInProgressOnDisk(m_rig->settings).isEmpty());
}

// As LUMORA_TEST_MAIN, but the executable also serves as the other programs of the tests above; they
// keep the parent's temporary home.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], RecordManyInAnotherProgramArgument) == 0) {
        QCoreApplication app(argc, argv);
        return recordManyInAnotherProgram(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    }
    if (argc == 3 && std::strcmp(argv[1], StartArgument) == 0) {
        QCoreApplication app(argc, argv);
        return startWithSettings(QFile::decodeName(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], RecordInAnotherProgramArgument) == 0) {
        QCoreApplication app(argc, argv);
        return recordInAnotherProgram(QFile::decodeName(argv[2]));
    }
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::runTests<TestRecordManager>(argc, argv);
}
#include "tst_recordmanager.moc"
