/*
 * Exercises RecordHelper's start and stop handling end to end, with each test in a fresh temporary
 * folder. Each test builds its options with request(), spies on the helper's status, started,
 * stopped and encoder-frame signals, feeds pictures, and checks both the status sequence and what
 * was written to disk. values() turns the status emissions into plain ints so whole sequences
 * compare against literal lists. findTimer reaches the helper's timers by object name, so the
 * tests rely on children named "limitTimer" and "delayTimer".
 */
#include "support/encodingfixture.h"
#include "support/testmain.h"

#include "capture/audiodatacontainer.h"
#include "recording/recordhelper.h"
#include "recording/videoencoder.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

extern "C" {
#include <libavcodec/codec_id.h>
}

using namespace std::chrono_literals;

namespace {
// Used for the requested size, every fed picture, the recordStarted argument and the probed stream
// width, so these checks agree only while all four use this one value.
const QSize RecordSize(320, 240);

// The defaults ask for no countdown, no limit and MPEG-4 video; audioCodecId is set to 0 for every
// request.
record::RecordOptions request(const QString& file, std::chrono::seconds countdown = 0s,
                              std::chrono::seconds limit = 0s, int videoId = AV_CODEC_ID_MPEG4)
{
    record::RecordOptions options;
    options.size = RecordSize;
    options.fileName = file;
    options.countdown = countdown;
    options.recordLimit = limit;
    options.videoCodecId = videoId;
    options.audioCodecId = 0;
    return options;
}

// What the record manager leaves behind after its write test.
bool createEmpty(const QString& path)
{
    // WriteOnly with Truncate creates the file or empties an existing one, and the QFile closes on
    // return, leaving a zero-length file; false means it could not be opened.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// Keeps emission order and reads only the first argument of each emission, a RecordStatus
// converted to int.
QList<int> values(const QSignalSpy& spy)
{
    QList<int> list;
    for (const QVariantList& arguments : spy)
        list.append(int(arguments.first().value<record::RecordStatus>()));
    return list;
}

// Returns null when no child carries that object name; findChild searches all descendants by
// default.
QTimer* findTimer(const RecordHelper& helper, const char* name)
{
    return helper.findChild<QTimer*>(QString::fromLatin1(name));
}
}  // namespace

class TestRecordSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void recordsUntilStoppedWithoutCountdown();
    void limitCountsFromTheEndOfTheCountdown_data();
    void limitCountsFromTheEndOfTheCountdown();
    void stopDuringCountdownWritesNothing();
    void failedStartReleasesTheEncoder_data();
    void failedStartReleasesTheEncoder();
    void secondStartWhileRecordingIsIgnored();

private:
    // Replaced in init before every test function and data row, which deletes the previous folder
    // and its files, so each run starts with an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRecordSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRecordSession::recordsUntilStoppedWithoutCountdown()
{
    const QString path = m_dir->filePath("plain.mp4");
    QVERIFY(createEmpty(path));
    RecordHelper helper;
    auto container = QSharedPointer<audioDataContainer>::create();
    helper.setAudioDataContainer(container);
    QSignalSpy statuses(&helper, &RecordHelper::recordStatusChange);
    QSignalSpy started(&helper, &RecordHelper::recordStarted);
    QSignalSpy stopped(&helper, &RecordHelper::recordStopped);
    QSignalSpy frames(&helper, &RecordHelper::encoderFrame);

    // With no countdown, recordStarted is already counted when startRecord returns, carrying the
    // record size.
    helper.startRecord(request(path));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toSize(), RecordSize);
    // Frames pass only once the encoder started, at the next pass of the event loop.
    helper.addVideoFrame(testsupport::encodingPicture(RecordSize, false));
    QCOMPARE(frames.count(), 0);
    // Polls the event loop for up to the QTRY default of five seconds while the encoder starts.
    QTRY_VERIFY(helper.isRecording());
    // The shared audio container accepts data only while recording; the check after the stop
    // expects it off again.
    QVERIFY(container->accepts());

    QTimer feed;
    int index = 0;
    // A picture every 40 ms, with the bool alternating by the parity of index, so consecutive
    // frames differ.
    connect(&feed, &QTimer::timeout, [&] { helper.addVideoFrame(testsupport::encodingPicture(RecordSize, index++ % 2)); });
    feed.start(40);
    // Status 2 shows up here only after frames have been fed, so up to five seconds are allowed
    // for it.
    QTRY_VERIFY_WITH_TIMEOUT(values(statuses).contains(2), 5000);
    // This half second is what the 0.46 s stream-length check below relies on.
    QTest::qWait(500);
    helper.stopRecord();
    feed.stop();

    // Exactly 2 then 3: with no countdown, status 1 is never emitted.
    QCOMPARE(values(statuses), (QList<int>{2, 3}));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!helper.hasEncoder());
    QVERIFY(!container->accepts());
    // Frames added after the stop must not pass, so the count taken here stays unchanged.
    const int passed = frames.count();
    helper.addVideoFrame(testsupport::encodingPicture(RecordSize, true));
    QCOMPARE(frames.count(), passed);
    const QJsonObject media = testsupport::probeMedia(path);
    const QJsonObject video = testsupport::probeStream(media, "video");
    QCOMPARE(video.value("width").toInt(), RecordSize.width());
    // At least the half second recorded after the start was reported, however many frames a
    // busy machine let the encoder leave out on the way.
    const double seconds = testsupport::streamEndSeconds(media, video.value("index").toInt());
    QVERIFY2(seconds >= 0.46, qPrintable(QString::number(seconds)));

    // A stop without a recording reports nothing.
    helper.stopRecord();
    // Both counts are still the values from the first stop.
    QCOMPARE(statuses.count(), 2);
    QCOMPARE(stopped.count(), 1);
}

void TestRecordSession::limitCountsFromTheEndOfTheCountdown_data()
{
    QTest::addColumn<int>("countdown");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("limitMs");
    // Expected interval in ms is (countdown + limit) × 1000 + 200, e.g. (5 + 30) × 1000 + 200 =
    // 35200 and 10 × 1000 + 200 = 10200, so the timer starts at startRecord and spans the
    // countdown too.
    QTest::newRow("countdown 5, limit 30") << 5 << 30 << 35200;
    QTest::newRow("no countdown, limit 10") << 0 << 10 << 10200;
}

void TestRecordSession::limitCountsFromTheEndOfTheCountdown()
{
    QFETCH(int, countdown);
    QFETCH(int, limit);
    QFETCH(int, limitMs);
    const QString path = m_dir->filePath("limit.mp4");
    RecordHelper helper;
    QSignalSpy statuses(&helper, &RecordHelper::recordStatusChange);
    helper.startRecord(request(path, std::chrono::seconds(countdown), std::chrono::seconds(limit)));
    QTimer* limitTimer = findTimer(helper, "limitTimer");
    QVERIFY(limitTimer);
    QVERIFY(limitTimer->isActive());
    QCOMPARE(limitTimer->interval(), limitMs);
    // Status 1 is emitted at start only when a countdown was requested.
    QCOMPARE(values(statuses), countdown ? QList<int>{1} : QList<int>{});
    // What the limit's time-out does, without waiting for it.
    QMetaObject::invokeMethod(&helper, "onRecordLimit");
    QCOMPARE(values(statuses).last(), 3);
    QVERIFY(!limitTimer->isActive());
    QVERIFY(!helper.hasEncoder());
}

void TestRecordSession::stopDuringCountdownWritesNothing()
{
    const QString path = m_dir->filePath("countdown.mp4");
    QVERIFY(createEmpty(path));
    RecordHelper helper;
    QSignalSpy statuses(&helper, &RecordHelper::recordStatusChange);
    QSignalSpy stopped(&helper, &RecordHelper::recordStopped);
    QSignalSpy frames(&helper, &RecordHelper::encoderFrame);
    // A three-second countdown keeps the helper in its countdown for the whole test.
    helper.startRecord(request(path, 3s));
    QCOMPARE(values(statuses), QList<int>{1});
    QTest::qWait(100);
    helper.addVideoFrame(testsupport::encodingPicture(RecordSize, false));
    // Frames fed during the countdown do not pass.
    QCOMPARE(frames.count(), 0);
    helper.stopRecord();
    QCOMPARE(values(statuses), (QList<int>{1, 3}));
    QCOMPARE(stopped.count(), 1);
    // The file is still the empty one createEmpty left, so a stop during the countdown never wrote
    // to it.
    QCOMPARE(QFileInfo(path).size(), 0);
    // Dereferences the lookup directly, so a child named "delayTimer" must exist.
    QVERIFY(!findTimer(helper, "delayTimer")->isActive());
}

void TestRecordSession::failedStartReleasesTheEncoder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("videoId");
    QTest::addColumn<bool>("encoderMade");  // the request passed init; the file is in the folder
    // Empty and relative names fail before any encoder exists, so no recordStarted; the
    // flv/mpeg2video pair and the unknown extension get an encoder, start, then fail.
    QTest::newRow("empty file name") << QString() << int(AV_CODEC_ID_MPEG4) << false;
    QTest::newRow("relative file name") << "clip.mp4" << int(AV_CODEC_ID_MPEG4) << false;
    QTest::newRow("flv with mpeg2video") << "clip.flv" << int(AV_CODEC_ID_MPEG2VIDEO) << true;
    QTest::newRow("unknown container") << "clip.xyz" << int(AV_CODEC_ID_MPEG4) << true;
}

void TestRecordSession::failedStartReleasesTheEncoder()
{
    QFETCH(QString, fileName);
    QFETCH(int, videoId);
    QFETCH(bool, encoderMade);
    // Only rows that get an encoder are placed inside the temporary folder; the others pass the
    // bare name as given.
    const QString path = encoderMade ? m_dir->filePath(fileName) : fileName;
    if (encoderMade)
        QVERIFY(createEmpty(path));
    RecordHelper helper;
    QSignalSpy statuses(&helper, &RecordHelper::recordStatusChange);
    QSignalSpy started(&helper, &RecordHelper::recordStarted);
    QSignalSpy stopped(&helper, &RecordHelper::recordStopped);
    helper.startRecord(request(path, 0s, 0s, videoId));
    // Status 4 is what every one of these failed starts reports.
    QTRY_VERIFY_WITH_TIMEOUT(values(statuses).contains(4), 5000);
    QVERIFY(!helper.hasEncoder());
    QVERIFY(!helper.isRecording());
    QCOMPARE(started.count(), encoderMade ? 1 : 0);
    // The scene leaves the record size again whenever it had entered it.
    QCOMPARE(stopped.count(), started.count());
    if (encoderMade)
        QVERIFY(!QFileInfo::exists(path));
    // Waiting 50 ms shows that no further status arrives late.
    QTest::qWait(50);
    QCOMPARE(values(statuses), QList<int>{4});

    // The next start works.
    const QString good = m_dir->filePath("after.mp4");
    // The same helper is reused to show that the failure left nothing behind that blocks a new
    // start.
    helper.startRecord(request(good));
    QTRY_VERIFY(helper.isRecording());
    helper.addVideoFrame(testsupport::encodingPicture(RecordSize, true));
    QTRY_VERIFY_WITH_TIMEOUT(values(statuses).contains(2), 5000);
    helper.stopRecord();
    QCOMPARE(values(statuses), (QList<int>{4, 2, 3}));
    // nb_read_packets is read as a string and converted; above zero means at least one video
    // packet was written.
    QVERIFY(testsupport::probeStream(testsupport::probeMedia(good), "video").value("nb_read_packets").toString().toInt() > 0);
}

void TestRecordSession::secondStartWhileRecordingIsIgnored()
{
    RecordHelper helper;
    QSignalSpy started(&helper, &RecordHelper::recordStarted);
    // The two-second countdown keeps the first request pending while the second start arrives.
    helper.startRecord(request(m_dir->filePath("first.mp4"), 2s));
    helper.startRecord(request(m_dir->filePath("second.mp4")));
    QCOMPARE(started.count(), 1);
    // The ignored request did not overwrite the stored options.
    QCOMPARE(helper.options().fileName, m_dir->filePath("first.mp4"));
    helper.stopRecord();
    // After a stop, a new start is accepted again.
    helper.startRecord(request(m_dir->filePath("third.mp4"), 2s));
    QCOMPARE(started.count(), 2);
    helper.stopRecord();
}

LUMORA_TEST_MAIN(TestRecordSession)
#include "tst_recordsession.moc"
