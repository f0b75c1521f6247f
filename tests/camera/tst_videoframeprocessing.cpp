#include "support/testmain.h"

#include "camera/frameeffects.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "support/generatedframes.h"

#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using testsupport::halvesFrame;
using testsupport::quadrantFrame;
using testsupport::solidFrame;

namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb Captured = 0xFF102030;  // the picture taken when freeze or split is switched on
constexpr QRgb Live = 0xFF80C040;      // the pictures after it

// A main-camera processor wired to its transform manager as the camera holder does it.
struct Rig {
    explicit Rig(const QSize& view, const QSize& camera, int scaleMode = VideoScaleMode::MainCamera)
        : manager(new TransformManager)
    {
        processor.setScaleVieoMode(VideoScaleMode(scaleMode));
        manager->setAnnotationWorldSize(QSize(4000, 3000));
        manager->setCameraResolution(camera);
        manager->setViewSize(view);
        processor.setTransformManager(manager);
        manager->requestUpdateBuffersSize();
    }

    // Hands a picture over on a capture thread of its own, then lets the queued redraw run.
    void feed(const QImage& picture)
    {
        std::thread capture([this, &picture] { processor.newVideoFrame(&picture); });
        capture.join();
        QCoreApplication::processEvents();
    }

    QRect picture() const { return visibleCameraRect(manager.data(), false); }

    QSharedPointer<TransformManager> manager;
    VideoFrameProcessing processor;
};

QString hex(QRgb value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

#define COMPARE_PIXEL(image, point, expected)                                                             \
    do {                                                                                                  \
        const QRgb actual_ = (image).pixel(point);                                                        \
        QVERIFY2(actual_ == (expected),                                                                   \
                 qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                          \
                                .arg((point).x()).arg((point).y()).arg(hex(actual_)).arg(hex(expected)))); \
    } while (false)

}  // namespace

class TestVideoFrameProcessing : public QObject {
    Q_OBJECT

private slots:
    void effectPixels_data();
    void effectPixels();
    void letterboxedResult_data();
    void letterboxedResult();
    void freezeSplitAndEffects_data();
    void freezeSplitAndEffects();
    void effectSwitchedWhileFrozenRedrawsTheFrozenPicture();
    void restoredViewStateFreezesOnTheNextPicture();
    void pictureDroppedWhileTheLockIsHeld();
    void resolutionChangeReplacesTheBuffer();
    void pipProcessor();
    void magnifierFollowsZoomAndCentre();
    void captureThreadAndMainThreadTogether();
    void queuedLensCutsOutliveRestartAndResize();
};

void TestVideoFrameProcessing::effectPixels_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("blackAndWhite");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("negative makes opaque") << QRgb(0x80102030) << true << false << QRgb(0xFFEFDFCF);
    QTest::newRow("black-and-white") << QRgb(0xFF102030) << false << true << QRgb(0xFF1C1C1C);
    QTest::newRow("both") << QRgb(0xFF102030) << true << true << QRgb(0xFFE3E3E3);
    QTest::newRow("neither") << QRgb(0x80102030) << false << false << QRgb(0x80102030);
    QTest::newRow("white stays below 255") << QRgb(0xFFFFFFFF) << false << true << QRgb(0xFFFEFEFE);
}

// The effects change only the given rectangle, whole rows of it.
void TestVideoFrameProcessing::effectPixels()
{
    QFETCH(QRgb, pixel);
    QFETCH(bool, negative);
    QFETCH(bool, blackAndWhite);
    QFETCH(QRgb, expected);
    QImage image(7, 5, QImage::Format_ARGB32);  // odd width: no row is a whole number of blocks
    image.fill(pixel);
    const QRect area(1, 1, 5, 3);
    FrameEffects::apply(image, area, negative, blackAndWhite);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            COMPARE_PIXEL(image, QPoint(x, y), area.contains(x, y) ? expected : pixel);
}

void TestVideoFrameProcessing::letterboxedResult_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
}

void TestVideoFrameProcessing::letterboxedResult()
{
    QFETCH(int, format);
    Rig rig(QSize(800, 600), QSize(640, 360));
    QSignalSpy frames(&rig.processor, &VideoFrameProcessing::newFrame);
    rig.feed(solidFrame(QSize(640, 360), Live, QImage::Format(format)));

    QCOMPARE(frames.count(), 1);
    const QImage* result = frames.last().at(0).value<const QImage*>();
    QVERIFY(result);
    QCOMPARE(frames.last().at(1).toPointF(), QPointF(0, 0));
    QCOMPARE(result->size(), QSize(800, 600));
    QCOMPARE(result->format(), QImage::Format_ARGB32_Premultiplied);
    // 16:9 in 4:3: bands of 75 rows above and below.
    QCOMPARE(rig.picture(), QRect(0, 75, 800, 450));
    for (const QPoint p : {QPoint(400, 0), QPoint(0, 74), QPoint(799, 525), QPoint(400, 599)})
        COMPARE_PIXEL(*result, p, Black);
    for (const QPoint p : {QPoint(0, 75), QPoint(400, 300), QPoint(799, 524)})
        COMPARE_PIXEL(*result, p, Live);
    QCOMPARE(rig.processor.videoViewTopLeftCorner(), QPointF(0, 75));
    QCOMPARE(rig.processor.lastFrame().size(), QSize(640, 360));
}

void TestVideoFrameProcessing::freezeSplitAndEffects_data()
{
    QTest::addColumn<int>("mode");  // 0 live, 1 freeze, 2 split screen
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("blackAndWhite");
    QTest::addColumn<QRgb>("left");  // left and right half of the picture on screen
    QTest::addColumn<QRgb>("right");

    const QRgb negativeLive = 0xFF7F3FBF, negativeCaptured = 0xFFEFDFCF;
    const QRgb greyLive = 0xFF9D9D9D, greyCaptured = 0xFF1C1C1C;
    const QRgb invertedGreyLive = 0xFF626262, invertedGreyCaptured = 0xFFE3E3E3;

    QTest::newRow("live") << 0 << 0 << false << false << Live << Live;
    QTest::newRow("live, negative") << 0 << 3 << true << false << negativeLive << negativeLive;
    QTest::newRow("live, negative and black-and-white") << 0 << 1 << true << true << invertedGreyLive << invertedGreyLive;
    QTest::newRow("freeze") << 1 << 0 << false << false << Captured << Captured;
    QTest::newRow("freeze, black-and-white") << 1 << 2 << false << true << greyCaptured << greyCaptured;
    for (int rotation = 0; rotation < 4; ++rotation)
        QTest::addRow("split, rotation %d", rotation) << 2 << rotation << false << false << Live << Captured;
    QTest::newRow("split, rotation 1, negative") << 2 << 1 << true << false << negativeLive << negativeCaptured;
    QTest::newRow("split, rotation 2, black-and-white") << 2 << 2 << false << true << greyLive << greyCaptured;
    QTest::newRow("split, rotation 3, both") << 2 << 3 << true << true << invertedGreyLive << invertedGreyCaptured;
}

// A 320 x 180 camera in a 400 x 400 view: after the switch the next picture is captured, the
// one after it is live. On screen the live half of a split screen is always the left one.
void TestVideoFrameProcessing::freezeSplitAndEffects()
{
    QFETCH(int, mode);
    QFETCH(int, rotation);
    QFETCH(bool, negative);
    QFETCH(bool, blackAndWhite);
    QFETCH(QRgb, left);
    QFETCH(QRgb, right);

    Rig rig(QSize(400, 400), QSize(320, 180));
    rig.manager->setRotation(OrthogonalRotation(rotation));
    rig.processor.negativeEffect(negative);
    rig.processor.blackAndWhiteEffect(blackAndWhite);
    rig.feed(solidFrame(QSize(320, 180), 0xFFFFFFFF));
    if (mode == 1)
        rig.processor.freeze(true);
    else if (mode == 2)
        rig.processor.splitScreen(true);
    QSignalSpy frames(&rig.processor, &VideoFrameProcessing::newFrame);
    rig.feed(solidFrame(QSize(320, 180), Captured));
    rig.feed(solidFrame(QSize(320, 180), Live));
    QCoreApplication::processEvents();  // the queued re-announcement of a frozen picture

    QCOMPARE(rig.processor.viewState().freezeMode, mode);
    QCOMPARE(frames.count(), 2);
    const QImage& result = *frames.last().at(0).value<const QImage*>();
    const QRect picture = rig.picture();
    QCOMPARE(picture.size(), (rotation % 2) ? QSize(225, 400) : QSize(400, 225));
    const int middle = picture.center().y();
    COMPARE_PIXEL(result, QPoint(picture.left() + picture.width() / 4, middle), left);
    COMPARE_PIXEL(result, QPoint(picture.left() + 3 * picture.width() / 4, middle), right);
    // The background around the picture is untouched by the effects.
    COMPARE_PIXEL(result, (rotation % 2) ? QPoint(10, 200) : QPoint(200, 10), Black);
    if (mode == 2)  // the 4-pixel divider in the default pen colour, part of the picture
        COMPARE_PIXEL(result, QPoint(200, middle), negative ? QRgb(0xFFFFFFFF) : Black);
}

void TestVideoFrameProcessing::effectSwitchedWhileFrozenRedrawsTheFrozenPicture()
{
    Rig rig(QSize(400, 225), QSize(320, 180));
    rig.processor.freeze(true);
    rig.feed(solidFrame(QSize(320, 180), Captured));
    QSignalSpy frames(&rig.processor, &VideoFrameProcessing::newFrame);

    rig.processor.negativeEffect(true);  // no new picture needed
    QCOMPARE(frames.count(), 1);
    const QImage* result = frames.last().at(0).value<const QImage*>();
    COMPARE_PIXEL(*result, QPoint(200, 112), QRgb(0xFFEFDFCF));

    rig.feed(solidFrame(QSize(320, 180), Live));  // ignored while frozen
    COMPARE_PIXEL(*result, QPoint(200, 112), QRgb(0xFFEFDFCF));
    QCOMPARE(rig.processor.lastFrame().pixel(0, 0), Captured);

    rig.processor.freeze(false);
    rig.feed(solidFrame(QSize(320, 180), Live));
    COMPARE_PIXEL(*result, QPoint(200, 112), QRgb(0xFF7F3FBF));
}

void TestVideoFrameProcessing::restoredViewStateFreezesOnTheNextPicture()
{
    Rig rig(QSize(400, 225), QSize(320, 180));
    rig.feed(solidFrame(QSize(320, 180), Live));
    nsVideoLM::CameraViewState state;
    state.freezeMode = 1;
    state.blackAndWhite = true;
    rig.processor.setViewState(state);
    rig.feed(solidFrame(QSize(320, 180), Captured));
    rig.feed(solidFrame(QSize(320, 180), Live));

    const nsVideoLM::CameraViewState kept = rig.processor.viewState();
    QCOMPARE(kept.freezeMode, 1);
    QVERIFY(kept.blackAndWhite);
    QVERIFY(!kept.negative);
    QCOMPARE(rig.processor.lastFrame().pixel(0, 0), Captured);
}

// While the main thread draws, it holds the lock: a picture arriving then is dropped rather
// than waited for, and the next one is taken normally.
void TestVideoFrameProcessing::pictureDroppedWhileTheLockIsHeld()
{
    Rig rig(QSize(800, 450), QSize(640, 360));
    const QImage first = solidFrame(QSize(640, 360), Captured);
    const QImage duringRedraw = solidFrame(QSize(640, 360), 0xFFFF0000);
    bool fedDuringRedraw = false;
    connect(&rig.processor, &VideoFrameProcessing::newFrame, this,
            [&] {
                if (fedDuringRedraw)
                    return;
                fedDuringRedraw = true;
                std::thread capture([&] { rig.processor.newVideoFrame(&duringRedraw); });
                capture.join();
            },
            Qt::DirectConnection);
    rig.feed(first);
    QVERIFY(fedDuringRedraw);
    QCoreApplication::processEvents();
    QCOMPARE(rig.processor.lastFrame().pixel(0, 0), Captured);

    rig.feed(solidFrame(QSize(640, 360), Live));
    QCOMPARE(rig.processor.lastFrame().pixel(0, 0), Live);
}

// A camera that changes its resolution: the buffer takes the new picture whole, neither cropped
// to the old size nor keeping old pixels around a smaller one.
void TestVideoFrameProcessing::resolutionChangeReplacesTheBuffer()
{
    Rig rig(QSize(400, 225), QSize(320, 180));
    rig.feed(solidFrame(QSize(320, 180), Captured));
    const QImage larger = quadrantFrame(QSize(640, 360), 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
    rig.feed(larger);
    QCOMPARE(rig.processor.lastFrame(), larger);
    const QImage smaller = quadrantFrame(QSize(160, 90), 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00);
    rig.feed(smaller);
    QCOMPARE(rig.processor.lastFrame(), smaller);
    const QImage otherFormat = solidFrame(QSize(160, 90), Live, QImage::Format_ARGB32);
    rig.feed(otherFormat);
    QCOMPARE(rig.processor.lastFrame().format(), QImage::Format_ARGB32);
    QCOMPARE(rig.processor.lastFrame().pixel(159, 89), Live);
}

void TestVideoFrameProcessing::pipProcessor()
{
    Rig rig(QSize(1000, 600), QSize(1280, 720), VideoScaleMode::PictureInPicture);
    rig.manager->setPipResolution(QSize(640, 480));
    QSignalSpy frames(&rig.processor, &VideoFrameProcessing::newFrame);
    rig.processor.freeze(true);
    rig.processor.splitScreen(true);
    QCOMPARE(rig.processor.viewState().freezeMode, 0);

    rig.feed(solidFrame(QSize(640, 480), Captured));
    rig.feed(solidFrame(QSize(640, 480), Live));
    QCOMPARE(frames.count(), 2);
    const QImage* result = frames.last().at(0).value<const QImage*>();
    QCOMPARE(result->size(), QSize(300, 225));
    COMPARE_PIXEL(*result, QPoint(0, 0), Live);
    COMPARE_PIXEL(*result, QPoint(299, 224), Live);

    // An inset without a usable resolution is empty and announces nothing.
    rig.manager->setPipResolution(QSize(0, 0));
    rig.processor.update();
    frames.clear();
    rig.feed(solidFrame(QSize(640, 480), Live));
    QCOMPARE(frames.count(), 0);
}

// The lens shows the camera picture around a view point, enlarged and centred in its buffer.
// Camera and view are 800 x 600, red left of x = 400 and blue right of it.
void TestVideoFrameProcessing::magnifierFollowsZoomAndCentre()
{
    const QRgb red = 0xFFFF0000, blue = 0xFF0000FF;
    Rig rig(QSize(800, 600), QSize(800, 600));
    QSignalSpy cuts(&rig.processor, &VideoFrameProcessing::cuttedMagnifiedFrame);
    rig.processor.maignifyEnabled(true);
    rig.processor.sizeMagnifyShapeChange(100);
    rig.processor.zoomMagnifier(2.0);
    rig.processor.cutVideoFrameMagnifier(QPoint(380, 300), nullptr);
    QCOMPARE(cuts.count(), 0);  // no picture yet

    rig.feed(halvesFrame(QSize(800, 600), red, blue));
    QCOMPARE(cuts.count(), 1);  // every redraw cuts while the lens is on
    auto lens = [&cuts] { return cuts.last().at(0).value<QImage>(); };
    QCOMPARE(lens().size(), QSize(100, 100));
    COMPARE_PIXEL(lens(), QPoint(50, 50), red);
    COMPARE_PIXEL(lens(), QPoint(95, 50), blue);  // view x = 380 + 45 / 2

    rig.processor.zoomMagnifier(4.0);
    COMPARE_PIXEL(lens(), QPoint(95, 50), red);  // view x = 380 + 45 / 4

    rig.processor.cutVideoFrameMagnifier(QPoint(420, 300), nullptr);
    COMPARE_PIXEL(lens(), QPoint(50, 50), blue);
    COMPARE_PIXEL(lens(), QPoint(10, 50), blue);  // view x = 420 - 40 / 4

    rig.processor.negativeEffect(true);
    rig.processor.cutVideoFrameMagnifier(QPoint(420, 300), nullptr);
    COMPARE_PIXEL(lens(), QPoint(50, 50), QRgb(0xFFFFFF00));

    rig.processor.zoomMagnifier(1.0);
    COMPARE_PIXEL(lens(), QPoint(50, 50), QRgb(0));

    rig.processor.sizeMagnifyShapeChange(64);
    rig.processor.zoomMagnifier(2.0);
    QCOMPARE(lens().size(), QSize(64, 64));
}

// Pictures keep arriving on a capture thread while the main thread switches every state and
// reads the buffer: nothing may race (run under ThreadSanitizer) and the buffer always holds
// one whole picture.
void TestVideoFrameProcessing::captureThreadAndMainThreadTogether()
{
    Rig rig(QSize(640, 360), QSize(320, 180));
    const QImage pictures[] = {solidFrame(QSize(320, 180), Captured), solidFrame(QSize(320, 180), Live),
                               solidFrame(QSize(640, 360), 0xFFFFFFFF)};
    rig.processor.maignifyEnabled(true);
    rig.processor.sizeMagnifyShapeChange(32);
    rig.processor.zoomMagnifier(2.0);
    std::atomic<bool> done{false};
    std::thread capture([&] {
        for (int i = 0; i < 400; ++i)
            rig.processor.newVideoFrame(&pictures[i % 3]);
        done = true;
    });
    for (int step = 0; !done; ++step) {
        switch (step % 6) {
        case 0: rig.processor.freeze(true); break;
        case 1: rig.processor.splitScreen(true); break;
        case 2: rig.processor.negativeEffect(step % 4 == 0); break;
        case 3: rig.processor.splitScreen(false); break;
        case 4: rig.processor.cutVideoFrameMagnifier(QPoint(step % 640, 100), nullptr); break;
        default: rig.processor.setViewState(nsVideoLM::CameraViewState()); break;
        }
        const QImage frame = rig.processor.lastFrame();
        if (!frame.isNull()) {
            const QRgb corner = frame.pixel(0, 0);
            QVERIFY(corner == Captured || corner == Live || corner == 0xFFFFFFFF);
            QCOMPARE(frame.pixel(frame.width() - 1, frame.height() - 1), corner);
        }
        QCoreApplication::processEvents();
    }
    capture.join();
    QCoreApplication::processEvents();
}

// The lens cuts travel queued to the main thread. Cameras are restarted (the processor is
// deleted) and the lens resized while cuts are still queued: every cut that arrives must be a
// whole picture of a size that was asked for, never the freed or resized buffer (run under
// AddressSanitizer).
void TestVideoFrameProcessing::queuedLensCutsOutliveRestartAndResize()
{
    const QImage picture = solidFrame(QSize(320, 240), Live);
    const int sides[] = {40, 96, 24, 64};
    QObject receiver;
    int received = 0;
    for (int restart = 0; restart < 8; ++restart) {
        auto rig = std::make_unique<Rig>(QSize(320, 240), QSize(320, 240));
        connect(
            &rig->processor, &VideoFrameProcessing::cuttedMagnifiedFrame, &receiver,
            [&](const QImage& cut) {
                ++received;
                QVERIFY(std::find(std::begin(sides), std::end(sides), cut.width()) != std::end(sides));
                QCOMPARE(cut.height(), cut.width());
                for (int y = 0; y < cut.height(); ++y) {
                    const QRgb* line = reinterpret_cast<const QRgb*>(cut.constScanLine(y));
                    for (int x = 0; x < cut.width(); ++x)
                        QCOMPARE(line[x], Live);
                }
            },
            Qt::QueuedConnection);
        rig->processor.maignifyEnabled(true);
        rig->processor.zoomMagnifier(2.0);
        std::atomic<bool> done{false};
        std::thread capture([&] {
            for (int i = 0; i < 50; ++i)
                rig->processor.newVideoFrame(&picture);
            done = true;
        });
        for (int step = 0; !done || step < 8; ++step) {
            rig->processor.sizeMagnifyShapeChange(sides[step % 4]);
            rig->processor.cutVideoFrameMagnifier(QPoint(160, 120), nullptr);
            if (step % 3 == 0)
                rig->processor.redrawResult();
        }
        capture.join();
        rig.reset();  // the camera goes with cuts still queued
        QCoreApplication::processEvents();
    }
    QVERIFY(received > 0);
}

LUMORA_TEST_MAIN(TestVideoFrameProcessing)
#include "tst_videoframeprocessing.moc"
