/*
 * Checks the device-side helpers without running a capture. V4l2Formats names V4L2 pixel codes,
 * lists table sizes inside a stepped range and picks a capture format and size from what a device
 * offers; CameraSizes picks the size a listed camera will open at; DeviceEnumerator and
 * audioDeviceCfg list cameras, microphones and audio input formats. The table-driven slots pair
 * each input with its expected result row by row. initTestCase switches the virtual devices on, so
 * the listing tests find them after any real devices; virtualDevicesHiddenByDefault removes the
 * variable and sets it again at its end.
 */
#include "capture/audiodevicecfg.h"
#include "capture/camerasizes.h"
#include "capture/deviceenumerator.h"
#include "capture/v4l2formats.h"
#include "capture/virtualdevices.h"

#include "support/testmain.h"

#include <linux/videodev2.h>

// Needed so that QVector<V4l2Formats::Offer> can be a QTest column and be fetched again.
Q_DECLARE_METATYPE(V4l2Formats::Offer)

class DevicesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void formatNames_data();
    void formatNames();
    void sizesInRange_data();
    void sizesInRange();
    void captureFormatChoice_data();
    void captureFormatChoice();
    void fourCharCode_data();
    void fourCharCode();
    void cameraSizeChoice_data();
    void cameraSizeChoice();

    void virtualCamerasListed();
    void microphonesListedWithNone();
    void virtualMicrophoneInputFormats();
    void virtualDevicesHiddenByDefault();
};

void DevicesTest::initTestCase()
{
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
}

void DevicesTest::formatNames_data()
{
    QTest::addColumn<uint>("fourcc");
    QTest::addColumn<QString>("name");
    QTest::newRow("YUYV") << uint(V4L2_PIX_FMT_YUYV) << "yuvs";
    QTest::newRow("UYVY") << uint(V4L2_PIX_FMT_UYVY) << "2vuy";
    QTest::newRow("MJPG") << uint(V4L2_PIX_FMT_MJPEG) << "jpegDML";
    QTest::newRow("JPEG") << uint(V4L2_PIX_FMT_JPEG) << "jpeg";
    QTest::newRow("RGB24") << uint(V4L2_PIX_FMT_RGB24) << "24";
    // Three different 32-bit layouts all come out as the single name BGRA.
    QTest::newRow("BGR32") << uint(V4L2_PIX_FMT_BGR32) << "BGRA";
    QTest::newRow("ABGR32") << uint(V4L2_PIX_FMT_ABGR32) << "BGRA";
    QTest::newRow("XBGR32") << uint(V4L2_PIX_FMT_XBGR32) << "BGRA";
    QTest::newRow("RGB565") << uint(V4L2_PIX_FMT_RGB565) << "L565";
    QTest::newRow("RGB555") << uint(V4L2_PIX_FMT_RGB555) << "L555";
    // A code with no name yields "unknown format -> " followed by its decimal value; H264 is also
    // the only offer in captureFormatChoice's unconvertible row.
    QTest::newRow("H264 is unknown") << uint(V4L2_PIX_FMT_H264)
                                     << QStringLiteral("unknown format -> ") + QString::number(V4L2_PIX_FMT_H264);
    QTest::newRow("99") << 99u << "unknown format -> 99";
}

void DevicesTest::formatNames()
{
    QFETCH(uint, fourcc);
    QFETCH(QString, name);
    QCOMPARE(V4l2Formats::formatName(fourcc), name);
}

void DevicesTest::sizesInRange_data()
{
    QTest::addColumn<QSize>("min");
    QTest::addColumn<QSize>("max");
    QTest::addColumn<QSize>("step");
    QTest::addColumn<QList<QSize>>("sizes");
    // With step 1, every table size inside min..max is listed, both ends included, in table order.
    QTest::newRow("continuous") << QSize(320, 240) << QSize(1280, 720) << QSize(1, 1)
                                << QList<QSize>{{320, 240}, {352, 288}, {640, 360}, {640, 480}, {800, 600},
                                                {960, 540}, {1280, 720}};
    // Sizes must lie a whole number of steps from min: 1024x768 is 384 and 288 away, both
    // multiples of 16, but 1920x1080 is 600 pixels taller than 480, and 600 / 16 = 37.5, so it is
    // dropped.
    QTest::newRow("step 16 leaves out heights off the grid")
        << QSize(640, 480) << QSize(1920, 1080) << QSize(16, 16)
        << QList<QSize>{{640, 480}, {1024, 768}, {1280, 720}, {1280, 960}, {1280, 1024}};
    // A range above every table size gives an empty list rather than any fallback.
    QTest::newRow("beyond the table") << QSize(5000, 5000) << QSize(8000, 8000) << QSize(1, 1) << QList<QSize>{};
}

void DevicesTest::sizesInRange()
{
    QFETCH(QSize, min);
    QFETCH(QSize, max);
    QFETCH(QSize, step);
    QFETCH(QList<QSize>, sizes);
    QCOMPARE(V4l2Formats::sizesInRange(min, max, step).toList(), sizes);
}

void DevicesTest::captureFormatChoice_data()
{
    using Offers = QVector<V4l2Formats::Offer>;
    QTest::addColumn<Offers>("offers");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<uint>("fourcc");
    QTest::addColumn<QSize>("size");
    const Offers usual{{V4L2_PIX_FMT_YUYV, {640, 480}},  {V4L2_PIX_FMT_YUYV, {1920, 1080}},
                       {V4L2_PIX_FMT_MJPEG, {640, 480}}, {V4L2_PIX_FMT_MJPEG, {1920, 1080}},
                       {V4L2_PIX_FMT_MJPEG, {3840, 2160}}};
    // "yuvs" is the name formatNames gives YUYV, and it is offered at the wanted size, so it is
    // kept.
    QTest::newRow("configured format offered") << usual << "yuvs" << QSize(1920, 1080) << uint(V4L2_PIX_FMT_YUYV)
                                               << QSize(1920, 1080);
    QTest::newRow("MJPEG above VGA") << usual << "" << QSize(1920, 1080) << uint(V4L2_PIX_FMT_MJPEG)
                                     << QSize(1920, 1080);
    // "jpeg" names V4L2_PIX_FMT_JPEG, which is not offered here (MJPEG is named "jpegDML"), and at
    // 640x480 the choice is YUYV.
    QTest::newRow("YUYV at VGA") << usual << "jpeg" << QSize(640, 480) << uint(V4L2_PIX_FMT_YUYV) << QSize(640, 480);
    // 1280x720 is not offered, so the choice is 1920x1080, the smallest offered size above it, not
    // 3840x2160.
    QTest::newRow("size not offered: smallest larger") << usual << "" << QSize(1280, 720) << uint(V4L2_PIX_FMT_MJPEG)
                                                       << QSize(1920, 1080);
    QTest::newRow("nothing larger: largest") << Offers{{V4L2_PIX_FMT_YUYV, {320, 240}}, {V4L2_PIX_FMT_YUYV, {640, 480}}}
                                             << "" << QSize(1920, 1080) << uint(V4L2_PIX_FMT_YUYV) << QSize(640, 480);
    // With nothing usable, the result is fourcc 0 and a null QSize.
    QTest::newRow("only unconvertible") << Offers{{V4L2_PIX_FMT_H264, {1920, 1080}}} << "" << QSize(1920, 1080) << 0u
                                        << QSize();
}

void DevicesTest::captureFormatChoice()
{
    QFETCH(QVector<V4l2Formats::Offer>, offers);
    QFETCH(QString, configured);
    QFETCH(QSize, wanted);
    QFETCH(uint, fourcc);
    QFETCH(QSize, size);
    const V4l2Formats::Offer choice = V4l2Formats::chooseCaptureFormat(offers, configured, wanted);
    QCOMPARE(uint(choice.fourcc), fourcc);
    QCOMPARE(choice.size, size);
}

void DevicesTest::fourCharCode_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("lpcm") << 0x6C70636Du << "lpcm";
    // Trailing zero bytes are dropped, so the text is shorter than four characters, and 0 gives an
    // empty string.
    QTest::newRow("ab and two zero bytes") << 0x61620000u << "ab";
    QTest::newRow("zero") << 0u << "";
}

void DevicesTest::fourCharCode()
{
    QFETCH(uint, code);
    QFETCH(QString, text);
    QCOMPARE(DeviceEnumerator::fourCharCodeToString(code), text);
}

void DevicesTest::cameraSizeChoice_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QList<QSize>>("offered");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("opened");
    // Not one of the virtual camera ids, so usableSize must work from the listed sizes alone.
    const QString webcam = QStringLiteral("usb-Corvanta_Document_Camera_1234-video-index0");
    const QString virtualCamera = VirtualDevices::DocumentCameraId;
    const QList<QSize> usual{{640, 480}, {1280, 720}, {1920, 1080}};
    const QList<QSize> small{{640, 480}, {1280, 720}};
    const QList<QSize> virtualSizes = VirtualDevices::cameraSizes().toList();
    QTest::newRow("offered") << webcam << usual << QSize(1280, 720) << QSize(1280, 720);
    QTest::newRow("far too large: the largest") << webcam << usual << QSize(20000, 20000) << QSize(1920, 1080);
    QTest::newRow("between: the nearest") << webcam << usual << QSize(1000, 700) << QSize(1280, 720);
    // 1100x800 is 100 pixels from each listed size in both width and height, so the tie goes to
    // the larger size.
    QTest::newRow("as near as another: the larger") << webcam << QList<QSize>{{1000, 700}, {1200, 900}}
                                                    << QSize(1100, 800) << QSize(1200, 900);
    // A missing size aims at 1920x1080; this list lacks it, so the nearest listed size, 1280x720,
    // is used.
    QTest::newRow("missing: nearest to full HD") << webcam << small << QSize(-1, -1) << QSize(1280, 720);
    // A negative or zero dimension counts as missing, just like QSize(-1, -1).
    QTest::newRow("negative: nearest to full HD") << webcam << usual << QSize(-1920, 1080) << QSize(1920, 1080);
    QTest::newRow("zero width") << webcam << usual << QSize(0, 1080) << QSize(1920, 1080);
    // With no sizes listed, the wanted size is used as given unless it is far too large, in which
    // case 1920x1080 is used.
    QTest::newRow("nothing listed: taken as it is") << webcam << QList<QSize>{} << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("nothing listed, far too large") << webcam << QList<QSize>{} << QSize(20000, 20000)
                                                   << QSize(1920, 1080);
    // The virtual camera opens any size up to 4096x2160; one pixel wider falls back to 3840x2160,
    // the largest size it lists.
    QTest::newRow("virtual: any size it renders") << virtualCamera << virtualSizes << QSize(1000, 700)
                                                  << QSize(1000, 700);
    QTest::newRow("virtual: the largest it renders") << virtualCamera << virtualSizes << QSize(4096, 2160)
                                                     << QSize(4096, 2160);
    QTest::newRow("virtual: one pixel wider") << virtualCamera << virtualSizes << QSize(4097, 2160)
                                              << QSize(3840, 2160);
    QTest::newRow("virtual: far too large") << virtualCamera << virtualSizes << QSize(20000, 20000)
                                            << QSize(3840, 2160);
    QTest::newRow("virtual: missing") << virtualCamera << virtualSizes << QSize(-1, -1) << QSize(1920, 1080);
}

void DevicesTest::cameraSizeChoice()
{
    QFETCH(QString, camera);
    QFETCH(QList<QSize>, offered);
    QFETCH(QSize, wanted);
    QFETCH(QSize, opened);
    nsVideoLM::stUVCCameraProp listed;
    listed.devUniqueID = camera;
    // Every offered size is listed with the single format name "yuvs".
    for (const QSize& size : offered)
        listed.formats[size].insert(QStringLiteral("yuvs"));
    QCOMPARE(CameraSizes::usableSize(listed, wanted), opened);
}

void DevicesTest::virtualCamerasListed()
{
    QVector<nsVideoLM::stUVCCameraProp> all;
    QVERIFY(DeviceEnumerator::connectedCamerasList(all, false));
    // Real cameras, if the machine has any, come first.
    const QVector<nsVideoLM::stUVCCameraProp> cameras = all.mid(all.size() - 2);
    QCOMPARE(cameras[0].devUniqueID, VirtualDevices::DocumentCameraId);
    QCOMPARE(cameras[0].devName, VirtualDevices::DocumentCameraName);
    QCOMPARE(cameras[1].devUniqueID, VirtualDevices::PipCameraId);
    for (const nsVideoLM::stUVCCameraProp& camera : qAsConst(all))
        QVERIFY(!camera.devUniqueID.contains(QLatin1Char('/')));
    for (const nsVideoLM::stUVCCameraProp& camera : cameras) {
        // Each virtual camera lists exactly four sizes, each with BGRA as its only format.
        QCOMPARE(camera.formats.size(), 4);
        for (const QSize& size : {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)})
            QCOMPARE(camera.formats.value(size), QSet<QString>{QStringLiteral("BGRA")});
    }
}

void DevicesTest::microphonesListedWithNone()
{
    QVector<nsVideoLM::MicCfg> mics;
    QVERIFY(DeviceEnumerator::connectedMicsList(mics));
    QVERIFY(mics.size() >= 2);
    // The virtual microphone is second to last, just before the "None" entry.
    const nsVideoLM::MicCfg& mic = mics[mics.size() - 2];
    QCOMPARE(mic.devUniqueID, VirtualDevices::MicrophoneId);
    QCOMPARE(mic.subType, QStringLiteral("lpcm"));
    QVERIFY(mic.stereo);
    // As listed, the rate is -1 with legacySampleRate set, unlike the 48 and false that the worker
    // tests put into their microphone config.
    QCOMPARE(mic.sampleRate, -1.0f);
    QVERIFY(mic.legacySampleRate);
    const nsVideoLM::MicCfg& none = mics.last();
    QCOMPARE(none.devName, QStringLiteral("None"));
    QCOMPARE(none.devModelID, QStringLiteral("None"));
    QCOMPARE(none.devUniqueID, QStringLiteral("None"));
    QCOMPARE(none.subType, QStringLiteral("None"));
    QVERIFY(!none.stereo);
}

void DevicesTest::virtualMicrophoneInputFormats()
{
    std::map<QString, std::vector<audioDeviceCfg::audioInputParam>> formats;
    // This stale key must be gone afterwards, which shows that getAudioInputConfig replaces the
    // map's contents rather than adding to them.
    formats[QStringLiteral("stale")] = {};
    QVERIFY(audioDeviceCfg::getAudioInputConfig(formats));
    QVERIFY(!formats.count(QStringLiteral("stale")));
    const std::vector<audioDeviceCfg::audioInputParam>& mic = formats.at(VirtualDevices::MicrophoneId);
    QCOMPARE(int(mic.size()), 4);  // mono and stereo at 44.1 and 48 kHz
    // The last entry is stereo at 48 kHz; 2 channels of 32 bits make the 8 bytes per frame.
    const audioDeviceCfg::audioInputParam& stereo48 = mic.back();
    QCOMPARE(stereo48.sampleRate, 48000.0);
    QCOMPARE(stereo48.channels, 2u);
    QCOMPARE(stereo48.bytesPerFrame, 8u);
    QCOMPARE(stereo48.bitsPerChannel, 32u);
    QCOMPARE(stereo48.sampleFormat, AudioSampleFloat);
    QCOMPARE(stereo48.endian, 0);
}

void DevicesTest::virtualDevicesHiddenByDefault()
{
    // Removed so that the listings show only what the machine really has.
    qunsetenv("LUMORA_VIRTUAL_DEVICES");
    QVector<nsVideoLM::stUVCCameraProp> cameras;
    DeviceEnumerator::connectedCamerasList(cameras, false);
    for (const nsVideoLM::stUVCCameraProp& camera : qAsConst(cameras))
        QVERIFY(!VirtualDevices::isCamera(camera.devUniqueID));
    QVector<nsVideoLM::MicCfg> mics;
    QVERIFY(DeviceEnumerator::connectedMicsList(mics));
    // The "None" entry stays last even with no virtual microphone.
    QCOMPARE(mics.last().devUniqueID, QStringLiteral("None"));
    for (const nsVideoLM::MicCfg& mic : qAsConst(mics))
        QVERIFY(!VirtualDevices::isMicrophone(mic.devUniqueID));
    std::map<QString, std::vector<audioDeviceCfg::audioInputParam>> formats;
    audioDeviceCfg::getAudioInputConfig(formats);
    QVERIFY(!formats.count(VirtualDevices::MicrophoneId));
    // Switched back on for any slot that runs after this one.
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
}

LUMORA_TEST_MAIN(DevicesTest)
#include "tst_devices.moc"
