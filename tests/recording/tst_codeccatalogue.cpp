/*
 * Tests the recording codec catalogue and encoder set-up: the video and audio codec lists, the
 * audio rate and bit-rate choices, the container for each video codec, the sample-format and
 * channel-layout mappings, and the frame size taken from the record options. It also covers
 * probing for a hardware H.264 encoder and opening encoders by name. Other tests check how
 * FFmpeg's log reaches the Qt message handler: muted, promoted to warnings and errors, or kept at
 * debug level during a probe. Several tests switch logging filter rules on and reset them before
 * returning, so each test starts with the log off.
 */
#include "support/testmain.h"

#include "recording/codechelper.h"
#include "recording/encodehelper.h"
#include "recording/recordinglog.h"
#include "support/messagerecorder.h"

#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace {
// Keeps the list's order, so comparing the result checks both the names and their sequence.
QStringList names(const QList<record::InfoMedia>& list)
{
    QStringList result;
    for (const record::InfoMedia& info : list)
        result.append(info.name);
    return result;
}

// The sample rate is in kHz as a float, so 44.1f stands for 44100 Hz from the microphone rates.
record::audioCodecParam param(float kHz, int bitRate, int stereo, bool legacy)
{
    record::audioCodecParam p;
    p.sampleRate = kHz;
    p.bitRate = bitRate;
    p.stereo = stereo;
    p.legacy = legacy;
    return p;
}

// With the default size of (-1, -1), only the resolution index decides the frame size in
// recordFrameSize.
record::RecordOptions sizedOptions(int resolution, QSize size = QSize(-1, -1))
{
    record::RecordOptions options;
    options.resolution = resolution;
    options.size = size;
    return options;
}
}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows that the
// slot of the same name fetches with QFETCH.
class TestCodecCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void videoCodecsSortedWithAutoFirst();
    void audioCodecsForVideoCodec_data();
    void audioCodecsForVideoCodec();
    void audioChoices_data();
    void audioChoices();
    void unknownMicrophoneGetsLegacyChoices();
    void containerOfVideoCodec_data();
    void containerOfVideoCodec();
    void sampleFormatMappings();
    void recordFrameSize_data();
    void recordFrameSize();
    void hardwareProbe();
    void openingTest_data();
    void openingTest();
    void ffmpegLogGoesToTheRecordingLog();
    void probingReportsNoProblem();
    void encoderSetUpLeavesTheTerminalQuiet();
};

void TestCodecCatalogue::videoCodecsSortedWithAutoFirst()
{
    // The test expects "Auto" first with id -1 and the real encoders after it in name order.
    const QList<record::InfoMedia> codecs = EncodeHelper::availableVideoCodecs();
    QCOMPARE(names(codecs), (QStringList{"Auto", "flv", "mpeg2video", "mpeg4"}));
    QCOMPARE(codecs[0].description, QStringLiteral("Auto"));
    QCOMPARE(codecs[0].id, -1);
    // The expected containers line up with the expected names by index, so "Auto" shares mp4 with
    // mpeg4.
    const QStringList containers{"mp4", "flv", "mpeg", "mp4"};
    const QList<int> ids{-1, AV_CODEC_ID_FLV1, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4};
    for (int i = 0; i < codecs.size(); ++i) {
        QCOMPARE(codecs[i].container, containers[i]);
        QCOMPARE(codecs[i].id, ids[i]);
    }
    // The description of a real codec comes from FFmpeg's own long name, not from a fixed string.
    QCOMPARE(codecs[3].description, QString::fromUtf8(avcodec_find_encoder_by_name("mpeg4")->long_name));
}

void TestCodecCatalogue::audioCodecsForVideoCodec_data()
{
    QTest::addColumn<int>("videoCodecId");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"aac", "ac3", "mp2"};
    // The raw ids are labelled by the row names. 999 has no special case and is expected to get
    // the full list, the same as Auto.
    QTest::newRow("MPEG-1") << 1 << QStringList{"ac3", "mp2"};
    QTest::newRow("MPEG-2") << 2 << QStringList{"ac3", "mp2"};
    QTest::newRow("MPEG-4") << 12 << all;
    QTest::newRow("H.264") << 27 << all;
    QTest::newRow("FLV") << 21 << QStringList{"aac"};
    QTest::newRow("Auto") << -1 << all;
    QTest::newRow("other") << 999 << all;
}

void TestCodecCatalogue::audioCodecsForVideoCodec()
{
    QFETCH(int, videoCodecId);
    QFETCH(QStringList, expected);
    const QList<record::InfoMedia> codecs = EncodeHelper::availableAudioCodecs(videoCodecId);
    QVERIFY(!codecs.isEmpty());
    // Unlike the video list, the audio list puts its "Auto" entry last, so it is checked
    // separately and cut off before the names are compared.
    const record::InfoMedia last = codecs.last();
    QCOMPARE(last.name, QStringLiteral("Auto"));
    QCOMPARE(last.id, -1);
    QStringList found = names(codecs.mid(0, codecs.size() - 1));
    for (const record::InfoMedia& codec : codecs)
        QVERIFY(codec.container.isEmpty());
    // Only the set of names is asserted, so sorting removes any dependence on the order the
    // catalogue returns.
    found.sort();
    QCOMPARE(found, expected);
}

void TestCodecCatalogue::audioChoices_data()
{
    QTest::addColumn<int>("codecId");
    QTest::addColumn<QVector<double>>("micRates");
    QTest::addColumn<int>("micStereo");
    QTest::addColumn<record::audioCodecParamList>("expected");

    // The microphone rates 48000, 44100, 48000 become two entries, 44.1 then 48. The duplicate is
    // dropped and the result is ascending. The bit rate is per codec: AAC 64, MP2 96, AC-3 112.
    QTest::newRow("AAC, stereo mic at 44.1 and 48 kHz")
        << int(AV_CODEC_ID_AAC) << QVector<double>{48000, 44100, 48000} << 1
        << record::audioCodecParamList{param(44.1f, 64, 1, false), param(48.0f, 64, 1, false)};
    QTest::newRow("MP2, mic only at 48 kHz")
        << int(AV_CODEC_ID_MP2) << QVector<double>{48000} << 0 << record::audioCodecParamList{param(48.0f, 96, 0, false)};
    // None of AC-3's rates matches the 16 kHz microphone, so every codec rate is offered and each
    // is marked legacy.
    QTest::newRow("AC-3, mic only at 16 kHz: all codec rates, legacy")
        << int(AV_CODEC_ID_AC3) << QVector<double>{16000} << 1
        << record::audioCodecParamList{param(32.0f, 112, 1, true), param(44.1f, 112, 1, true),
                                       param(48.0f, 112, 1, true)};
    // Of 22050 and 32000 only 32 kHz is kept. Entries are not legacy because at least one
    // microphone rate matched.
    QTest::newRow("AC-3 leaves out 22.05 kHz")
        << int(AV_CODEC_ID_AC3) << QVector<double>{22050, 32000} << 0 << record::audioCodecParamList{param(32.0f, 112, 0, false)};
    QTest::newRow("MP3: nothing") << int(AV_CODEC_ID_MP3) << QVector<double>{44100} << 1 << record::audioCodecParamList{};
    QTest::newRow("unknown codec: nothing") << 12345 << QVector<double>{} << 0 << record::audioCodecParamList{};
}

void TestCodecCatalogue::audioChoices()
{
    QFETCH(int, codecId);
    QFETCH(QVector<double>, micRates);
    QFETCH(int, micStereo);
    QFETCH(record::audioCodecParamList, expected);

    // The list is appended to, never cleared.
    const record::audioCodecParam earlier = param(8.0f, 1, 0, false);
    record::audioCodecParamList list{earlier};
    EncodeHelper::appendAudioCodecParams(list, codecId, micRates, micStereo);
    // The pre-existing entry must still be at the front after the call, which shows new entries
    // are appended after it.
    expected.prepend(earlier);
    QCOMPARE(list, expected);
}

void TestCodecCatalogue::unknownMicrophoneGetsLegacyChoices()
{
    record::audioCodecParamList list;
    // A microphone name that cannot be found yields the four AAC rates from 22.05 to 48 kHz, mono
    // and legacy.
    EncodeHelper::getAudioCodecParam(list, AV_CODEC_ID_AAC, QStringLiteral("no such microphone"));
    QCOMPARE(list, (record::audioCodecParamList{param(22.05f, 64, 0, true), param(32.0f, 64, 0, true),
                                                 param(44.1f, 64, 0, true), param(48.0f, 64, 0, true)}));
}

void TestCodecCatalogue::containerOfVideoCodec_data()
{
    QTest::addColumn<int>("codecId");
    QTest::addColumn<QString>("container");
    QTest::newRow("MPEG-1") << 1 << "mpeg";
    QTest::newRow("MPEG-2") << 2 << "mpeg";
    QTest::newRow("FLV") << 21 << "flv";
    QTest::newRow("H.264") << 27 << "mp4";
    QTest::newRow("MPEG-4") << 12 << "mp4";
    QTest::newRow("Auto") << -1 << "mp4";
}

void TestCodecCatalogue::containerOfVideoCodec()
{
    QFETCH(int, codecId);
    QFETCH(QString, container);
    // Auto (-1) and both MPEG-4 and H.264 are expected to map to mp4, and MPEG-1 and MPEG-2 to
    // mpeg.
    QCOMPARE(EncodeHelper::getVideoCodecContainer(codecId), container);
}

void TestCodecCatalogue::sampleFormatMappings()
{
    QCOMPARE(EncodeHelper::audioAvFormatForCodecID(AV_CODEC_ID_MP2), AV_SAMPLE_FMT_S16);
    QCOMPARE(EncodeHelper::audioAvFormatForCodecID(AV_CODEC_ID_MP3), AV_SAMPLE_FMT_S16);
    QCOMPARE(EncodeHelper::audioAvFormatForCodecID(AV_CODEC_ID_AAC), AV_SAMPLE_FMT_FLTP);
    QCOMPARE(EncodeHelper::audioAvFormatForCodecID(AV_CODEC_ID_AC3), AV_SAMPLE_FMT_FLTP);
    QCOMPARE(EncodeHelper::audioAvFormatForCodecID(AV_CODEC_ID_OPUS), AV_SAMPLE_FMT_S16);

    QCOMPARE(EncodeHelper::sampleFormatToAvSampleFormat(AudioSampleSignedInt), AV_SAMPLE_FMT_S16);
    // Unsigned samples map to S16 like signed ones, not to an unsigned FFmpeg format.
    QCOMPARE(EncodeHelper::sampleFormatToAvSampleFormat(AudioSampleUnsignedInt), AV_SAMPLE_FMT_S16);
    QCOMPARE(EncodeHelper::sampleFormatToAvSampleFormat(AudioSampleFloat), AV_SAMPLE_FMT_FLT);
    // A sample type outside the enum's named values gives AV_SAMPLE_FMT_NONE.
    QCOMPARE(EncodeHelper::sampleFormatToAvSampleFormat(AudioSampleTypeLM(0)), AV_SAMPLE_FMT_NONE);

    QCOMPARE(EncodeHelper::sampleLayoutToAvLayout(AudioLayoutStereo).u.mask, quint64(AV_CH_LAYOUT_STEREO));
    QCOMPARE(EncodeHelper::sampleLayoutToAvLayout(AudioLayoutMono).u.mask, quint64(AV_CH_LAYOUT_MONO));
    // An unknown layout value falls back to mono rather than failing.
    QCOMPARE(EncodeHelper::sampleLayoutToAvLayout(AudioLayOutLM(7)).u.mask, quint64(AV_CH_LAYOUT_MONO));
}

void TestCodecCatalogue::recordFrameSize_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("expected");
    // A size with a positive width wins over the index. A width of 0 falls back to the index, so
    // index 3 gives 1920x1080 even though the height was 720.
    QTest::newRow("size wins") << 3 << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("width 0: by index") << 3 << QSize(0, 720) << QSize(1920, 1080);
    QTest::newRow("index 0") << 0 << QSize(-1, -1) << QSize(320, 240);
    QTest::newRow("index 6") << 6 << QSize(-1, -1) << QSize(7680, 4320);
    // Index 9, and likewise -1, is outside the table and returns (-1, -1), which openingTest
    // relies on to make an open fail.
    QTest::newRow("index out of range") << 9 << QSize(-1, -1) << QSize(-1, -1);
    QTest::newRow("negative index") << -1 << QSize(-1, -1) << QSize(-1, -1);
}

void TestCodecCatalogue::recordFrameSize()
{
    QFETCH(int, resolution);
    QFETCH(QSize, size);
    QFETCH(QSize, expected);
    QCOMPARE(EncodeHelper::recordFrameSize(sizedOptions(resolution, size)), expected);
}

void TestCodecCatalogue::hardwareProbe()
{
    // Any id but H.264 gets the software MPEG-4 encoder without probing.
    const CodecDesc other = CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_MPEG4, sizedOptions(0));
    QCOMPARE(other.id, int(AV_CODEC_ID_MPEG4));
    QCOMPARE(other.name, QStringLiteral("mpeg4"));

    // H.264: the first candidate that opens with the recording's settings.
    QString firstOpening;
    // The expected answer is computed by checking the same candidate list in the same order.
    // Because of that the test passes on machines with or without hardware encoders.
    for (const char* name : CodecHelper::HardwareH264Candidates) {
        if (CodecHelper::checkCodecByName(name, sizedOptions(0))) {
            firstOpening = QString::fromLatin1(name);
            break;
        }
    }
    const CodecDesc h264 = CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_H264, sizedOptions(0));
    // When no candidate opens, H.264 falls back to the software mpeg4 encoder, the same result as
    // any other id.
    if (firstOpening.isEmpty()) {
        QCOMPARE(h264.id, int(AV_CODEC_ID_MPEG4));
        QCOMPARE(h264.name, QStringLiteral("mpeg4"));
    } else {
        QCOMPARE(h264.id, int(AV_CODEC_ID_H264));
        QCOMPARE(h264.name, firstOpening);
    }
}

void TestCodecCatalogue::openingTest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("opens");
    QTest::newRow("mpeg4 at 240 lines") << "mpeg4" << 0 << true;
    QTest::newRow("mpeg2video at 720 lines") << "mpeg2video" << 2 << true;
    QTest::newRow("no such encoder") << "no_such_encoder" << 0 << false;
    // Index 9 gives no frame size, so even a working encoder fails to open.
    QTest::newRow("no size") << "mpeg4" << 9 << false;
    // An audio encoder cannot be opened with video settings, so the check reports false.
    QTest::newRow("audio encoder") << "aac" << 0 << false;
}

void TestCodecCatalogue::openingTest()
{
    QFETCH(QString, name);
    QFETCH(int, resolution);
    QFETCH(bool, opens);
    QCOMPARE(CodecHelper::checkCodecByName(name.toLatin1().constData(), sizedOptions(resolution)), opens);
}

void TestCodecCatalogue::ffmpegLogGoesToTheRecordingLog()
{
    // The routing sets FFmpeg's level to warning, so info lines are dropped before they reach Qt
    // at all.
    routeFfmpegLog();
    QCOMPARE(av_log_get_level(), AV_LOG_WARNING);
    {
        // The log is off: nothing, not even an error.
        testsupport::MessageRecorder recorder;
        // With the category's output off, even an error-level FFmpeg line records nothing.
        av_log(nullptr, AV_LOG_ERROR, "Cannot load %s\n", "libcuda.so.1");
        QVERIFY(recorder.lines().isEmpty());
    }
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=true"));
    testsupport::MessageRecorder recorder;
    av_log(nullptr, AV_LOG_INFO, "using cpu capabilities\n");
    av_log(nullptr, AV_LOG_WARNING, "late frame %d\n", 7);
    av_log(nullptr, AV_LOG_ERROR, "Cannot load %s\n", "libcuda.so.1");
    // Filter rules are reset at once, so later tests start with the log off again.
    QLoggingCategory::setFilterRules(QString());
    // Only two lines are expected: the info line falls below the warning level. The trailing
    // newline is removed and the text gets an "FFmpeg: " prefix, with warning mapped to
    // QtWarningMsg and error to QtCriticalMsg.
    QCOMPARE(recorder.lines().size(), 2);
    for (const testsupport::MessageRecorder::Line& line : recorder.lines())
        QCOMPARE(line.category, QStringLiteral("lumora.recording"));
    QCOMPARE(recorder.lines().at(0).type, QtWarningMsg);
    QCOMPARE(recorder.lines().at(0).text, QStringLiteral("FFmpeg: late frame 7"));
    QCOMPARE(recorder.lines().at(1).type, QtCriticalMsg);
    QCOMPARE(recorder.lines().at(1).text, QStringLiteral("FFmpeg: Cannot load libcuda.so.1"));
}

void TestCodecCatalogue::probingReportsNoProblem()
{
    // An encoder that is not there is what a probe expects: with the debug output on (the log),
    // its failures are debug lines, FFmpeg's own among them; outside a probe an error stays one.
    routeFfmpegLog();
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=true"));
    testsupport::MessageRecorder recorder;
    // Probing candidates that may be absent produces only debug lines, as the loop below checks.
    for (const char* name : CodecHelper::HardwareH264Candidates)
        CodecHelper::checkCodecByName(name, sizedOptions(2));
    // The error logged inside the probe is expected as a debug line, the last one before the one
    // logged outside.
    const bool probed = probeWithFfmpegAsDebug([] {
        av_log(nullptr, AV_LOG_ERROR, "Cannot load %s\n", "libcuda.so.1");
        return true;
    });
    av_log(nullptr, AV_LOG_ERROR, "Cannot load %s\n", "libcuda.so.1");
    QLoggingCategory::setFilterRules(QString());

    QVERIFY(probed);
    QList<testsupport::MessageRecorder::Line> lines = recorder.lines();
    QVERIFY(!lines.isEmpty());
    // The final line comes from the error logged after the probe, so it must still be critical.
    // Every line before it must be debug.
    const testsupport::MessageRecorder::Line outside = lines.takeLast();
    QCOMPARE(outside.type, QtCriticalMsg);
    QCOMPARE(outside.text, QStringLiteral("FFmpeg: Cannot load libcuda.so.1"));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last().text, QStringLiteral("FFmpeg: Cannot load libcuda.so.1"));
    for (const testsupport::MessageRecorder::Line& line : qAsConst(lines))
        QVERIFY2(line.type == QtDebugMsg, qPrintable(line.text));
}

void TestCodecCatalogue::encoderSetUpLeavesTheTerminalQuiet()
{
    // Probing every hardware candidate and opening the software H.264 encoder (its banner and
    // statistics) print nothing while the log is off.
    QTemporaryFile terminal;
    QVERIFY(terminal.open());
    // Buffered stderr output is flushed before the redirect, so earlier text cannot land in the
    // file.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(saved >= 0);
    // Redirecting the descriptor, not just the FILE stream, also captures output written directly
    // by FFmpeg and its encoders.
    QVERIFY(::dup2(terminal.handle(), STDERR_FILENO) >= 0);
    for (const char* name : CodecHelper::HardwareH264Candidates)
        CodecHelper::checkCodecByName(name, sizedOptions(2));
    const bool x264 = CodecHelper::checkCodecByName("libx264", sizedOptions(2));
    // This flush must come before stderr is restored, so anything still buffered is written to the
    // file and counted.
    std::fflush(stderr);
    QVERIFY(::dup2(saved, STDERR_FILENO) >= 0);
    ::close(saved);
    // The check fails if libx264 cannot be opened, so an empty file also proves the encoder's
    // set-up really ran.
    QVERIFY(x264);
    terminal.seek(0);
    QCOMPARE(QString::fromLocal8Bit(terminal.readAll()), QString());
}

LUMORA_TEST_MAIN(TestCodecCatalogue)
#include "tst_codeccatalogue.moc"
