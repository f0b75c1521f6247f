/*
 * Checks that the six recording formats register with the runtime enum, that suffix lookup ignores
 * case and a leading dot and otherwise returns the given fallback, that file dialog filters follow
 * registration order, and that the undefined format stays apart from every real one. It also
 * checks that the shared record types survive a queued signal between threads. RecordSender is
 * moved to a worker thread, and a lambda posted to it emits each record once. Lambdas on the main
 * thread copy each record and count arrivals. The test then compares the copies with the
 * originals.
 */
#include "support/testmain.h"

#include "core/audiocodecparam.h"
#include "core/infomedia.h"
#include "core/recordoptions.h"
#include "core/recordstatus.h"
#include "core/sharedmetatypes.h"
#include "recording/recordformat.h"

#include <QThread>

#include <atomic>

namespace {

// Sends the recording records the way the encoder thread reports to the main thread.
class RecordSender : public QObject {
    Q_OBJECT

signals:
    // A queued connection copies each argument into the posted event, so the receiver gets its own
    // copy even when the signal takes a const reference.
    void options(const record::RecordOptions& options);
    void status(record::RecordStatus status);
    void codecs(QList<record::InfoMedia> list);
    void audioChoices(const record::audioCodecParamList& list);
};

}  // namespace

class TestRecordFormats : public QObject {
    Q_OBJECT

private slots:
    void formatsAreRegistered();
    void fromSuffix_data();
    void fromSuffix();
    void fileDialogFilter();
    void undefinedFormat();
    void recordsCrossAQueuedConnectionIntact();
};

void TestRecordFormats::formatsAreRegistered()
{
    const QStringList expected {QStringLiteral("video/avi"), QStringLiteral("video/mov"), QStringLiteral("video/wmv"),
        QStringLiteral("video/flv"), QStringLiteral("video/mp4"), QStringLiteral("video/mpeg")};
    QStringList ids;
    for (const RecordFormat& format : allRecordFormats()) {
        ids << format.id();
        // The two lookups are compared by address, so both must yield the same registered instance
        // rather than an equal copy.
        QCOMPARE(&RuntimeEnum<RecordFormat>::fromId(format.id()), &RecordFormat::fromSuffix(format.suffix(), format));
        QCOMPARE(format.upperSuffix(), format.suffix().toUpper());
        // For example, the suffix "mp4" gives the id "video/mp4".
        QCOMPARE(format.id(), QStringLiteral("video/") + format.suffix());
    }
    // The order is checked as well, because the file dialog filter lists formats in this order.
    QCOMPARE(ids, expected);
    QCOMPARE(RuntimeEnum<RecordFormat>::values().size(), size_t(6));
    // The member Wmw carries the name "Wmv".
    QCOMPARE(RecordFormat::Wmw.name(), QStringLiteral("Wmv"));
    QCOMPARE(RecordFormat::Mpeg.upperSuffix(), QStringLiteral("MPEG"));
}

void TestRecordFormats::fromSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expectedId");  // empty: the fallback

    QTest::newRow("mp4") << "mp4" << "video/mp4";
    QTest::newRow("MP4") << "MP4" << "video/mp4";
    QTest::newRow(".mp4") << ".mp4" << "video/mp4";
    QTest::newRow("wmv") << "wmv" << "video/wmv";
    QTest::newRow("avi") << "avi" << "video/avi";
    QTest::newRow(".MOV") << ".MOV" << "video/mov";
    QTest::newRow("flv") << "flv" << "video/flv";
    QTest::newRow("mpeg") << "mpeg" << "video/mpeg";
    // Only the exact suffixes match: "mpg" does not find Mpeg and "m4v" does not find Mp4, so
    // these rows expect the fallback.
    QTest::newRow("wmw") << "wmw" << "";
    QTest::newRow("m4v") << "m4v" << "";
    QTest::newRow("mpg") << "mpg" << "";
    QTest::newRow("mkv") << "mkv" << "";
    QTest::newRow("empty") << "" << "";
}

void TestRecordFormats::fromSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(QString, expectedId);

    const RecordFormat& undefined = RuntimeEnum<RecordFormat>::undefined();
    const RecordFormat& found = RecordFormat::fromSuffix(suffix, undefined);
    if (expectedId.isEmpty()) {
        // The fallback comes back as the same object, not as a copy marked undefined.
        QCOMPARE(&found, &undefined);
        QVERIFY(found.isUndefined());
    } else {
        QCOMPARE(found.id(), expectedId);
    }
}

void TestRecordFormats::fileDialogFilter()
{
    QCOMPARE(RecordFormat::createFileDialogFilterFor(allRecordFormats()),
        QStringLiteral("Avi (*.avi);;Mov (*.mov);;Wmv (*.wmv);;Flv (*.flv);;Mp4 (*.mp4);;Mpeg (*.mpeg)"));
    // Here the lookup finds Mpeg, so the Mp4 fallback is unused, and a single format gives one
    // entry with no ";;" separator.
    QCOMPARE(RecordFormat::createFileDialogFilterFor({RecordFormat::fromSuffix(QStringLiteral("mpeg"), RecordFormat::Mp4)}),
        QStringLiteral("Mpeg (*.mpeg)"));
    // An empty list gives a null string.
    QCOMPARE(RecordFormat::createFileDialogFilterFor({}), QString());
}

void TestRecordFormats::undefinedFormat()
{
    const RecordFormat& undefined = RuntimeEnum<RecordFormat>::undefined();
    QCOMPARE(undefined.id(), QStringLiteral("{A582439F-E5EF-45E5-BB79-4B26C50F5E6B}"));
    QVERIFY(undefined.name().isEmpty() && undefined.suffix().isEmpty() && undefined.upperSuffix().isEmpty());
    // A format built with the undefined id counts as undefined whatever name it is given.
    QVERIFY(RecordFormat(undefined.id(), QStringLiteral("Mp4")).isUndefined());
    for (const RecordFormat& format : allRecordFormats())
        QVERIFY(format != undefined);
}

void TestRecordFormats::recordsCrossAQueuedConnectionIntact()
{
    // Registration comes before the connections, because queued arguments of these types need
    // registered metatypes.
    registerSharedMetaTypes();

    record::RecordOptions options;
    options.resolution = 3;
    options.size = QSize(1920, 1080);
    // The non-ASCII character checks that the string keeps its text across the copy.
    options.fileName = QStringLiteral("/tmp/lesson \u00e9.mp4");
    options.countdown = std::chrono::seconds(5);
    options.videoCodecId = 12;
    options.videoCodecName = QStringLiteral("mpeg4");
    options.audioCodecId = 86018;
    options.audio.sampleRate = 44.1f;
    options.audio.bitRate = 128;
    options.audio.stereo = 1;
    options.audio.legacy = false;
    // The negative delay checks that signed values are not lost in the copy.
    options.audioDelay = -40;
    options.applyZoom = false;
    options.recordLimit = std::chrono::seconds(600);
    const record::RecordStatus status(record::RecordStatus::StartFailed);
    const QList<record::InfoMedia> codecs {{QStringLiteral("Auto"), QStringLiteral("Auto"), QString(), -1},
        {QStringLiteral("mpeg4"), QStringLiteral("MPEG-4 part 2"), QStringLiteral("mp4"), 12}};
    const record::audioCodecParamList choices {{48.0f, 192, 1, false}, {22.05f, -1, 0, true}};

    RecordSender sender;
    QThread encoderThread;
    // Once moved, the sender's emissions run on encoderThread, while the receiver stays on the
    // main thread, whose event loop delivers the queued calls.
    sender.moveToThread(&encoderThread);
    QObject receiver;
    record::RecordOptions receivedOptions;
    record::RecordStatus receivedStatus;
    QList<record::InfoMedia> receivedCodecs;
    record::audioCodecParamList receivedChoices;
    int received = 0;
    connect(&sender, &RecordSender::options, &receiver, [&](const record::RecordOptions& o) { receivedOptions = o; ++received; }, Qt::QueuedConnection);
    connect(&sender, &RecordSender::status, &receiver, [&](record::RecordStatus s) { receivedStatus = s; ++received; }, Qt::QueuedConnection);
    connect(&sender, &RecordSender::codecs, &receiver, [&](QList<record::InfoMedia> l) { receivedCodecs = l; ++received; }, Qt::QueuedConnection);
    connect(&sender, &RecordSender::audioChoices, &receiver, [&](const record::audioCodecParamList& l) { receivedChoices = l; ++received; },
        Qt::QueuedConnection);
    // Posted before the thread starts: its start then orders the call after everything above.
    // Its last step is a release, acquired once the thread has ended: QThread::wait orders the
    // end through a lock ThreadSanitizer cannot see, and the thread read this function's locals.
    std::atomic<bool> sent{false};
    // The lambda is queued in the sender's thread and runs once that thread's event loop starts.
    QMetaObject::invokeMethod(&sender, [&] {
        emit sender.options(options);
        emit sender.status(status);
        emit sender.codecs(codecs);
        emit sender.audioChoices(choices);
        sent.store(true, std::memory_order_release);
    });
    encoderThread.start();
    // The wait spins the main event loop until all four receiving lambdas have run, or the default
    // timeout fails the test.
    QTRY_COMPARE(received, 4);
    encoderThread.quit();
    encoderThread.wait();
    QVERIFY(sent.load(std::memory_order_acquire));

    // Whole-record equality is checked first; the countdown and the float sample rate are then
    // checked on their own.
    QVERIFY(receivedOptions == options);
    QCOMPARE(receivedOptions.countdown.count(), 5);
    QCOMPARE(receivedOptions.audio.sampleRate, 44.1f);
    // The status is compared as an int.
    QCOMPARE(int(receivedStatus), int(record::RecordStatus::StartFailed));
    QVERIFY(receivedCodecs == codecs);
    QVERIFY(receivedChoices == choices);
}

LUMORA_TEST_MAIN(TestRecordFormats)
#include "tst_recordformats.moc"
