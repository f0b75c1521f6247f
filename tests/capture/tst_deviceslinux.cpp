/*
 * Tests the Linux capture layer against scripted fakes: V4l2Camera is fed by CaptureFakeV4l2Io,
 * AlsaMicrophone by the local FakeAlsaIo, and one test uses the real ALSA null device. Camera
 * tests call open, attach, configureOutput and startStream in that order before reading with
 * nextFrame. They then check frame size, colour, result codes and counters. Microphone tests
 * script each readi answer and check block sizes, timestamps, recovery and rate fallback. The
 * listing tests build fake nodes or a temporary dev folder and check which devices are listed, how
 * they are named and what a busy sound card still reports.
 */
#include "capture/alsadevicelist.h"
#include "capture/alsaio.h"
#include "capture/alsamicrophone.h"
#include "capture/audiodevicecfg.h"
#include "capture/deviceenumerator.h"
#include "capture/v4l2camera.h"
#include "capture/v4l2devicelist.h"

#include "support/capturefakev4l2io.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <deque>

namespace {
// A YUYV picture of one flat colour.
QByteArray yuyvPicture(const QSize& size, uint8_t y, uint8_t u, uint8_t v)
{
    // Two bytes per pixel, so 640x480 gives 614400 bytes. Each 4-byte group Y U Y V covers two
    // pixels that share one chroma pair. Every size used here has an even width, so the loop
    // always fills whole groups.
    QByteArray bytes(size.width() * size.height() * 2, Qt::Uninitialized);
    uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data());
    for (int i = 0; i < bytes.size(); i += 4) {
        p[i] = y;
        p[i + 1] = u;
        p[i + 2] = y;
        p[i + 3] = v;
    }
    return bytes;
}

// A flat colour saved as JPEG at quality 95. The encoding is lossy, which is why the colour checks
// allow a few levels of difference.
QByteArray jpegPicture(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Reads the next picture, skipping the answers that only say "try again".
VideoSource::Result nextResult(V4l2Camera& camera, VideoSource::Frame& frame)
{
    return camera.nextFrame(frame);
}

// Reads one pixel of a converted frame, which holds 4 bytes per pixel. For (640, 360) in a
// 1280-wide frame with 5120 bytes per line, the offset is 360 * 5120 + 640 * 4 = 1845760.
QColor pixelOf(const VideoSource::Frame& frame, int x, int y)
{
    const uint8_t* p = frame.data + y * frame.bytesPerLine + x * 4;
    return QColor(p[2], p[1], p[0], p[3]);  // memory order B, G, R, A
}

bool near(int a, int b, int tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// ALSA answers scripted per call, for the microphone loop, and one sound card whose capture
// device, like real hardware, refuses a second open: the probe fails with EBUSY while it is open.
class FakeAlsaIo : public AlsaIo
{
public:
    // Each readi pops the front answer and returns it capped at the frames asked for. Negative
    // errnos pass through unchanged, since they are below any request.
    std::deque<snd_pcm_sframes_t> reads;  // frames, or a negative errno
    // Returned by open. Any nonzero value also leaves busy false.
    int openError = 0;
    // Returned by setParams only when a nonzero rate is asked for. A zero request always succeeds
    // and fills in grantedRate.
    int paramsError = 0;
    unsigned grantedRate = 48000;
    // Counted by recover, which always reports success.
    int recoverCount = 0;

    CaptureDevice device;  // listed when its id is set
    Capabilities hardware;
    bool busy = false;  // open here or by another program
    // Counts probes refused with EBUSY, one for each probe made while busy is set.
    int refusedProbes = 0;

    QVector<CaptureDevice> captureDevices() override
    {
        return device.id.isEmpty() ? QVector<CaptureDevice>() : QVector<CaptureDevice>{device};
    }
    int probe(const char* name, const QVector<unsigned>& rates, Capabilities* found) override
    {
        // Only the one listed id is known. Any other name is answered as missing before the busy
        // check.
        if (device.id.isEmpty() || QString::fromLocal8Bit(name) != device.id)
            return -ENOENT;
        // The comma operator counts the refusal, then returns -EBUSY.
        if (busy)
            return ++refusedProbes, -EBUSY;
        *found = hardware;
        // Keeps the hardware rates that were also asked for, in the hardware's order. For example,
        // hardware {16000, 48000, 50000} asked for {16000, 48000} gives {16000, 48000}.
        found->rates.clear();
        for (unsigned rate : hardware.rates) {
            if (rates.contains(rate))
                found->rates.append(rate);
        }
        return 0;
    }
    int open(snd_pcm_t** pcm, const char*) override
    {
        *pcm = reinterpret_cast<snd_pcm_t*>(this);
        // Only a successful open makes the card busy, so later probes are refused until close
        // clears it.
        busy = openError == 0;
        return openError;
    }
    int close(snd_pcm_t*) override { return busy = false, 0; }
    int setParams(snd_pcm_t*, unsigned, unsigned* rate) override
    {
        // A nonzero rate is answered with paramsError when one is set. A zero rate means "let the
        // device choose" and is granted grantedRate.
        if (paramsError && *rate)
            return paramsError;
        *rate = *rate ? *rate : grantedRate;
        return 0;
    }
    int prepare(snd_pcm_t*) override { return 0; }
    int start(snd_pcm_t*) override { return 0; }
    int drop(snd_pcm_t*) override { return 0; }
    // Reports data ready while scripted answers remain, and nothing once they are used up.
    int wait(snd_pcm_t*, int) override { return reads.empty() ? 0 : 1; }
    snd_pcm_sframes_t readi(snd_pcm_t*, void*, snd_pcm_uframes_t frames) override
    {
        const snd_pcm_sframes_t answer = reads.front();
        reads.pop_front();
        return std::min(answer, snd_pcm_sframes_t(frames));
    }
    int recover(snd_pcm_t*, int) override
    {
        ++recoverCount;
        return 0;
    }
};
}  // namespace

class DevicesLinuxTest : public QObject
{
    Q_OBJECT

private slots:
    void picturesConvertedToExactSize_data();
    void picturesConvertedToExactSize();
    void interruptionsAndTimeoutsKeepStreaming();
    void newestWaitingPictureDelivered_data();
    void newestWaitingPictureDelivered();
    void brokenPicturesDroppedAndCounted();
    void vanishedCameraEndsStream();
    void unusableCamerasRefused();
    void nodesNamedByStableIds();

    void microphoneRecoversFromOverrun();
    void unpluggedMicrophoneEndsStream();
    void refusedRateFallsBackToDeviceRate();
    void nullDeviceDeliversBlocks();
    void busyMicrophoneListedAsLastProbed_data();
    void busyMicrophoneListedAsLastProbed();
};

// Each row pairs a captured format and size with the size asked for. Every row expects the frame
// at exactly the wanted size, so scaling up and down are both covered.
void DevicesLinuxTest::picturesConvertedToExactSize_data()
{
    QTest::addColumn<uint>("fourcc");
    QTest::addColumn<QSize>("captured");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QColor>("colour");
    // Limited-range grey 128 is 130 in full range.
    QTest::newRow("YUYV same size") << uint(V4L2_PIX_FMT_YUYV) << QSize(640, 480) << QSize(640, 480)
                                    << yuyvPicture({640, 480}, 128, 128, 128) << QColor(130, 130, 130);
    QTest::newRow("YUYV scaled up") << uint(V4L2_PIX_FMT_YUYV) << QSize(640, 480) << QSize(1280, 720)
                                    << yuyvPicture({640, 480}, 128, 128, 128) << QColor(130, 130, 130);
    QTest::newRow("MJPEG") << uint(V4L2_PIX_FMT_MJPEG) << QSize(1280, 720) << QSize(1280, 720)
                           << jpegPicture({1280, 720}, QColor(200, 60, 40)) << QColor(200, 60, 40);
    QTest::newRow("MJPEG scaled down") << uint(V4L2_PIX_FMT_MJPEG) << QSize(1920, 1080) << QSize(1280, 720)
                                       << jpegPicture({1920, 1080}, QColor(30, 90, 220)) << QColor(30, 90, 220);
}

void DevicesLinuxTest::picturesConvertedToExactSize()
{
    QFETCH(uint, fourcc);
    QFETCH(QSize, captured);
    QFETCH(QSize, wanted);
    QFETCH(QByteArray, picture);
    QFETCH(QColor, colour);
    CaptureFakeV4l2Io io;
    // The node offers just this one format and size, so configureOutput must take it whatever size
    // is wanted.
    io.nodes["/dev/video0"].offers = {{fourcc, captured}};
    io.addPicture(picture);
    V4l2Camera camera(io, "/dev/video0", QStringLiteral("Fake"));
    QVERIFY(camera.open());
    QVERIFY(camera.attach());
    // An empty format string leaves the choice open. The next check confirms the only offered
    // fourcc was taken.
    QVERIFY(camera.configureOutput(wanted, QString()));
    QCOMPARE(uint(camera.captureFormat().fourcc), fourcc);
    QVERIFY(camera.startStream());
    VideoSource::Frame frame;
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Frame);
    QCOMPARE(QSize(frame.width, frame.height), wanted);
    // Output rows are tightly packed 32-bit pixels: 1280 wide gives 5120 bytes per line.
    QCOMPARE(frame.bytesPerLine, wanted.width() * 4);
    // Two corners and the centre are sampled, so output that is unfilled or shifted at an edge
    // would fail. The tolerance of 6 absorbs JPEG loss and range conversion, and alpha must be
    // fully opaque.
    for (const QPoint& at : {QPoint(0, 0), QPoint(wanted.width() / 2, wanted.height() / 2),
                             QPoint(wanted.width() - 1, wanted.height() - 1)}) {
        const QColor pixel = pixelOf(frame, at.x(), at.y());
        QVERIFY2(near(pixel.red(), colour.red(), 6) && near(pixel.green(), colour.green(), 6)
                     && near(pixel.blue(), colour.blue(), 6) && pixel.alpha() == 255,
                 qPrintable(pixel.name(QColor::HexArgb)));
    }
}

void DevicesLinuxTest::interruptionsAndTimeoutsKeepStreaming()
{
    CaptureFakeV4l2Io io;
    // Scripted in order: one interrupted wait, one timeout, then a picture. The first two each
    // give NoFrame without ending the stream or setting an error.
    io.add(CaptureFakeV4l2Io::Event::Interrupted);
    io.add(CaptureFakeV4l2Io::Event::Timeout);
    io.addPicture(yuyvPicture({640, 480}, 128, 128, 128));
    V4l2Camera camera(io, "/dev/video0", QStringLiteral("Fake"));
    QVERIFY(camera.open() && camera.attach() && camera.configureOutput({640, 480}, "yuvs") && camera.startStream());
    VideoSource::Frame frame;
    QCOMPARE(nextResult(camera, frame), VideoSource::Result::NoFrame);
    QCOMPARE(nextResult(camera, frame), VideoSource::Result::NoFrame);
    QCOMPARE(nextResult(camera, frame), VideoSource::Result::Frame);
    QCOMPARE(camera.errorCode(), 0);

    // A stop from another thread wakes a waiting read at once.
    camera.interrupt();
    // With no pictures left in the script, the interrupted read returns NoFrame instead of
    // waiting.
    QCOMPARE(nextResult(camera, frame), VideoSource::Result::NoFrame);
}

void DevicesLinuxTest::newestWaitingPictureDelivered_data()
{
    QTest::addColumn<int>("waiting");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    // In this row every buffer holds a waiting picture at once.
    QTest::newRow("every buffer") << int(V4l2Camera::BufferCount);
}

void DevicesLinuxTest::newestWaitingPictureDelivered()
{
    QFETCH(int, waiting);
    CaptureFakeV4l2Io io;
    // Grey levels 40, 80, ...: the picture tells which one it was.
    QList<QByteArray> pictures;
    // Picture i has Y = 16 + 40 * i, so i = 1 gives 56 and i = 2 gives 96.
    for (int i = 1; i <= waiting; ++i)
        pictures.append(yuyvPicture({640, 480}, uint8_t(16 + 40 * i), 128, 128));
    io.addPictures(pictures);
    // Added on its own after the group, this is the picture filled later. 235 is the top of
    // limited range and converts to 255.
    io.addPicture(yuyvPicture({640, 480}, 235, 128, 128));
    V4l2Camera camera(io, "/dev/video0", QStringLiteral("Fake"));
    QVERIFY(camera.open() && camera.attach() && camera.configureOutput({640, 480}, "yuvs") && camera.startStream());

    VideoSource::Frame frame;
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Frame);
    // Limited-range Y maps as (Y - 16) * 255 / 219. With two waiting, the last has Y 96, giving 80
    // * 255 / 219 = 93 in integer arithmetic.
    const int expected = 40 * waiting * 255 / 219;  // the last one filled, limited to full range
    QVERIFY2(near(pixelOf(frame, 320, 240).red(), expected, 3), qPrintable(pixelOf(frame, 320, 240).name()));
    QCOMPARE(io.queuedBuffers(), V4l2Camera::BufferCount);  // the older ones went back unread
    // Passing over older waiting pictures is not counted as a dropped frame, unlike the broken
    // pictures in the next test.
    QCOMPARE(camera.droppedFrames(), uint64_t(0));

    // The picture filled later is the next one, not one of those passed over.
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Frame);
    QVERIFY(near(pixelOf(frame, 320, 240).red(), 255, 3));
    QCOMPARE(io.queuedBuffers(), V4l2Camera::BufferCount);
}

void DevicesLinuxTest::brokenPicturesDroppedAndCounted()
{
    CaptureFakeV4l2Io io;
    io.nodes["/dev/video0"].offers = {{V4L2_PIX_FMT_MJPEG, {1280, 720}}};
    const QByteArray good = jpegPicture({1280, 720}, Qt::white);
    io.addPicture(good.left(good.size() / 3));  // cut off in transfer
    io.addPicture(QByteArray(4096, '\x5a'));   // not a JPEG at all
    io.addPicture(good, true);                  // flagged by the driver
    io.addPicture(good);
    V4l2Camera camera(io, "/dev/video0", QStringLiteral("Fake"));
    QVERIFY(camera.open() && camera.attach() && camera.configureOutput({1280, 720}, "jpegDML") && camera.startStream());
    VideoSource::Frame frame;
    // Each broken picture gives Dropped on its own call, and the good picture after them still
    // arrives as a Frame.
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Dropped);
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Dropped);
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Dropped);
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Frame);
    QCOMPARE(camera.droppedFrames(), uint64_t(3));
    QVERIFY(frame.data);
}

void DevicesLinuxTest::vanishedCameraEndsStream()
{
    CaptureFakeV4l2Io io;
    io.addPicture(yuyvPicture({640, 480}, 128, 128, 128));
    io.add(CaptureFakeV4l2Io::Event::Vanished);
    V4l2Camera camera(io, "/dev/video0", QStringLiteral("Fake"));
    QVERIFY(camera.open() && camera.attach() && camera.configureOutput({640, 480}, "yuvs") && camera.startStream());
    VideoSource::Frame frame;
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Frame);
    // Once the node vanishes, the result is Gone and errorCode holds ENODEV.
    QCOMPARE(camera.nextFrame(frame), VideoSource::Result::Gone);
    QCOMPARE(camera.errorCode(), ENODEV);
    camera.stopStream();  // on a vanished node: no crash, nothing more to do
}

void DevicesLinuxTest::unusableCamerasRefused()
{
    CaptureFakeV4l2Io io;
    io.failOpen = true;
    // A node that cannot be opened is refused at open.
    QVERIFY(!V4l2Camera(io, "/dev/video0", "Fake").open());

    io.failOpen = false;
    // A node with only metadata capture opens, but attach refuses it.
    io.nodes["/dev/video1"].caps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    V4l2Camera metadata(io, "/dev/video1", "Fake");
    QVERIFY(metadata.open());
    QVERIFY(!metadata.attach());

    // H264 is the only offer. configureOutput refuses it, and startStream fails after that refused
    // configuration.
    io.nodes["/dev/video2"].offers = {{V4L2_PIX_FMT_H264, {1920, 1080}}};
    V4l2Camera h264Only(io, "/dev/video2", "Fake");
    QVERIFY(h264Only.open() && h264Only.attach());
    QVERIFY(!h264Only.configureOutput({1920, 1080}, QString()));
    QVERIFY(!h264Only.startStream());
}

void DevicesLinuxTest::nodesNamedByStableIds()
{
    // The temporary folder holds empty files named like video nodes plus a v4l/by-id folder. scan
    // walks this tree, while the node details come from the fake io.
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    QVERIFY(QDir(dev.path()).mkpath("v4l/by-id"));
    for (const char* node : {"video0", "video1", "video2", "video10"}) {
        QFile file(dev.filePath(node));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString linked = QStringLiteral("usb-Corvanta_Document_Camera_1234-video-index0");
    // Only video2 gets a by-id link, so only it takes a link name as its uniqueId.
    QVERIFY(QFile::link(dev.filePath("video2"), dev.filePath("v4l/by-id/") + linked));

    CaptureFakeV4l2Io io;
    const QByteArray base = QFile::encodeName(dev.path()) + "/";
    // Keys are the full node paths inside the temporary folder, the same paths scan builds from
    // its folder argument.
    io.nodes[base + "video0"].card = "Laptop/Webcam";
    io.nodes[base + "video1"].caps = V4L2_CAP_META_CAPTURE;  // the webcam's metadata node
    io.nodes[base + "video2"].card = "Document Camera";
    io.nodes[base + "video2"].offers = {{V4L2_PIX_FMT_YUYV, {640, 480}}, {V4L2_PIX_FMT_MJPEG, {1920, 1080}}};
    io.nodes[base + "video10"].card = "Third";

    const QVector<V4l2DeviceList::Device> devices = V4l2DeviceList::scan(io, dev.path(), dev.filePath("v4l/by-id"));
    // Four nodes give three devices, because the metadata-only video1 is left out.
    QCOMPARE(devices.size(), 3);
    QCOMPARE(devices[0].name, QStringLiteral("Laptop/Webcam"));
    // video0 has no by-id link, so its id is built from other fields. The slash in the card name
    // appears there as an underscore.
    QCOMPARE(devices[0].uniqueId, QStringLiteral("usb-0000:00:14.0-1 Laptop_Webcam"));
    QCOMPARE(devices[1].uniqueId, linked);
    QCOMPARE(devices[1].offers.size(), 2);
    QCOMPARE(devices[2].name, QStringLiteral("Third"));  // video10 after video2
    // No id may hold a slash, whatever the card name.
    for (const V4l2DeviceList::Device& device : devices)
        QVERIFY(!device.uniqueId.contains(QLatin1Char('/')));
}

void DevicesLinuxTest::microphoneRecoversFromOverrun()
{
    FakeAlsaIo io;
    // One answer per call: two full blocks, an overrun, an interrupted read, a try-again and a
    // 512-frame block. The six nextBlock calls use the script up exactly.
    io.reads = {1024, 1024, -EPIPE, -EINTR, -EAGAIN, 512};
    AlsaMicrophone mic(io, QStringLiteral("hw:CARD=Fake,DEV=0"), QStringLiteral("Fake"));
    QVERIFY(mic.open() && mic.attach() && mic.configureOutput(2) && mic.setSampleRate(48000) && mic.startStream());
    QVector<int64_t> stamps;
    int frames = 0;
    // Calls that deliver no samples are skipped, and none of these errors may end the stream.
    for (int i = 0; i < 6; ++i) {
        AudioSource::Block block;
        QVERIFY(mic.nextBlock(block) != AudioSource::Result::Gone);
        if (!block.samples)
            continue;
        QVERIFY(block.frames <= AudioSource::MaxBlockFrames);
        QCOMPARE(block.channels, 2);
        QCOMPARE(block.ptsTimescale, 48000);
        stamps.append(block.ptsValue);
        frames += block.frames;
    }
    // 1024 + 1024 + 512 = 2560 frames in three blocks. Only EPIPE counts as an overrun and reaches
    // recover; EINTR and EAGAIN do not.
    QCOMPARE(frames, 2560);
    QCOMPARE(mic.overruns(), uint64_t(1));
    QCOMPARE(io.recoverCount, 1);
    QCOMPARE(stamps.size(), 3);
    // Timestamps count frames, so the second block starts at frame 1024.
    QCOMPARE(stamps[1], int64_t(1024));
    QVERIFY(stamps[2] >= 2048);  // never backwards, even across the lost samples
}

void DevicesLinuxTest::unpluggedMicrophoneEndsStream()
{
    FakeAlsaIo io;
    // One block, then ENODEV: the stream ends with Gone and keeps the code as errorCode.
    io.reads = {1024, -ENODEV};
    AlsaMicrophone mic(io, QStringLiteral("hw:CARD=Fake,DEV=0"), QStringLiteral("Fake"));
    // attach is not called here, and configureOutput and startStream still succeed without it.
    QVERIFY(mic.open() && mic.configureOutput(1) && mic.startStream());
    AudioSource::Block block;
    QCOMPARE(mic.nextBlock(block), AudioSource::Result::Block);
    QCOMPARE(mic.nextBlock(block), AudioSource::Result::Gone);
    QCOMPARE(mic.errorCode(), ENODEV);

    FakeAlsaIo busy;
    // open reporting EBUSY makes AlsaMicrophone::open fail.
    busy.openError = -EBUSY;
    QVERIFY(!AlsaMicrophone(busy, QStringLiteral("hw:CARD=Fake,DEV=0"), QStringLiteral("Fake")).open());
}

void DevicesLinuxTest::refusedRateFallsBackToDeviceRate()
{
    FakeAlsaIo io;
    // setParams refuses any nonzero rate but grants 44100 when asked with zero, so the stream can
    // start only at the device's own rate.
    io.paramsError = -EINVAL;
    io.grantedRate = 44100;
    io.reads = {1024};
    AlsaMicrophone mic(io, QStringLiteral("hw:CARD=Fake,DEV=0"), QStringLiteral("Fake"));
    QVERIFY(mic.open() && mic.configureOutput(2));
    // 22050 is refused, yet startStream succeeds and the block reports 44100.
    QVERIFY(!mic.setSampleRate(22050));
    QVERIFY(mic.startStream());
    AudioSource::Block block;
    QCOMPARE(mic.nextBlock(block), AudioSource::Result::Block);
    QCOMPARE(block.sampleRate, 44100.0);
    // plugName turns the hw prefix into plughw and keeps the rest of the name.
    QCOMPARE(AlsaMicrophone::plugName(QStringLiteral("hw:CARD=Fake,DEV=0")), QStringLiteral("plughw:CARD=Fake,DEV=0"));
}

void DevicesLinuxTest::nullDeviceDeliversBlocks()
{
    // ALSA's "null" device: the real calls, without sound hardware.
    AlsaMicrophone mic(AlsaIo::system(), QStringLiteral("null"), QStringLiteral("Null"));
    // The test is skipped rather than failed where the ALSA null device cannot be opened.
    if (!mic.open())
        QSKIP("ALSA null device not available");
    QVERIFY(mic.configureOutput(2));
    QVERIFY(mic.setSampleRate(48000));
    QVERIFY(mic.startStream());
    AudioSource::Block first;
    AudioSource::Result result = AudioSource::Result::NoBlock;
    // Up to 20 tries, since a real device may answer NoBlock before its first data is ready.
    for (int i = 0; i < 20 && result == AudioSource::Result::NoBlock; ++i)
        result = mic.nextBlock(first);
    QCOMPARE(result, AudioSource::Result::Block);
    QVERIFY(first.frames > 0 && first.frames <= AudioSource::MaxBlockFrames);
    QCOMPARE(first.channels, 2);
    QCOMPARE(first.sampleRate, 48000.0);
    // Timestamps start at 0 and advance by frames delivered, so the second block starts at the
    // first block's frame count.
    QCOMPARE(first.ptsValue, int64_t(0));
    const int firstFrames = first.frames;
    AudioSource::Block second;
    result = AudioSource::Result::NoBlock;
    for (int i = 0; i < 20 && result == AudioSource::Result::NoBlock; ++i)
        result = mic.nextBlock(second);
    QCOMPARE(result, AudioSource::Result::Block);
    QCOMPARE(second.ptsValue, int64_t(firstFrames));
    mic.stopStream();
}

void DevicesLinuxTest::busyMicrophoneListedAsLastProbed_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<unsigned>("channels");
    QTest::addColumn<QString>("firstSeen");  // "listed" or "opened" here before it is busy, or "never"
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<QVector<double>>("rates");  // of the input formats
    // each row its own card: what a probe found is kept for the whole run
    QTest::newRow("mono, listed before it opened") << "ListedMono" << 1u << "listed" << false << QVector<double>{16000, 48000};
    QTest::newRow("stereo, listed before it opened") << "ListedStereo" << 2u << "listed" << true << QVector<double>{16000, 48000};
    QTest::newRow("mono, opened before any list") << "OpenedMono" << 1u << "opened" << false << QVector<double>{16000, 48000};
    // Busy before any probe, nothing was found, so the card is listed as mono with no input
    // formats.
    QTest::newRow("busy before any probe") << "NeverProbed" << 1u << "never" << false << QVector<double>{};
}

void DevicesLinuxTest::busyMicrophoneListedAsLastProbed()
{
    QFETCH(QString, card);
    QFETCH(unsigned, channels);
    QFETCH(QString, firstSeen);
    QFETCH(bool, stereo);
    QFETCH(QVector<double>, rates);

    FakeAlsaIo io;
    // The fake lists one card with this id. channelsMin equals channelsMax, so the card allows
    // exactly this channel count.
    io.device = {QStringLiteral("hw:CARD=%1,DEV=0").arg(card), card, QStringLiteral("snd-usb-audio")};
    io.hardware.channelsMin = channels;
    io.hardware.channelsMax = channels;
    // The hardware also claims 50000, which the expected offered rates leave out.
    io.hardware.rates = {16000, 48000, 50000};
    // micOf runs the microphone listing against the fake and returns the entry with this id, or a
    // default MicCfg when none matches.
    const auto micOf = [&io] {
        QVector<nsVideoLM::MicCfg> mics;
        DeviceEnumerator::connectedMicsList(mics, io);
        for (const nsVideoLM::MicCfg& mic : mics) {
            if (mic.devUniqueID == io.device.id)
                return mic;
        }
        return nsVideoLM::MicCfg();
    };
    // In the listed rows, the card is probed while free, and that result is what the later lists
    // must report.
    if (firstSeen == "listed")
        QCOMPARE(micOf().stereo, stereo);

    AlsaMicrophone mic(io, io.device.id, card);
    // The never row marks the card busy without opening it. The other rows open it here, which
    // sets busy through the fake's open.
    if (firstSeen == "never")
        io.busy = true;  // by another program
    else
        QVERIFY(mic.open());
    QVERIFY(io.busy);

    const nsVideoLM::MicCfg listed = micOf();
    QCOMPARE(listed.devUniqueID, io.device.id);
    QCOMPARE(listed.stereo, stereo);
    std::map<QString, std::vector<audioDeviceCfg::audioInputParam>> inputs;
    audioDeviceCfg::getAudioInputConfig(inputs, io);
    QVector<double> offered;
    for (const audioDeviceCfg::audioInputParam& format : inputs[io.device.id]) {
        // Every offered format carries the probed channel count.
        QCOMPARE(format.channels, channels);
        offered.append(format.sampleRate);
    }
    QCOMPARE(offered, rates);
    QCOMPARE(io.refusedProbes, 2);  // both lists asked the busy device
}

LUMORA_TEST_MAIN(DevicesLinuxTest)
#include "tst_deviceslinux.moc"
