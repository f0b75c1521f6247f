#include "support/encodingfixture.h"
#include "support/testmain.h"

#include "capture/audiocaptureclock.h"
#include "capture/audiodatacontainer.h"
#include "recording/codechelper.h"
#include "recording/encodehelper.h"
#include "recording/videoencoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {
constexpr double FramePeriod = 1.0 / 25;
const QSize RecordSize(320, 240);
// The test executable run with this argument, a file, a video codec id and name records into
// the file until it is killed, and prints "recording" once the first picture was taken.
constexpr const char* RecordUntilKilledArgument = "--record-until-killed";
// A child whose test went away stops by itself after this long.
constexpr int ChildLifetimeMs = 30000;

// What one recording fed and saw.
struct RecordingRun
{
    QList<int> statuses;
    // The ticker starts when the worker takes the first picture: after it was sent and before
    // status 2 arrived. Wall time from each of the two to the stop:
    double wallSinceFirstPicture = 0;
    double wallSinceStatus = 0;
    bool lastPictureBright = false;
    int picturesSent = 0;
    std::int64_t samplesPushed = 0;
    int micRate = 0;
    // From sending the first picture to status 2: the encoder took it within this time.
    double statusAfterFirstPicture = 0;
    // Frame slots the encoder left out because it fell behind the clock (a loaded machine).
    int leftOut = 0;
};

record::RecordOptions optionsFor(const QString& file, int videoId, const QString& videoName, int audioId,
                                 float sampleRateKHz, int bitRate, int stereo)
{
    record::RecordOptions options;
    options.resolution = 0;
    options.fileName = file;
    options.videoCodecId = videoId;
    options.videoCodecName = videoName;
    options.audioCodecId = audioId;
    options.audio.sampleRate = sampleRateKHz;
    options.audio.bitRate = bitRate;
    options.audio.stereo = stereo;
    return options;
}

// Records for about `seconds`, with pictures at `fps` alternating dark and bright, and tone
// blocks from a microphone at `micRate` Hz (none when 0).
void runRecording(RecordingRun& run, const record::RecordOptions& options, int fps, int micRate, int micChannels,
                  double seconds)
{
    run.micRate = micRate;
    auto container = QSharedPointer<audioDataContainer>::create();
    testsupport::ToneFeeder tone(container, micRate, micChannels);

    VideoEncoder encoder;
    QElapsedTimer wall;
    QElapsedTimer sinceFirstPicture;
    QObject::connect(&encoder, &VideoEncoder::recordStatusChange, [&](record::RecordStatus status) {
        run.statuses.append(int(status));
        if (int(status) == 2) {
            wall.start();
            run.statusAfterFirstPicture = sinceFirstPicture.nsecsElapsed() / 1e9;
        }
    });
    if (!encoder.init(options)) {
        run.statuses.append(-1);
        return;
    }
    encoder.setAudioDataContainer(container);
    if (micRate > 0)
        tone.open();
    encoder.startRecord();
    // Give the worker time to open its output, so that the first picture starts the ticker at once.
    QTest::qWait(300);

    int pictureIndex = 0;
    QTimer pictures;
    pictures.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pictures, &QTimer::timeout, [&] {
        run.lastPictureBright = pictureIndex++ % 2 == 1;
        ++run.picturesSent;
        encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), run.lastPictureBright));
    });
    pictures.start(1000 / fps);
    QElapsedTimer audioClock;
    audioClock.start();
    QTimer audio;
    QObject::connect(&audio, &QTimer::timeout, [&] {
        // Keep the pushed sound level with the wall clock, as a microphone would.
        while (micRate > 0 && tone.samplesPushed() < audioClock.elapsed() * micRate / 1000) {
            tone.pushBlock();
            encoder.addAudioFrame();
        }
    });
    audio.start(10);
    sinceFirstPicture.start();
    encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), false));

    QTest::qWait(50);
    QTRY_VERIFY_WITH_TIMEOUT(wall.isValid() || run.statuses.contains(4), 5000);
    if (wall.isValid())
        QTest::qWait(int(seconds * 1000));
    pictures.stop();
    audio.stop();
    // Two ticks without new pictures, so the last picture fed is surely encoded.
    QTest::qWait(int(2000 * FramePeriod));
    if (wall.isValid())
        run.wallSinceStatus = wall.nsecsElapsed() / 1e9;
    encoder.stopRecord();
    // The encoder makes up the ticks due until the stop reached its thread, so the upper bound
    // is read once the stop has returned (on a slow machine that is well after the line above).
    if (wall.isValid())
        run.wallSinceFirstPicture = sinceFirstPicture.nsecsElapsed() / 1e9;
    run.samplesPushed = tone.samplesPushed();
    run.leftOut = encoder.counters().droppedFrames.load();
    QCoreApplication::processEvents();
}

// Frame slots the file leaves empty between two successive frames, timed in seconds: slots an
// encoder thread the machine gave no time made no frame for (it shows the newest picture when
// it runs again).
int slotsLeftOutBetween(double frame, double nextFrame)
{
    return std::max(0, int(std::lround((nextFrame - frame) / FramePeriod)) - 1);
}

// A dark picture with a light square a few pixels further right in each: the encoders predict
// it from the one before, so key frames come at the GOP's pace only.
QImage movingSquarePicture(const QSize& size, int index)
{
    QImage picture = testsupport::encodingPicture(size, false);
    const int side = size.height() / 4;
    const int left = (index * 4) % (size.width() - side);
    for (int y = side; y < 2 * side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line + left, line + left + side, qRgb(220, 220, 220));
    }
    return picture;
}

// The child's side: a recording with pictures and sound at the real rates that only a kill ends.
int recordUntilKilled(const QString& file, int videoId, const QString& videoName)
{
    auto container = QSharedPointer<audioDataContainer>::create();
    constexpr int MicRate = 48000;
    testsupport::ToneFeeder tone(container, MicRate, 2);
    VideoEncoder encoder;
    QObject::connect(&encoder, &VideoEncoder::recordStatusChange, [](record::RecordStatus status) {
        std::printf("%s\n", int(status) == 2 ? "recording" : "failed");
        std::fflush(stdout);
    });
    if (!encoder.init(optionsFor(file, videoId, videoName, AV_CODEC_ID_AAC, 48.0f, 64, 1)))
        return 1;
    encoder.setAudioDataContainer(container);
    tone.open();
    encoder.startRecord();

    int pictureIndex = 0;
    QTimer pictures;
    pictures.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pictures, &QTimer::timeout, [&] {
        encoder.addVideoFrame(movingSquarePicture(encoder.size(), pictureIndex++));
    });
    pictures.start(int(1000 * FramePeriod));
    QElapsedTimer audioClock;
    audioClock.start();
    QTimer audio;
    QObject::connect(&audio, &QTimer::timeout, [&] {
        while (tone.samplesPushed() < audioClock.elapsed() * MicRate / 1000) {
            tone.pushBlock();
            encoder.addAudioFrame();
        }
    });
    audio.start(10);
    QTimer::singleShot(ChildLifetimeMs, [&encoder] {
        encoder.stopRecord();
        QCoreApplication::exit(2);
    });
    return QCoreApplication::exec();
}

// Blocks the encoder thread for `ms`, as a slow encode of one large frame would. The call goes
// through Qt's event queue, whose hand-over ThreadSanitizer cannot see, so it carries nothing of
// ours: the lambda captures nothing and the duration crosses through an atomic.
void stallEncoderThread(VideoEncoder& encoder, int ms)
{
    static std::atomic<int> stallMs{0};
    QThread* thread = encoder.encoderThread();
    QVERIFY(thread);
    auto* sleeper = new QObject;
    sleeper->moveToThread(thread);
    stallMs.store(ms, std::memory_order_release);
    QMetaObject::invokeMethod(
        sleeper, [] { QThread::msleep(static_cast<unsigned long>(stallMs.load(std::memory_order_acquire))); },
        Qt::QueuedConnection);
    // Its deletion is posted after the stall, so it goes in the encoder thread once that ran.
    sleeper->deleteLater();
}

// Whether a thread of this process carries that name (the kernel keeps 15 characters of it).
bool threadNamed(const QByteArray& name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.left(15))
            return true;
    }
    return false;
}

// The times the file plays the first sample louder than 0.2 and the first bright picture at,
// in seconds, as a player places them: by the streams' own timestamps. Decoded into plain
// samples and frames, the AAC encoder's priming samples (its first 1024, timed before 0) and
// a frame repeated to fill them in would shift both.
struct Onsets
{
    double sound = -1;
    double picture = -1;
    double frameBeforePicture = -1;  // the last dark frame's time
};

Onsets soundAndPictureOnsets(const QString& file, int rate)
{
    Onsets onsets;
    const QJsonObject audio = testsupport::probeStream(testsupport::probeMedia(file), "audio");
    QProcess sound;
    sound.start("ffmpeg", {"-v", "error", "-i", file, "-map", "0:a:0", "-ac", "1", "-ar", QString::number(rate), "-f",
                           "f32le", "-"});
    if (!sound.waitForFinished(30000) || audio.isEmpty())
        return onsets;
    const QByteArray bytes = sound.readAllStandardOutput();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    const auto loud = std::find_if(samples.begin(), samples.end(), [](float sample) { return std::abs(sample) >= 0.2f; });
    if (loud != samples.end())
        onsets.sound = audio.value("start_time").toString().toDouble() + double(loud - samples.begin()) / rate;

    // One line per decoded frame: "... pts_time:1.04 ... mean:[200 128 128] ..."
    QProcess pictures;
    pictures.start("ffmpeg", {"-v", "info", "-nostats", "-copyts", "-i", file, "-map", "0:v:0", "-vf", "showinfo", "-f", "null", "-"});
    if (!pictures.waitForFinished(30000))
        return onsets;
    const QRegularExpression frame(QStringLiteral("pts_time:(\\S+).*mean:\\[(\\d+)"));
    for (const QString& line : QString::fromUtf8(pictures.readAllStandardError()).split('\n')) {
        const QRegularExpressionMatch match = frame.match(line);
        if (!match.hasMatch())
            continue;
        if (match.captured(2).toInt() <= 120) {
            onsets.frameBeforePicture = match.captured(1).toDouble();
            continue;
        }
        onsets.picture = match.captured(1).toDouble();
        break;
    }
    return onsets;
}

// Pushes mono float samples up to `until` into the container: silence, and a loud tone from
// sample `loudFrom` on; sample 0 was captured at startNs on the steady clock.
void pushSound(audioDataContainer& container, std::int64_t until, std::int64_t loudFrom, std::int64_t& pushed, int rate,
               std::int64_t startNs)
{
    if (until <= pushed)
        return;
    std::vector<float> samples(size_t(until - pushed), 0.0f);
    for (std::int64_t i = std::max(pushed, loudFrom); i < until; ++i)
        samples[size_t(i - pushed)] = 0.8f * float(std::sin(2.0 * M_PI * 1000.0 * double(i) / rate));
    audioDataParams params;
    params.byteLength = samples.size() * sizeof(float);
    params.capturedNs = startNs + pushed * 1000000000 / rate;
    pushAudioChunk(container, samples.data(), params);
    pushed = until;
}
}  // namespace

class TestEncoder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recordsEveryCataloguePairing_data();
    void recordsEveryCataloguePairing();
    void unusableOutputFailsAndLeavesNoFile_data();
    void unusableOutputFailsAndLeavesNoFile();
    void rejectsRelativeOrEmptyPath_data();
    void rejectsRelativeOrEmptyPath();
    void invalidAudioParametersRecordVideoOnly_data();
    void invalidAudioParametersRecordVideoOnly();
    void audioFailureKeepsVideoAndTrailer();
    void tickerRunsOnlyWithAVideoStream_data();
    void tickerRunsOnlyWithAVideoStream();
    void killedMp4RecordingPlaysToItsLastFragment_data();
    void killedMp4RecordingPlaysToItsLastFragment();
    void stalledEncoderKeepsWallClockLength_data();
    void stalledEncoderKeepsWallClockLength();
    void soundStartsWithThePicture_data();
    void soundStartsWithThePicture();

private:
    QTemporaryDir m_dir;
};

void TestEncoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestEncoder::recordsEveryCataloguePairing_data()
{
    QTest::addColumn<record::RecordOptions>("options");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("micRate");
    QTest::addColumn<int>("micChannels");
    QTest::addColumn<QString>("videoName");
    QTest::addColumn<QString>("audioName");

    const int pictureRates[] = {60, 30, 5};
    const int micRates[] = {44100, 48000};
    const float encoderRates[] = {48.0f, 44.1f, 48.0f};
    int row = 0;
    for (const record::InfoMedia& video : EncodeHelper::availableVideoCodecs()) {
        CodecDesc codec(video.id, video.name);
        if (video.id == -1)  // the automatic choice, resolved as a recording start does
            codec = CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_H264, record::RecordOptions());
        for (const record::InfoMedia& audio : EncodeHelper::availableAudioCodecs(codec.id)) {
            if (audio.id == -1)
                continue;
            const QString file = m_dir.filePath(QStringLiteral("pairing%1.%2").arg(row).arg(video.container));
            const int stereo = row % 2 == 0 ? 1 : 0;
            const record::RecordOptions options = optionsFor(file, codec.id, codec.name, audio.id,
                                                             encoderRates[row % 3], 64 + 32 * (row % 2), stereo);
            QTest::addRow("%s+%s", qPrintable(codec.name), qPrintable(audio.name))
                << options << pictureRates[row % 3] << micRates[row % 2] << (row % 3 == 0 ? 1 : 2)
                << codec.name << audio.name;
            ++row;
        }
    }
}

void TestEncoder::recordsEveryCataloguePairing()
{
    QFETCH(record::RecordOptions, options);
    QFETCH(int, fps);
    QFETCH(int, micRate);
    QFETCH(int, micChannels);
    QFETCH(QString, videoName);
    QFETCH(QString, audioName);

    RecordingRun run;
    runRecording(run, options, fps, micRate, micChannels, 1.2);
    QCOMPARE(run.statuses, (QList<int>{2, 3}));

    const QJsonObject media = testsupport::probeMedia(options.fileName);
    const QJsonObject video = testsupport::probeStream(media, "video");
    QCOMPARE(video.value("r_frame_rate").toString(), QStringLiteral("25/1"));
    QCOMPARE(video.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
    QCOMPARE(video.value("width").toInt(), RecordSize.width());
    QCOMPARE(video.value("height").toInt(), RecordSize.height());
    // The MPEG program stream muxer starts its clock after its standard 0.5 s decoder preload.
    const double containerStart = options.fileName.endsWith(".mpeg") ? 0.5 : 0.0;
    // The MPEG-2 encoder dates its first frame's decoding back by the step to the second one, and
    // the muxer starts both streams that much later. An encoder thread starved right after the
    // first frame leaves out the slots it missed, which lengthens that step: only slots the
    // encoder counted as left out may move the start.
    const double firstReorder = testsupport::firstPacketReorderSeconds(media, video.value("index").toInt());
    const int leftOutAfterFirst = slotsLeftOutBetween(0, firstReorder);
    QVERIFY2(leftOutAfterFirst <= run.leftOut,
             qPrintable(QString("no frame for %1 slots after the first, %2 left out").arg(leftOutAfterFirst).arg(run.leftOut)));
    const double startDelay = videoName == "mpeg2video" ? leftOutAfterFirst * FramePeriod : 0.0;
    const double videoStart = video.value("start_time").toString().toDouble() - containerStart - startDelay;
    // Within one frame (within three for MPEG-2 video, whose B-frames come before their reference).
    const double startLimit = (videoName == "mpeg2video" ? 3 : 1) * FramePeriod;
    QVERIFY2(videoStart >= -0.001 && videoStart < startLimit,
             qPrintable(QString("video starts at %1 s, %2 slots left out after its first frame")
                            .arg(video.value("start_time").toString())
                            .arg(leftOutAfterFirst)));

    const QList<bool> keys = testsupport::keyFrames(media, video.value("index").toInt());
    QVERIFY(!keys.isEmpty() && keys.first());
    int sinceKey = 0;
    for (bool key : keys) {
        sinceKey = key ? 0 : sinceKey + 1;
        QVERIFY2(sinceKey < 12, "a GOP longer than 12 frames");
    }

    // 25 frame slots per second of wall time, and the last picture fed is the last one shown.
    const int frames = video.value("nb_read_packets").toString().toInt() + run.leftOut;
    QVERIFY2(frames * FramePeriod >= run.wallSinceStatus - FramePeriod - 0.001
                 && frames * FramePeriod <= run.wallSinceFirstPicture + FramePeriod + 0.001,
             qPrintable(QString("%1 frames for %2 to %3 s").arg(frames).arg(run.wallSinceStatus).arg(run.wallSinceFirstPicture)));
    const testsupport::DecodedMedia decoded = testsupport::decodeMedia(options.fileName);
    const QByteArray& brightness = decoded.brightness;
    QVERIFY(!brightness.isEmpty());
    QCOMPARE(quint8(brightness.back()) > 120, run.lastPictureBright);
    if (fps == 5) {
        // Each picture is repeated for about five ticks: as many runs of one brightness as
        // pictures were sent (the first two are both dark). A picture that came while the
        // machine gave the encoder thread no time can be missing, and then so are the runs on
        // both its sides; such a stall leaves out slots, which the encoder counts.
        int runs = 1;
        for (int i = 1; i < brightness.size(); ++i)
            runs += (quint8(brightness[i]) > 120) != (quint8(brightness[i - 1]) > 120);
        QVERIFY2(runs - run.picturesSent <= 2 && run.picturesSent - runs <= 2 + 2 * run.leftOut,
                 qPrintable(QString("%1 runs for %2 pictures, %3 slots left out")
                                .arg(runs)
                                .arg(run.picturesSent)
                                .arg(run.leftOut)));
        QVERIFY(brightness.size() >= 3 * runs);
    }

    const QJsonObject audio = testsupport::probeStream(media, "audio");
    // MP4 has one tag for all MPEG audio layers, which ffprobe names "mp3".
    const bool mpegAudioInMp4 = audioName == "mp2" && options.fileName.endsWith(".mp4");
    QCOMPARE(audio.value("codec_name").toString(), mpegAudioInMp4 ? QStringLiteral("mp3") : audioName);
    QCOMPARE(audio.value("sample_rate").toString().toInt(), int(options.audio.sampleRate * 1000.0f));
    QCOMPARE(audio.value("channels").toInt(), options.audio.stereo ? 2 : 1);
    QVERIFY2(std::abs(audio.value("start_time").toString().toDouble() - containerStart - startDelay) < 0.05,
             qPrintable(QString("sound starts at %1 s, %2 slots left out after the first frame")
                            .arg(audio.value("start_time").toString())
                            .arg(leftOutAfterFirst)));
    // All the sound fed from the first picture on is there, to the end; at most one encoder frame
    // of padding more. Sound fed before the encoder took the first picture does not count.
    const double fedSeconds = double(run.samplesPushed) / micRate;
    const double beforeFirstPicture = run.statusAfterFirstPicture;
    const double audioSeconds = decoded.audioSeconds;
    QVERIFY2(audioSeconds >= fedSeconds - beforeFirstPicture - 0.01 && audioSeconds <= fedSeconds + 0.1,
             qPrintable(QString("%1 s of %2 s fed, %3 s of it before the first picture")
                            .arg(audioSeconds)
                            .arg(fedSeconds)
                            .arg(beforeFirstPicture)));
}

void TestEncoder::unusableOutputFailsAndLeavesNoFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("videoId");
    QTest::addColumn<QString>("videoName");
    QTest::addColumn<int>("audioId");
    QTest::addColumn<bool>("precreated");

    QTest::newRow("unknown suffix") << "clip.xyz" << int(AV_CODEC_ID_MPEG4) << "mpeg4" << int(AV_CODEC_ID_AAC) << true;
    QTest::newRow("flv refuses mpeg2video") << "clip.flv" << int(AV_CODEC_ID_MPEG2VIDEO) << "mpeg2video"
                                            << int(AV_CODEC_ID_AAC) << true;
    QTest::newRow("mpeg refuses aac") << "clip.mpeg" << int(AV_CODEC_ID_MPEG2VIDEO) << "mpeg2video"
                                      << int(AV_CODEC_ID_AAC) << false;
    QTest::newRow("image pattern") << "frame%03d.png" << int(AV_CODEC_ID_MPEG4) << "mpeg4" << int(AV_CODEC_ID_AAC) << true;
    QTest::newRow("no such folder") << "missing/clip.mp4" << int(AV_CODEC_ID_MPEG4) << "mpeg4" << int(AV_CODEC_ID_AAC)
                                    << false;
}

void TestEncoder::unusableOutputFailsAndLeavesNoFile()
{
    QFETCH(QString, fileName);
    QFETCH(int, videoId);
    QFETCH(QString, videoName);
    QFETCH(int, audioId);
    QFETCH(bool, precreated);

    const QString path = m_dir.filePath(fileName);
    if (precreated) {  // as the record manager leaves it after its write test
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    RecordingRun run;
    runRecording(run, optionsFor(path, videoId, videoName, audioId, 48.0f, 64, 1), 30, 48000, 2, 0.2);
    QCOMPARE(run.statuses, (QList<int>{4, 3}));
    QVERIFY(!QFileInfo::exists(path));
}

void TestEncoder::rejectsRelativeOrEmptyPath_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << "clip.mp4";
    QTest::newRow("protocol") << "file:clip.mp4";
    QTest::newRow("network") << "tcp://127.0.0.1:9/clip.mp4";
}

void TestEncoder::rejectsRelativeOrEmptyPath()
{
    QFETCH(QString, fileName);
    VideoEncoder encoder;
    QVERIFY(!encoder.init(optionsFor(fileName, AV_CODEC_ID_MPEG4, "mpeg4", AV_CODEC_ID_AAC, 48.0f, 64, 1)));
}

void TestEncoder::invalidAudioParametersRecordVideoOnly_data()
{
    QTest::addColumn<float>("sampleRate");
    QTest::addColumn<int>("bitRate");
    QTest::newRow("no sample rate") << 0.0f << 64;
    QTest::newRow("no bit rate") << 48.0f << -1;
}

void TestEncoder::invalidAudioParametersRecordVideoOnly()
{
    QFETCH(float, sampleRate);
    QFETCH(int, bitRate);
    const QString path = m_dir.filePath(QStringLiteral("videoonly%1.mp4").arg(QTest::currentDataTag()).remove(' '));
    RecordingRun run;
    runRecording(run, optionsFor(path, AV_CODEC_ID_MPEG4, "mpeg4", AV_CODEC_ID_AAC, sampleRate, bitRate, 1), 30, 48000,
                 2, 0.5);
    QCOMPARE(run.statuses, (QList<int>{2, 3}));
    const QJsonObject media = testsupport::probeMedia(path);
    QCOMPARE(media.value("streams").toArray().size(), 1);
    QVERIFY(!testsupport::probeStream(media, "video").isEmpty());
}

void TestEncoder::audioFailureKeepsVideoAndTrailer()
{
    // A microphone format the resampler cannot take: the process goes on, the file is whole.
    const QString path = m_dir.filePath(QStringLiteral("badaudio.mp4"));
    auto container = QSharedPointer<audioDataContainer>::create();
    testsupport::ToneFeeder tone(container, 48000, 2, AudioSampleTypeLM(0));
    tone.open();

    VideoEncoder encoder;
    QSignalSpy statuses(&encoder, &VideoEncoder::recordStatusChange);
    QVERIFY(encoder.init(optionsFor(path, AV_CODEC_ID_MPEG4, "mpeg4", AV_CODEC_ID_AAC, 48.0f, 64, 1)));
    encoder.setAudioDataContainer(container);
    encoder.startRecord();
    // The recording starts with the first picture the worker takes, once its output is open.
    encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), false));
    QTRY_VERIFY_WITH_TIMEOUT(!statuses.isEmpty(), 5000);
    for (int i = 0; i < 15; ++i) {
        tone.pushBlock();
        encoder.addAudioFrame();
        encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), i % 2));
        QTest::qWait(40);
    }
    encoder.stopRecord();
    QCOMPARE(statuses.last().first().value<record::RecordStatus>(), record::RecordStatus(3));
    const QJsonObject media = testsupport::probeMedia(path);
    QVERIFY(testsupport::probeStream(media, "video").value("nb_read_packets").toString().toInt() > 0);
    QVERIFY(media.value("format").toObject().value("duration").toString().toDouble() > 0.3);
}

void TestEncoder::tickerRunsOnlyWithAVideoStream_data()
{
    QTest::addColumn<int>("videoId");
    QTest::addColumn<QString>("videoName");
    QTest::newRow("picture and sound") << int(AV_CODEC_ID_MPEG4) << "mpeg4";
    QTest::newRow("sound only") << 0 << "";
}

void TestEncoder::tickerRunsOnlyWithAVideoStream()
{
    QFETCH(int, videoId);
    QFETCH(QString, videoName);
    const bool withVideo = videoId != 0;
    const QString path = m_dir.filePath(QStringLiteral("ticker%1.mp4").arg(videoId));
    auto container = QSharedPointer<audioDataContainer>::create();
    testsupport::ToneFeeder tone(container, 48000, 2);
    tone.open();

    VideoEncoder encoder;
    QSignalSpy statuses(&encoder, &VideoEncoder::recordStatusChange);
    QVERIFY(encoder.init(optionsFor(path, videoId, videoName, AV_CODEC_ID_AAC, 48.0f, 64, 1)));
    encoder.setAudioDataContainer(container);
    encoder.startRecord();
    // The first picture starts the recording, with or without a video stream to put it in.
    encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), false));
    QTRY_VERIFY_WITH_TIMEOUT(!statuses.isEmpty(), 5000);
    QCOMPARE(statuses.first().first().value<record::RecordStatus>(), record::RecordStatus(2));
    for (int i = 0; i < 15; ++i) {
        tone.pushBlock();
        encoder.addAudioFrame();
        encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), i % 2));
        QTest::qWait(40);
    }
    QCOMPARE(threadNamed("Frame ticker"), withVideo);
    encoder.stopRecord();
    QCOMPARE(statuses.last().first().value<record::RecordStatus>(), record::RecordStatus(3));

    const QJsonObject media = testsupport::probeMedia(path);
    QCOMPARE(media.value("streams").toArray().size(), withVideo ? 2 : 1);
    QCOMPARE(testsupport::probeStream(media, "video").isEmpty(), !withVideo);
    QVERIFY(testsupport::probeStream(media, "audio").value("nb_read_packets").toString().toInt() > 0);
}

void TestEncoder::killedMp4RecordingPlaysToItsLastFragment_data()
{
    QTest::addColumn<int>("videoId");
    QTest::addColumn<QString>("videoName");
    QTest::newRow("mpeg4") << int(AV_CODEC_ID_MPEG4) << "mpeg4";
    const CodecDesc automatic = CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_H264, record::RecordOptions());
    if (automatic.name != "mpeg4")
        QTest::newRow("automatic H.264") << automatic.id << automatic.name;
}

void TestEncoder::killedMp4RecordingPlaysToItsLastFragment()
{
    QFETCH(int, videoId);
    QFETCH(QString, videoName);
    constexpr int KillAfterMs = 3000;
    const double fragmentSeconds = CodecHelper::GopSize * FramePeriod;

    const QString path = m_dir.filePath(QStringLiteral("killed-%1.mp4").arg(videoName));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {RecordUntilKilledArgument, path, QString::number(videoId), videoName});
    QVERIFY(child.waitForStarted());
    // A child under a sanitizer on a loaded machine can take many seconds to come up.
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("recording"));
    QElapsedTimer sinceRecording;
    sinceRecording.start();
    QTest::qWait(KillAfterMs);
    QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
    const double recordedSeconds = sinceRecording.nsecsElapsed() / 1e9;
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QJsonObject media = testsupport::probeMedia(path);
    QVERIFY2(media.value("format").toObject().value("format_name").toString().contains("mp4"),
             qPrintable(QJsonDocument(media.value("format").toObject()).toJson()));
    const QJsonObject video = testsupport::probeStream(media, "video");
    const int frames = video.value("nb_read_packets").toString().toInt();
    // By the timestamps: on a busy machine the child may leave out frame slots it fell behind on.
    const double videoSeconds = testsupport::streamEndSeconds(media, video.value("index").toInt());
    // Everything up to the last key frame before the kill is in the file. A GOP is a number of
    // frames: a child starved of time leaves out slots, and its GOPs, the lost last one among
    // them, last longer than their frames do; the longest one the file shows bounds that.
    const QList<double> keyTimes = testsupport::keyFrameTimes(media, video.value("index").toInt());
    double longestGop = fragmentSeconds;
    for (int i = 1; i < keyTimes.size(); ++i)
        longestGop = std::max(longestGop, keyTimes[i] - keyTimes[i - 1]);
    if (!keyTimes.isEmpty())
        longestGop = std::max(longestGop, videoSeconds - keyTimes.last());
    QVERIFY2(videoSeconds >= recordedSeconds - longestGop - 0.3 && videoSeconds <= recordedSeconds + 0.2,
             qPrintable(QString("%1 s of video after %2 s, GOPs up to %3 s").arg(videoSeconds).arg(recordedSeconds).arg(longestGop)));
    const QList<bool> keys = testsupport::keyFrames(media, video.value("index").toInt());
    QVERIFY(!keys.isEmpty() && keys.first());
    QVERIFY2(keys.count(true) < keys.size() / 2, "every frame is a key frame: the pictures hide the GOP");

    // The whole file decodes without a complaint, every frame and the sound beside it.
    QProcess decoder;
    decoder.start("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
    QVERIFY(decoder.waitForFinished(30000));
    QCOMPARE(decoder.exitCode(), 0);
    QCOMPARE(decoder.readAllStandardError(), QByteArray());
    const testsupport::DecodedMedia decoded = testsupport::decodeMedia(path);
    QVERIFY(decoded.brightness.size() >= frames);
    QVERIFY2(std::abs(decoded.audioSeconds - videoSeconds) <= fragmentSeconds,
             qPrintable(QString("%1 s of sound beside %2 s of video").arg(decoded.audioSeconds).arg(videoSeconds)));
}

void TestEncoder::stalledEncoderKeepsWallClockLength_data()
{
    QTest::addColumn<bool>("stopWhileStalled");
    QTest::newRow("recovers, then stops") << false;
    QTest::newRow("stop asked while stalled") << true;
}

void TestEncoder::stalledEncoderKeepsWallClockLength()
{
    // Ticks that queue up behind a stalled encoder are not replayed: the video keeps the length
    // of the recording up to the stop request, and the lost slots are counted.
    QFETCH(bool, stopWhileStalled);
    const QString path = m_dir.filePath(QStringLiteral("stalled%1.mp4").arg(int(stopWhileStalled)));
    VideoEncoder encoder;
    QSignalSpy statuses(&encoder, &VideoEncoder::recordStatusChange);
    QVERIFY(encoder.init(optionsFor(path, AV_CODEC_ID_MPEG4, "mpeg4", 0, 0.0f, 0, 0)));
    encoder.startRecord();
    QTest::qWait(300);
    // The recording starts when the encoder thread takes the first picture: after it was fed,
    // before status 2 arrives here. A busy machine can put time between the two.
    QElapsedTimer sinceFed;
    QElapsedTimer sinceStatus;
    QObject::connect(&encoder, &VideoEncoder::recordStatusChange, [&](record::RecordStatus status) {
        if (int(status) == 2)
            sinceStatus.start();
    });
    QTimer pictures;
    int index = 0;
    QObject::connect(&pictures, &QTimer::timeout,
                     [&] { encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), index++ % 2)); });
    encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), false));
    sinceFed.start();
    pictures.start(40);
    QTRY_VERIFY_WITH_TIMEOUT(sinceStatus.isValid(), 5000);
    QTest::qWait(1000);
    stallEncoderThread(encoder, 1500);
    QTest::qWait(stopWhileStalled ? 500 : 2500);
    const double stopAskedLatest = sinceFed.nsecsElapsed() / 1e9;
    const double stopAskedEarliest = sinceStatus.nsecsElapsed() / 1e9;
    encoder.stopRecord();
    pictures.stop();
    QCOMPARE(statuses.last().first().value<record::RecordStatus>(), record::RecordStatus(3));
    QVERIFY(encoder.counters().droppedFrames.load() >= (stopWhileStalled ? 5 : 25));

    const QJsonObject media = testsupport::probeMedia(path);
    const double duration = media.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(duration > stopAskedEarliest - 0.2 && duration < stopAskedLatest + 0.2,
             qPrintable(QString("%1 s of video for a stop asked after %2 to %3 s")
                            .arg(duration)
                            .arg(stopAskedEarliest)
                            .arg(stopAskedLatest)));
    QCOMPARE(encoder.counters().writeErrors.load(), 0);
}

void TestEncoder::soundStartsWithThePicture_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::newRow("microphone on time") << 0;
    // Its blocks from just before the first picture come only after it (a busy machine).
    QTest::newRow("microphone held up over the first picture") << 300;
}

void TestEncoder::soundStartsWithThePicture()
{
    // Silence queues up while the output opens and before the first picture; later a bright
    // picture and a loud sound are fed at the same moment. In the file they meet within 40 ms.
    QFETCH(int, stallMs);
    constexpr int Rate = 48000;
    const QString path = m_dir.filePath(QStringLiteral("sync.mp4"));
    auto container = QSharedPointer<audioDataContainer>::create();
    audioSampleParams format;
    format.samplesCount = 480;
    format.sampleRate = Rate;
    format.channels = 1;
    format.layout = AudioLayoutMono;
    format.sampleFormat = AudioSampleFloat;
    format.bytesPerSample = int(sizeof(float));
    container->setAccept(true);
    container->recordFormat(format);

    VideoEncoder encoder;
    QSignalSpy statuses(&encoder, &VideoEncoder::recordStatusChange);
    QVERIFY(encoder.init(optionsFor(path, AV_CODEC_ID_MPEG4, "mpeg4", AV_CODEC_ID_AAC, 48.0f, 128, 0)));
    encoder.setAudioDataContainer(container);
    encoder.startRecord();

    // A microphone thread of its own keeps the sound level with its clock, whatever this thread
    // is busy with; the sound turns loud at sample loudFrom, the moment the bright picture is fed.
    std::mutex soundMutex;  // guards the three below
    std::int64_t pushed = 0;
    std::int64_t loudFrom = std::numeric_limits<std::int64_t>::max();
    bool soundEnds = false;
    bool soundHeldUp = false;
    const std::int64_t soundStartNs = AudioCaptureClock::nowNs();
    const auto catchUpSound = [&] {  // with soundMutex held
        const std::int64_t until = (AudioCaptureClock::nowNs() - soundStartNs) * Rate / 1000000000;
        pushSound(*container, until, loudFrom, pushed, Rate, soundStartNs);
        encoder.addAudioFrame();
    };
    const auto holdUpSound = [&](bool heldUp) {
        const std::lock_guard<std::mutex> lock(soundMutex);
        soundHeldUp = heldUp;
    };
    // Joined rather than waited for: QThread::wait orders the thread's last reads (of the encoder
    // too, which the stop then changes) through a lock ThreadSanitizer cannot see; a join it sees.
    std::thread microphone([&] {
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(soundMutex);
                if (soundEnds)
                    return;
                if (!soundHeldUp)
                    catchUpSound();
            }
            QThread::msleep(2);
        }
    });
    const auto endSound = [&] {
        {
            const std::lock_guard<std::mutex> lock(soundMutex);
            soundEnds = true;
        }
        if (microphone.joinable())
            microphone.join();
    };
    const auto endSoundOnReturn = qScopeGuard(endSound);
    bool bright = false;
    QTest::qWait(600);  // sound the file must not hold: there is no picture yet
    QTimer pictures;
    QObject::connect(&pictures, &QTimer::timeout,
                     [&] { encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), bright)); });
    if (stallMs > 0) {
        holdUpSound(true);
        QTest::qWait(stallMs / 2);
    }
    encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), false));
    pictures.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(!statuses.isEmpty(), 5000);
    if (stallMs > 0) {
        QTest::qWait(stallMs / 2);
        holdUpSound(false);
    }
    QTest::qWait(1000);
    {
        // Catch the sound up to this moment, then switch both at once.
        const std::lock_guard<std::mutex> lock(soundMutex);
        catchUpSound();
        loudFrom = pushed;
        bright = true;
        encoder.addVideoFrame(testsupport::encodingPicture(encoder.size(), true));
    }
    QTest::qWait(1000);
    endSound();
    pictures.stop();
    encoder.stopRecord();

    const Onsets onsets = soundAndPictureOnsets(path, Rate);
    QVERIFY(onsets.picture > 0);
    QVERIFY(onsets.sound > 0);
    // A frame shows the newest picture before the tick that ends it, so the bright picture came
    // within the first bright frame's period: the middle of it is where the sound belongs.
    const double pictureFed = onsets.picture + FramePeriod / 2;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The sanitizers run every access of the sound and encoder threads through their runtime,
    // several times slower than they run for a teacher: an encoder thread that falls two frames
    // behind then shows the picture that late (once 100 ms, AddressSanitizer beside three cold
    // builds). These trees check the recording's memory and races, the normal one its timing.
    QSKIP("the recording ran for its memory and races; its timing is checked without a sanitizer");
#endif
    // An encoder thread the machine gives no time makes no frame until it runs again, and then
    // shows the newest picture: the file then has no frame between the last dark one, made
    // before the picture was fed, and the first bright one, made after.
    const bool encoderWasAway = slotsLeftOutBetween(onsets.frameBeforePicture, onsets.picture) > 0
                                && onsets.frameBeforePicture + FramePeriod / 2 <= onsets.sound + 0.04
                                && onsets.picture >= onsets.sound - 0.04;
    QVERIFY2(std::abs(pictureFed - onsets.sound) <= 0.04 || encoderWasAway,
             qPrintable(QString("flash at %1 s (the frame before at %2 s), beep at %3 s")
                            .arg(onsets.picture)
                            .arg(onsets.frameBeforePicture)
                            .arg(onsets.sound)));
}

// As LUMORA_TEST_MAIN, but the executable also serves as the recording child of the test above;
// the child keeps the parent's temporary home.
int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], RecordUntilKilledArgument) == 0) {
        QCoreApplication app(argc, argv);
        return recordUntilKilled(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    testsupport::isolateHome();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEncoder tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_encoder.moc"
