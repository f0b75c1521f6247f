/*
 * Tests the snapshot replies the hub sends to the GUI and the frames it hands to the recorder.
 * init builds a fresh HubRig and a spy on takeSnapshot, then waits until the scene has a result
 * image. cleanup drops the spy before the rig whose GUI server it watches. Requests go out as
 * client signals. Each reply read from the spy carries the list of request tags as argument 0 and
 * the picture as argument 1. digest fingerprints a frame's pixels so that later writes into an
 * already handed-over frame can be detected, and findBlob locates pixels of one color to check
 * where a drawn ring ends up.
 */
#include "camera/transformmanager.h"
#include "engine/annotguiproxyacceptor.h"
#include "core/snapshotproperties.h"
#include "engine/drawenginescene.h"
#include "engine/simpleannotellipse.h"
#include "recording/recordhelper.h"
#include "snapshots/snapshotdrawer.h"

#include "support/enginefixtures.h"
#include "support/hubfixtures.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

namespace {

using testsupport::HubRig;

QByteArray digest(const QImage& picture)
{
    // Hashes the pixel buffer in place through fromRawData, without copying it. A digest taken on
    // arrival and another taken later differ if anything wrote into the shared buffer in between.
    return QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(picture.constBits()),
                                                            int(picture.sizeInBytes())),
                                    QCryptographicHash::Sha1);
}

// A recording of a fixed size into `file`, asked for through the bus.
record::RecordOptions recordRequest(const QSize& size, const QString& file)
{
    // Leaves the resolution index at its default so that the explicit size applies.
    record::RecordOptions options;
    options.size = size;
    options.fileName = file;
    options.videoCodecId = 12;  // MPEG-4 part 2: always there, quick to open
    return options;
}

// Where the pixels that pass `matches` lie: their bounding box and their mean position.
struct Blob {
    QRect bounds;
    QPointF centroid;
    qint64 count = 0;
    // 0 for an empty blob, so the aspect checks fail rather than divide by zero.
    double aspect() const { return bounds.isEmpty() ? 0.0 : double(bounds.width()) / bounds.height(); }
};

template <typename Match>
Blob findBlob(const QImage& picture, Match matches)
{
    // Converted to ARGB32 so that every scanline can be read as QRgb whatever the source format.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    Blob blob;
    double sumX = 0;
    double sumY = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (!matches(line[x]))
                continue;
            // Uniting with each matching 1 × 1 rectangle grows the bounds from empty to the
            // smallest box that holds all matches.
            blob.bounds |= QRect(x, y, 1, 1);
            // The +0.5 measures from pixel centres, so a single pixel at (10, 20) gives the
            // centroid (10.5, 20.5).
            sumX += x + 0.5;
            sumY += y + 0.5;
            ++blob.count;
        }
    }
    // With no matches, the centroid stays at (0, 0) and the count at 0.
    if (blob.count > 0)
        blob.centroid = QPointF(sumX / blob.count, sumY / blob.count);
    return blob;
}

bool isRing(QRgb c)
{
    // Strong red with little green and blue, matching the ring's QColor(255, 0, 0) pen. Partly
    // transparent edge pixels at or below alpha 128 are not counted.
    return qAlpha(c) > 128 && qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120;
}

bool isMarker(QRgb c)
{
    // Near-black opaque pixels, such as the dark spot on the scanned desk.
    return qAlpha(c) > 128 && qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}

QString describe(const Blob& blob)
{
    // Used as failure text, so a failing check shows the blob's size and place.
    return QStringLiteral("%1 pixels, centre (%2, %3), %4 x %5")
        .arg(blob.count)
        .arg(blob.centroid.x(), 0, 'f', 1)
        .arg(blob.centroid.y(), 0, 'f', 1)
        .arg(blob.bounds.width())
        .arg(blob.bounds.height());
}

}  // namespace

class TestAcceptorSnapshots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestsInOnePassShareOneReply();
    void rectangleRepliesWithTheLatestRegion();
    void emptyRectangleWaitsForAUsableOne();
    void freeShapeIsClippedToThePolygon();
    void viewWithoutASizeAnswersAnEmptyPicture();
    void snapshotHasTheRecordSizeWhileRecording();
    void repliesStopWhenTheClientIsDetached();
    void recordFramesStayUnchangedWhileTheSceneDraws();
    void partialRedrawsFeedEveryThirdFrame();
    void documentAnnotationsLandWhereTheViewShowsThem_data();
    void documentAnnotationsLandWhereTheViewShowsThem();

private:
    // Starts a recording and waits until the scene composes at its size.
    bool startRecording(const QSize& size);
    // Returns a copy of everything the snapshot spy has recorded so far.
    QList<QVariantList> replies() const;

    std::unique_ptr<HubRig> rig;
    std::unique_ptr<QSignalSpy> snapshots;
    // A temporary folder that lives as long as the test object and holds the recording file.
    QTemporaryDir m_dir;
};

void TestAcceptorSnapshots::init()
{
    rig = std::make_unique<HubRig>();
    snapshots = std::make_unique<QSignalSpy>(&rig->guiServer, &GuiInterface::takeSnapshot);
    // Waits until the scene has composed a frame, so snapshot requests have something to cut from.
    QTRY_VERIFY(rig->scene()->resultImage());
}

void TestAcceptorSnapshots::cleanup()
{
    // The spy goes first, because it is connected to the rig's GUI server.
    snapshots.reset();
    rig.reset();
}

QList<QVariantList> TestAcceptorSnapshots::replies() const
{
    return *snapshots;
}

bool TestAcceptorSnapshots::startRecording(const QSize& size)
{
    emit rig->client.startRecord(recordRequest(size, m_dir.filePath(QStringLiteral("record.mp4"))));
    // Frames pass once the session has started its encoder, at the next pass of the event loop.
    return QTest::qWaitFor([&] {
        const QImage* frame = rig->scene()->resultImage();
        // qWaitFor polls with its default timeout and reports false if the size or the recording
        // state never arrives.
        return frame && frame->size() == size && rig->hub->recordHelper()->isRecording();
    });
}

void TestAcceptorSnapshots::requestsInOnePassShareOneReply()
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    emit rig->client.getSnapshot(first);
    emit rig->client.getSnapshot(second);
    // Nothing is answered within the emitting call; the replies are sent on a later pass of the
    // event loop.
    QCOMPARE(snapshots->count(), 0);
    QTRY_COMPARE(snapshots->count(), 1);
    // Gives a second reply time to appear, to show that both requests were answered once.
    QTest::qWait(20);
    QCOMPARE(snapshots->count(), 1);
    const QList<QUuid> tags = snapshots->at(0).at(0).value<QList<QUuid>>();
    // Both tags share one reply, in the order they were asked.
    QCOMPARE(tags, (QList<QUuid>{first, second}));
    const QImage picture = snapshots->at(0).at(1).value<QImage>();
    QCOMPARE(picture.size(), QSize(HubRig::ViewWidth, HubRig::ViewHeight));
    QCOMPARE(picture.pixelColor(400, 300), DrawEngineScene::FillBackgroundColor);
}

void TestAcceptorSnapshots::rectangleRepliesWithTheLatestRegion()
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    emit rig->client.getSnapshotRect(first, QRectF(0, 0, 30, 30));
    // The later region wins. The expected 101 × 51 is this fractional region, 10.4 to 111 by 20 to
    // 70.5, widened to whole pixels.
    emit rig->client.getSnapshotRect(second, QRectF(10.4, 20, 100.6, 50.5));
    QTRY_COMPARE(snapshots->count(), 1);
    QCOMPARE(snapshots->at(0).at(0).value<QList<QUuid>>(), (QList<QUuid>{first, second}));
    const QImage picture = snapshots->at(0).at(1).value<QImage>();
    QCOMPARE(picture.size(), QSize(101, 51));
    QCOMPARE(picture.pixelColor(50, 25), DrawEngineScene::FillBackgroundColor);
}

void TestAcceptorSnapshots::emptyRectangleWaitsForAUsableOne()
{
    const QUuid empty = QUuid::createUuid();
    // A region with zero width brings no reply, but its tag is kept.
    emit rig->client.getSnapshotRect(empty, QRectF(10, 10, 0, 40));
    QTest::qWait(30);
    QCOMPARE(snapshots->count(), 0);

    const QUuid usable = QUuid::createUuid();
    emit rig->client.getSnapshotRect(usable, QRectF(0, 0, 64, 48));
    QTRY_COMPARE(snapshots->count(), 1);
    // The kept tag is answered together with the next usable request.
    QCOMPARE(snapshots->at(0).at(0).value<QList<QUuid>>(), (QList<QUuid>{empty, usable}));
    QCOMPARE(snapshots->at(0).at(1).value<QImage>().size(), QSize(64, 48));
}

void TestAcceptorSnapshots::freeShapeIsClippedToThePolygon()
{
    const QUuid tag = QUuid::createUuid();
    // The triangle's bounding box is 200 × 160, from (100, 100) to (300, 260).
    emit rig->client.getSnapshotFree(tag, QPolygonF({QPointF(100, 100), QPointF(300, 100), QPointF(200, 260)}));
    QTRY_COMPARE(snapshots->count(), 1);
    const QImage picture = snapshots->at(0).at(1).value<QImage>();
    QCOMPARE(picture.size(), QSize(200, 160));
    // Bottom corners of the box, outside the triangle, are transparent. (100, 40) is inside, where
    // the triangle spans x 25 to 175 at that height, and is opaque.
    QCOMPARE(picture.pixelColor(2, 157).alpha(), 0);
    QCOMPARE(picture.pixelColor(197, 157).alpha(), 0);
    QCOMPARE(picture.pixelColor(100, 40).alpha(), 255);
}

void TestAcceptorSnapshots::viewWithoutASizeAnswersAnEmptyPicture()
{
    // A hub whose view has not been given a size yet, with a camera already running: the
    // scene's frame is empty. A snapshot asked for now is answered with an empty picture,
    // without painting into it (the test main fails on a painter warning).
    rig->hub->setView(nullptr);
    // The new hub gets settings, server and client but no view, so the view never receives a size.
    rig->hub = std::make_unique<AnnotGuiProxyAcceptor>(rig->settings.get());
    rig->hub->setServer(&rig->server);
    rig->hub->setGuiClient(&rig->guiClient);
    // Gives the new hub a camera resolution, so that a camera frame exists while the view has no
    // size.
    rig->hub->transformManager()->setCameraResolution(QSize(640, 480));
    QTRY_VERIFY(rig->scene()->resultImage() && rig->scene()->resultImage()->isNull());

    emit rig->client.getSnapshot(QUuid::createUuid());
    QTRY_COMPARE(snapshots->count(), 1);
    QVERIFY(snapshots->at(0).at(1).value<QImage>().isNull());
}

void TestAcceptorSnapshots::snapshotHasTheRecordSizeWhileRecording()
{
    // While recording, the scene composes at the record size instead of the view size.
    QVERIFY(startRecording(QSize(640, 360)));
    emit rig->client.getSnapshot(QUuid::createUuid());
    QTRY_COMPARE(snapshots->count(), 1);
    QCOMPARE(snapshots->at(0).at(1).value<QImage>().size(), QSize(640, 360));

    // The region arrives in view pixels and is cut from the record-size frame.
    const QTransform frameToView = rig->hub->transformManager()->frameToViewTransform();
    // The frame's top-left quarter, mapped into view pixels, comes back as a 320 × 180 cut.
    emit rig->client.getSnapshotRect(QUuid::createUuid(), frameToView.mapRect(QRectF(0, 0, 320, 180)));
    QTRY_COMPARE(snapshots->count(), 2);
    QCOMPARE(snapshots->at(1).at(1).value<QImage>().size(), QSize(320, 180));

    emit rig->client.stopRecord();
    // Once recording stops, the scene returns to the view's size.
    QTRY_COMPARE(rig->scene()->resultImage()->size(), QSize(HubRig::ViewWidth, HubRig::ViewHeight));
}

void TestAcceptorSnapshots::repliesStopWhenTheClientIsDetached()
{
    rig->hub->setGuiClient(nullptr);
    // With no client attached, the hub still produces its own snapshot signal, but nothing reaches
    // the GUI server.
    QSignalSpy engineReplies(rig->hub.get(), &AnnotGuiProxyAcceptor::snapshot_formEngine);
    emit rig->client.getSnapshot(QUuid::createUuid());
    QTRY_COMPARE(engineReplies.count(), 1);
    QCOMPARE(snapshots->count(), 0);

    // Attaching the client again restores the replies.
    rig->hub->setGuiClient(&rig->guiClient);
    emit rig->client.getSnapshot(QUuid::createUuid());
    QTRY_COMPARE(snapshots->count(), 1);
}

void TestAcceptorSnapshots::recordFramesStayUnchangedWhileTheSceneDraws()
{
    // Each frame is stored with the digest taken on arrival, so later changes to its pixels can be
    // detected.
    std::vector<std::pair<QImage, QByteArray>> received;
    connect(rig->hub->recordHelper().data(), &RecordHelper::encoderFrame, this,
            [&](QImage frame) { received.emplace_back(frame, digest(frame)); });
    QVERIFY(startRecording(QSize(320, 240)));
    // Forces a frame out, so at least one exists before new content is drawn.
    rig->scene()->redrawForce();
    QVERIFY(!received.empty());
    const size_t before = received.size();

    // The scene goes on drawing new content into the frames after those already handed over.
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    for (const QColor& color : colors) {
        // A rectangle large enough to cover the whole scene, so each redraw changes the frame's
        // color.
        rig->scene()->addItem(testsupport::RectItem::make(QRectF(-4000, -3000, 8000, 6000), QPen(Qt::NoPen), color));
        rig->scene()->redrawBuffer(false);
    }
    // Each of the four redraws hands the recorder at least one frame.
    QVERIFY(received.size() >= before + 4);
    for (const auto& frame : received)
        QCOMPARE(digest(frame.first), frame.second);
    QCOMPARE(received.back().first.size(), QSize(320, 240));
    QVERIFY(testsupport::fractionOf(received.back().first, Qt::white) > 0.5);
    // The frame from before the first added rectangle has no white in it.
    QCOMPARE(testsupport::fractionOf(received[before - 1].first, Qt::white), 0.0);
}

void TestAcceptorSnapshots::partialRedrawsFeedEveryThirdFrame()
{
    QVERIFY(startRecording(QSize(320, 240)));
    int frames = 0;
    // Connected after recording has started, so frames sent during start-up are not counted.
    connect(rig->hub->recordHelper().data(), &RecordHelper::encoderFrame, this, [&frames] { ++frames; });
    DrawEngineScene* scene = rig->scene();
    const QRect partial(0, 0, 10, 10);
    // A null rectangle asks for a full redraw.
    const QRect whole;
    scene->redrawPartial(whole);
    QCOMPARE(frames, 1);
    for (int i = 0; i < 6; ++i)
        scene->redrawPartial(partial);
    // Of six partial redraws, the third and the sixth each feed one frame.
    QCOMPARE(frames, 3);
    scene->redrawPartial(partial);
    scene->redrawPartial(whole);  // a full redraw always goes and restarts the count
    QCOMPARE(frames, 4);
    scene->redrawPartial(partial);
    scene->redrawPartial(partial);
    // The count restarted at the full redraw, so two partial redraws are not yet enough.
    QCOMPARE(frames, 4);
    scene->redrawPartial(partial);
    QCOMPARE(frames, 5);

    emit rig->client.stopRecord();
    scene->redrawPartial(whole);
    // After recording stops, even a full redraw feeds no frame.
    QCOMPARE(frames, 5);
}

void TestAcceptorSnapshots::documentAnnotationsLandWhereTheViewShowsThem_data()
{
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");

    // Two camera shapes times five view transforms gives ten rows. The rotation is a step count (1
    // = 90) passed to OrthogonalRotation.
    for (const QSize camera : {QSize(1920, 1080), QSize(1600, 1200)}) {
        const char* shape = camera == QSize(1920, 1080) ? "16:9" : "4:3";
        QTest::addRow("%s", shape) << camera << 0 << false << 1.0 << QPointF();
        QTest::addRow("%s, zoomed and panned", shape) << camera << 0 << false << 2.0 << QPointF(-30, 25);
        QTest::addRow("%s, turned 90, zoomed", shape) << camera << 1 << false << 1.5 << QPointF();
        QTest::addRow("%s, turned 270, mirrored", shape) << camera << 3 << true << 1.0 << QPointF();
        QTest::addRow("%s, turned 180, mirrored, zoomed", shape) << camera << 2 << true << 2.0 << QPointF(20, -15);
    }
}

// A circle drawn round a spot of the camera picture stays a circle round that spot, both in the
// annotation layer at camera resolution and on the scanned page made from it.
void TestAcceptorSnapshots::documentAnnotationsLandWhereTheViewShowsThem()
{
    QFETCH(QSize, camera);
    QFETCH(int, rotation);
    QFETCH(bool, mirror);
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);

    TransformManager* transforms = rig->hub->transformManager().data();
    transforms->setCameraResolution(camera);
    emit rig->client.setSceneRotation(OrthogonalRotation(rotation));
    emit rig->client.setMirrorScene(mirror);
    emit rig->client.setZoom(zoom);
    // Panning is sent as begin, move by the offset, and end, in that order.
    emit rig->client.beginPanViewport(QPointF());
    emit rig->client.panViewportBy(pan);
    emit rig->client.endPanViewport();

    // The spot and where the view shows it.
    const QPointF spot(camera.width() * 0.45, camera.height() * 0.55);
    // Maps the camera pixel through the video transform and then the frame-to-view transform, to
    // view coordinates.
    const QPointF shownAt = transforms->frameToViewTransform().map(transforms->videoTransform().map(spot));
    // The spot must be at least 80 pixels inside the view, so the 60-pixel ring fits.
    QVERIFY(QRectF(0, 0, HubRig::ViewWidth, HubRig::ViewHeight).adjusted(80, 80, -80, -80).contains(shownAt));

    // A ring of 60 view pixels round it, drawn as the ellipse tool would from corner to corner.
    const double radius = 60;
    const QTransform viewToWorld = rig->scene()->viewToAnnotationTransform();
    const QPointF centre = viewToWorld.map(shownAt);
    // The ring's radius in annotation coordinates is the length of 60 view pixels measured along
    // view x, so zoom is taken into account.
    const double worldRadius = QLineF(centre, viewToWorld.map(shownAt + QPointF(radius, 0))).length();
    auto* ring = new SimpleAnnotEllipse;
    // The pen is an eighth of the radius wide, thick enough for findBlob to pick up the ring.
    ring->setPenItem(QPen(QColor(255, 0, 0), worldRadius / 8));
    // Drawn like a mouse drag from the top-left to the bottom-right corner of the ring's bounding
    // square.
    ring->beginDrawByMouse(centre - QPointF(worldRadius, worldRadius));
    ring->continueDrawByMouse(centre + QPointF(worldRadius, worldRadius), false);
    rig->scene()->addItem(ring);

    // The annotation layer at camera resolution. The ring must be centred within 1.5 pixels of the
    // spot and be round within 2%, whatever rotation, mirroring, zoom and pan were set.
    const QImage layer = rig->scene()->lastFrame();
    QCOMPARE(layer.size(), camera);
    const Blob onCamera = findBlob(layer, isRing);
    QVERIFY2(QLineF(onCamera.centroid, spot).length() < 1.5, qPrintable(describe(onCamera)));
    QVERIFY2(qAbs(onCamera.aspect() - 1.0) <= 0.02, qPrintable(describe(onCamera)));

    // The scan: a white desk with a dark spot, not recognised as a page, so the middle quarter
    // inset is straightened with the ring drawn over it.
    QImage desk(camera, QImage::Format_RGB32);
    desk.fill(Qt::white);
    {
        QPainter painter(&desk);
        painter.fillRect(QRectF(spot - QPointF(4, 4), QSizeF(8, 8)), Qt::black);
    }
    SnapShotDrawer* drawer = rig->hub->snapShotDrawer().data();
    // The drawer takes its camera frame from this lambda, which returns a copy of the desk.
    drawer->setCameraFrameSource([desk] { return desk; });
    const QUuid tag = QUuid::createUuid();
    // Begin, request and end for a single tag; the last reply must carry only that tag.
    emit rig->client.beginSnapShotDraw(tag, SnapShotProperties(SnapShotProperties::Document), true, false);
    emit rig->client.requestSnapShot(tag);
    emit rig->client.endSnapShotDraw(tag);
    QTRY_VERIFY(!replies().isEmpty());
    QCOMPARE(replies().last().at(0).value<QList<QUuid>>(), QList<QUuid>{tag});
    const QImage page = replies().last().at(1).value<QImage>();
    QVERIFY(!page.isNull());
    const Blob marker = findBlob(page, isMarker);
    const Blob onPage = findBlob(page, isRing);
    QVERIFY2(marker.count > 0, qPrintable(describe(marker)));
    // On the straightened page, the ring must be centred within 2 pixels of the dark spot and
    // still be round.
    QVERIFY2(QLineF(onPage.centroid, marker.centroid).length() < 2.0,
             qPrintable(describe(onPage) + QStringLiteral(" round a spot at ") + describe(marker)));
    QVERIFY2(qAbs(onPage.aspect() - 1.0) <= 0.02, qPrintable(describe(onPage)));
}

LUMORA_TEST_MAIN(TestAcceptorSnapshots)

#include "tst_acceptorsnapshots.moc"
