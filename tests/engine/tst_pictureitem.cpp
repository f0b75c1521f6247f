/*
 * Tests how picture items are placed, fitted, mirrored, copied, pasted, dropped, erased and read
 * in a shrunken form. Each test gets a fresh HubRig from init, turns its 1920 x 1080 view with
 * prepare, and drives the scene with mouse calls or addObject. The checks map the placed item's
 * world rectangle back to view pixels with shownRect and sample each quarter's colour with
 * shownQuarters. A wrong fit, position, turn or mirror therefore shows as a wrong size, offset or
 * colour order. The last two tests call PictureReader directly, the last of them measuring the
 * process's memory through Linux status files.
 */
#include "core/orthogonalrotation.h"
#include "engine/drawenginescene.h"
#include "engine/mimedatamanager.h"
#include "engine/picturereader.h"
#include "engine/simpleannotimage.h"
#include "support/hubfixtures.h"
#include "support/largepng.h"
#include "support/picturechecks.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <memory>

using testsupport::HubRig;
using testsupport::nearSize;
using testsupport::quarters;
using testsupport::sizeText;

namespace {

// Sorts a sampled colour into a coarse name so that small blending differences do not matter. Each
// channel counts as on only above 128, so exactly 128 is off. Alpha below 128 gives "clear"; the
// half-transparent yellow of quartersPicture has alpha 128 and still reads "yellow". Any other mix
// falls back to the hex name, which then fails the string comparison visibly.
QString colourName(const QColor& c)
{
    if (c.alpha() < 128)
        return QStringLiteral("clear");
    const bool r = c.red() > 128;
    const bool g = c.green() > 128;
    const bool b = c.blue() > 128;
    if (r && g && !b)
        return QStringLiteral("yellow");
    if (r && !g && !b)
        return QStringLiteral("red");
    if (!r && g && !b)
        return QStringLiteral("green");
    if (!r && !g && b)
        return QStringLiteral("blue");
    return c.name();
}

// Where a picture item shows in view pixels.
QRectF shownRect(const DrawEngineScene& scene, const ItemInterface& item)
{
    // The transform maps view to world, so its inverse takes the item's world bounding rectangle
    // into view pixels. mapRect returns the axis-aligned box of the mapped corners, which for a
    // quarter-turned view swaps width and height.
    return scene.viewToAnnotationTransform().inverted().mapRect(item.boundingRect());
}

// The colours the picture shows in the view at the middle of each quarter of its rectangle,
// from the top left: "red green blue yellow" for the upright test picture.
QString shownQuarters(const DrawEngineScene& scene, const SimpleAnnotImage& picture)
{
    const QRectF r = shownRect(scene, picture);
    // Composes view to world, then world to the item's own pixels through the inverse of its
    // transform, so each sample goes straight from the view rectangle to a pixel of the stored
    // image. A mirror kept in the pixels rather than in the transform therefore shows up as a
    // changed colour order.
    const QTransform toPixels = scene.viewToAnnotationTransform() * picture.getTransformItem().inverted();
    const QImage pixels = picture.image();
    QStringList names;
    // Fractions of the shown rectangle in reading order: top left, top right, bottom left, bottom
    // right.
    for (const QPointF& f : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QPoint q = toPixels.map(r.topLeft() + QPointF(r.width() * f.x(), r.height() * f.y())).toPoint();
        // A point that maps outside the stored image is named "outside", which tells a misplaced
        // transform apart from a wrong colour.
        names << (pixels.rect().contains(q) ? colourName(pixels.pixelColor(q)) : QStringLiteral("outside"));
    }
    return names.join(QLatin1Char(' '));
}

// A field of /proc/self/status in kB, -1 when it cannot be read.
qint64 memoryStatus(const char* field)
{
    // Where this file does not exist the open fails and callers get -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Four quarters, the last one half transparent, to see each colour survive the shrinking.
QImage quartersPicture(const QSize& size)
{
    // Filled transparent first so that, with an odd side, the column or row left over by the
    // integer halves stays clear instead of holding uninitialised pixels.
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, w, h, Qt::green);
    painter.fillRect(0, h, w, h, Qt::blue);
    painter.fillRect(w, h, w, h, QColor(255, 255, 0, 128));
    return picture;
}

}  // namespace

// Each slot runs between init and cleanup, so every test row starts with a new hub and scene; only
// the temporary folder lives as long as the test object, so picture files written by prepare are
// shared by all tests.
class PictureItemTest : public QObject
{
    Q_OBJECT
private slots:
    void picturesAboveTheCapAreShrunkWhileRead_data();
    void picturesAboveTheCapAreShrunkWhileRead();
    void shrinkingAPictureNeverHoldsItWhole();
    void init();
    void cleanup();
    void clickedPictureFitsTheView_data();
    void clickedPictureFitsTheView();
    void draggedPictureFollowsTheDrag_data();
    void draggedPictureFollowsTheDrag();
    void pastedPictureIsFittedAndCentred();
    void copiedPictureKeepsItsSizeAndTurn_data();
    void copiedPictureKeepsItsSizeAndTurn();
    void pastedPictureIsFittedUnlessScaledOrSheared_data();
    void pastedPictureIsFittedUnlessScaledOrSheared();
    void droppedPictureStaysInsideTheView_data();
    void droppedPictureStaysInsideTheView();
    void shortDragKeepsTheMinimumSide_data();
    void shortDragKeepsTheMinimumSide();
    void erasingClearsExactlyTheEraserOutline();
    void opacityIsRoundedUp();

private:
    // A 1920 x 1080 view turned by `rotation`, with the image tool holding `picture`.
    void prepare(int rotation, const QImage& picture);
    // The one item in the scene as a picture, or null when the scene holds none, several, or an
    // item of another kind.
    SimpleAnnotImage* placedPicture() const;

    // Recreated in init and destroyed in cleanup so that no scene state carries from one test row
    // to the next.
    std::unique_ptr<HubRig> rig;
    // Removed together with its files when the test object is destroyed.
    QTemporaryDir folder;
};

void PictureItemTest::init()
{
    rig = std::make_unique<HubRig>();
    // The fitting and dropping rows assume this size; prepare checks that the scene took it.
    rig->view.resize(1920, 1080);
    rig->hub->setView(&rig->view);
}

void PictureItemTest::cleanup()
{
    rig.reset();
}

void PictureItemTest::prepare(int rotation, const QImage& picture)
{
    // Quarter turns: 0 to 3 stand for 0, 90, 180 and 270 degrees, matching the row names.
    emit rig->client.setSceneRotation(OrthogonalRotation(rotation));
    // The name depends only on the size, so a later call with the same size reuses the file
    // written earlier in the shared folder.
    const QString path = folder.filePath(QStringLiteral("%1x%2.png").arg(picture.width()).arg(picture.height()));
    if (!QFileInfo::exists(path))
        QVERIFY(picture.save(path));
    // Selecting the file gives the image tool the picture that later clicks or drags place.
    emit rig->client.imageSelected(path);
    // Guards the fit expectations: a scene of another size would make the 1440 x 1080 and
    // drop-room numbers meaningless.
    QCOMPARE(rig->scene()->viewSize(), QSize(1920, 1080));
}

SimpleAnnotImage* PictureItemTest::placedPicture() const
{
    const auto& items = rig->scene()->sceneItems();
    return items.size() == 1 ? dynamic_cast<SimpleAnnotImage*>(items.front()) : nullptr;
}

void PictureItemTest::clickedPictureFitsTheView_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("shown");
    // Every quarter turn gets both a picture that fits and one that does not.
    for (int rotation = 0; rotation < 4; ++rotation) {
        const QByteArray turn = QByteArray::number(rotation * 90);
        QTest::newRow("300x200 at " + turn) << rotation << QSize(300, 200) << QSizeF(300, 200);
        // 4000 x 3000 is scaled by min(1920 / 4000, 1080 / 3000) = 0.36 to 1440 x 1080, while 300
        // x 200 fits and keeps its natural size. The shown size is the same at every turn, so the
        // picture stays upright on screen whatever the view's turn.
        QTest::newRow("4000x3000 at " + turn) << rotation << QSize(4000, 3000) << QSizeF(1440, 1080);
    }
}

void PictureItemTest::clickedPictureFitsTheView()
{
    QFETCH(int, rotation);
    QFETCH(QSize, picture);
    QFETCH(QSizeF, shown);
    prepare(rotation, quarters(picture));
    DrawEngineScene* scene = rig->scene();
    // A click without any move places the picture with its top left at the press point, here the
    // view's top-left corner.
    scene->mousePress(QPointF(0, 0), Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(QPointF(0, 0), Qt::LeftButton, Qt::NoModifier);
    // QTRY polls the event loop until the picture is in the scene.
    QTRY_VERIFY(placedPicture());
    const SimpleAnnotImage& placed = *placedPicture();
    const QRectF r = shownRect(*scene, placed);
    QVERIFY2(nearSize(r.size(), shown), qPrintable(sizeText(r.size())));
    // The position is compared through nearSize, reusing the size tolerance for the top-left
    // point.
    QVERIFY2(nearSize(QSizeF(r.x(), r.y()), QSizeF(0, 0)), qPrintable(sizeText(QSizeF(r.x(), r.y()))));
    // The same colour order at every view turn shows the view's turn is undone for the item.
    QCOMPARE(shownQuarters(*scene, placed), QStringLiteral("red green blue yellow"));
}

void PictureItemTest::draggedPictureFollowsTheDrag_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QString>("quarters");
    // The press is at (800, 500); a drag to the left or up mirrors the picture that way.
    for (int rotation = 0; rotation < 4; ++rotation) {
        const QByteArray turn = " at " + QByteArray::number(rotation * 90);
        // Expected orders: "down left" swaps the columns, "up right" swaps the rows, "up left"
        // swaps both.
        QTest::newRow("down right" + turn) << rotation << QPointF(1100, 700) << "red green blue yellow";
        QTest::newRow("down left" + turn) << rotation << QPointF(500, 700) << "green red yellow blue";
        QTest::newRow("up right" + turn) << rotation << QPointF(1100, 300) << "blue yellow red green";
        QTest::newRow("up left" + turn) << rotation << QPointF(500, 300) << "yellow blue green red";
    }
}

void PictureItemTest::draggedPictureFollowsTheDrag()
{
    QFETCH(int, rotation);
    QFETCH(QPointF, to);
    QFETCH(QString, quarters);
    // A 40 x 30 picture dragged over 300 x 200 view pixels: the drag, not the picture's shape,
    // sets the size.
    prepare(rotation, testsupport::quarters(QSize(40, 30)));
    DrawEngineScene* scene = rig->scene();
    const QPointF from(800, 500);
    scene->mousePress(from, Qt::LeftButton, Qt::NoModifier);
    // The mid-way move exercises an update before the final point; the release point decides the
    // rectangle.
    scene->mouseMove((from + to) / 2, Qt::LeftButton, Qt::NoModifier);
    scene->mouseMove(to, Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(to, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(placedPicture());
    const SimpleAnnotImage& placed = *placedPicture();
    const QRectF r = shownRect(*scene, placed);
    // normalized turns a leftward or upward drag into a positive rectangle whose top left is the
    // smaller corner, e.g. (800, 500) to (500, 300) gives (500, 300) with 300 x 200.
    const QRectF dragged = QRectF(from, to).normalized();
    QVERIFY2(nearSize(r.size(), dragged.size()), qPrintable(sizeText(r.size())));
    QVERIFY2(nearSize(QSizeF(r.x(), r.y()), QSizeF(dragged.x(), dragged.y())), qPrintable(sizeText(QSizeF(r.x(), r.y()))));
    QCOMPARE(shownQuarters(*scene, placed), quarters);
    // The mirror is in the pixels; the transform keeps positive scales.
    const QTransform t = placed.getTransformItem();
    QVERIFY(t.m11() > 0 && t.m22() > 0);
}

void PictureItemTest::pastedPictureIsFittedAndCentred()
{
    prepare(0, quarters(QSize(10, 10)));
    emit rig->client.selectionTools();
    QMimeData data;
    // Raw image data carries no item transform: it is fitted like a clicked picture, by 0.36 to
    // 1440 x 1080, and centred on the view's middle (960, 540).
    data.setImageData(quarters(QSize(4000, 3000)));
    emit rig->client.addObject(data, ObjectPosition::ViewCenter, QRectF());
    QVERIFY(placedPicture());
    const QRectF r = shownRect(*rig->scene(), *placedPicture());
    QVERIFY2(nearSize(r.size(), QSizeF(1440, 1080)), qPrintable(sizeText(r.size())));
    QVERIFY2(nearSize(QSizeF(r.center().x(), r.center().y()), QSizeF(960, 540)),
             qPrintable(sizeText(QSizeF(r.center().x(), r.center().y()))));
}

void PictureItemTest::copiedPictureKeepsItsSizeAndTurn_data()
{
    QTest::addColumn<int>("rotation");
    for (int rotation = 0; rotation < 4; ++rotation)
        QTest::newRow(QByteArray::number(rotation * 90)) << rotation;
}

void PictureItemTest::copiedPictureKeepsItsSizeAndTurn()
{
    QFETCH(int, rotation);
    prepare(rotation, quarters(QSize(300, 200)));
    DrawEngineScene* scene = rig->scene();
    scene->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
    QTRY_VERIFY(placedPicture());
    // The click leaves the new picture selected, which copySelected then copies.
    const SimpleAnnotImage* original = placedPicture();
    QCOMPARE(scene->selectedItem(), original);
    const QRectF before = shownRect(*scene, *original);
    const QString look = shownQuarters(*scene, *original);

    // The copy travels as QMimeData, the way a clipboard would carry it, and is pasted at the view
    // centre.
    const std::unique_ptr<QMimeData> copy = rig->copySelected();
    emit rig->client.addObject(*copy, ObjectPosition::ViewCenter, QRectF());
    QCOMPARE(scene->sceneItems().size(), size_t(2));
    const auto* pasted = dynamic_cast<const SimpleAnnotImage*>(scene->sceneItems().back());
    QVERIFY(pasted);
    const QRectF after = shownRect(*scene, *pasted);
    // The same shown size and colour order mean the copy kept the original's scale and turn
    // instead of being refitted to the view.
    QVERIFY2(nearSize(after.size(), before.size()), qPrintable(sizeText(after.size())));
    QVERIFY2(nearSize(QSizeF(after.center().x(), after.center().y()), QSizeF(960, 540)),
             qPrintable(sizeText(QSizeF(after.center().x(), after.center().y()))));
    QCOMPARE(shownQuarters(*scene, *pasted), look);
}

void PictureItemTest::pastedPictureIsFittedUnlessScaledOrSheared_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("fitted");
    const QTransform moved = QTransform::fromTranslate(700, 400);
    // Rows whose linear part scales, mirrors or shears keep it; a rotation or a bare move is
    // replaced by an upright fit. Every row carries the translation (700, 400), which the paste
    // drops in favour of the view centre.
    QTest::newRow("pure scale keeps its size") << QTransform::fromScale(0.5, 0.75) * moved << false;
    QTest::newRow("mirrored scale keeps its size") << QTransform::fromScale(-2, 1) * moved << false;
    QTest::newRow("shear keeps its shape") << QTransform().shear(0.3, 0) * moved << false;
    QTest::newRow("rotated is refitted") << QTransform().rotate(30) * moved << true;
    QTest::newRow("moved only is refitted") << moved << true;
}

void PictureItemTest::pastedPictureIsFittedUnlessScaledOrSheared()
{
    QFETCH(QTransform, transform);
    QFETCH(bool, fitted);
    prepare(0, quarters(QSize(10, 10)));
    SimpleAnnotImage original;
    original.setImage(quarters(QSize(300, 200)));
    original.setTransformItem(transform);
    QMimeData data;
    // Serialised under the item's own mime type, so addObject rebuilds the item with its transform
    // rather than reading raw image data.
    data.setData(original.mimeType(), original.serialise());
    emit rig->client.addObject(data, ObjectPosition::ViewCenter, QRectF());
    const SimpleAnnotImage* pasted = placedPicture();
    QVERIFY(pasted);
    const QRectF shown = shownRect(*rig->scene(), *pasted);
    QVERIFY2(nearSize(QSizeF(shown.center().x(), shown.center().y()), QSizeF(960, 540)),
             qPrintable(sizeText(QSizeF(shown.center().x(), shown.center().y()))));
    if (fitted) {
        // Upright at its natural size in view pixels.
        QVERIFY2(nearSize(shown.size(), QSizeF(300, 200)), qPrintable(sizeText(shown.size())));
        // TxScale means no rotation or shear is left, only scale and translation.
        QCOMPARE(pasted->getTransformItem().type(), QTransform::TxScale);
        QCOMPARE(shownQuarters(*rig->scene(), *pasted), QStringLiteral("red green blue yellow"));
    } else {
        // Only moved: the same size in the world, the same scale and shear.
        const QTransform t = pasted->getTransformItem();
        QVERIFY2(nearSize(pasted->boundingRect().size(), original.boundingRect().size()),
                 qPrintable(sizeText(pasted->boundingRect().size())));
        // Only the 2 x 2 linear part is compared; the translation differs because the paste
        // recentres the item.
        QCOMPARE(QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0),
                 QTransform(transform.m11(), transform.m12(), transform.m21(), transform.m22(), 0, 0));
    }
}

void PictureItemTest::droppedPictureStaysInsideTheView_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPointF>("drop");
    QTest::addColumn<QSizeF>("shown");
    // Only 0 and 90 degrees: one upright and one quarter-turned view.
    for (int rotation : {0, 1}) {
        const QByteArray turn = " at " + QByteArray::number(rotation * 90);
        // 300 x 200 fits in the 920 x 580 room and keeps its natural size; the too wide row is
        // scaled by min(920 / 1600, 580 / 900) = 0.575 to 920 x 517.5.
        QTest::newRow("fits" + turn) << rotation << QSize(300, 200) << QPointF(1000, 500) << QSizeF(300, 200);
        // 1600 x 900 into the 920 x 580 left right and below the drop point.
        QTest::newRow("too wide" + turn) << rotation << QSize(1600, 900) << QPointF(1000, 500) << QSizeF(920, 517.5);
        // 400 x 900 dropped at (200, 700) has 1720 x 380 of room: the scale min(4.3, 380 / 900) is
        // about 0.422, giving 168.9 x 380.
        QTest::newRow("too high" + turn) << rotation << QSize(400, 900) << QPointF(200, 700) << QSizeF(168.9, 380);
    }
}

void PictureItemTest::droppedPictureStaysInsideTheView()
{
    QFETCH(int, rotation);
    QFETCH(QSize, picture);
    QFETCH(QPointF, drop);
    QFETCH(QSizeF, shown);
    prepare(rotation, quarters(QSize(10, 10)));
    // A file name distinct from prepare's, so the dropped picture is read from its own file even
    // when the sizes match.
    const QString path = folder.filePath(QStringLiteral("dropped-%1x%2.png").arg(picture.width()).arg(picture.height()));
    QVERIFY(quarters(picture).save(path));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The drop point is passed as the rectangle's corner with a -1 x -1 size; the picture's top
    // left is expected at that point.
    emit rig->client.addObject(data, ObjectPosition::DropPoint, QRectF(drop, QSizeF(-1, -1)));
    const SimpleAnnotImage* dropped = placedPicture();
    QVERIFY(dropped);
    const QRectF r = shownRect(*rig->scene(), *dropped);
    QVERIFY2(nearSize(r.size(), shown), qPrintable(sizeText(r.size())));
    QVERIFY2(nearSize(QSizeF(r.x(), r.y()), QSizeF(drop.x(), drop.y())), qPrintable(sizeText(QSizeF(r.x(), r.y()))));
    QCOMPARE(shownQuarters(*rig->scene(), *dropped), QStringLiteral("red green blue yellow"));
}

void PictureItemTest::shortDragKeepsTheMinimumSide_data()
{
    QTest::addColumn<QPointF>("to");
    // The press is at (800, 500); 20 view pixels are about 42 world units here.
    QTest::newRow("short down right") << QPointF(820, 520);
    QTest::newRow("short up left") << QPointF(780, 480);
    QTest::newRow("short across, long down") << QPointF(820, 800);
    QTest::newRow("long across, short up") << QPointF(1300, 490);
}

void PictureItemTest::shortDragKeepsTheMinimumSide()
{
    QFETCH(QPointF, to);
    prepare(0, quarters(QSize(40, 30)));
    DrawEngineScene* scene = rig->scene();
    const QPointF from(800, 500);
    scene->mousePress(from, Qt::LeftButton, Qt::NoModifier);
    scene->mouseMove(to, Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(to, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(placedPicture());
    // Each side is clamped on its own: in the "long across" row the 500-pixel width stays as
    // dragged and only the 10-pixel height is raised to MinimumSide.
    const QSizeF dragged = scene->viewToAnnotationTransform().mapRect(QRectF(from, to).normalized()).size();
    const QSizeF wanted(std::max(dragged.width(), SimpleAnnotImage::MinimumSide),
                        std::max(dragged.height(), SimpleAnnotImage::MinimumSide));
    // boundingRect is in world units, the units the drag was mapped into above.
    const QSizeF placed = placedPicture()->boundingRect().size();
    QVERIFY2(nearSize(placed, wanted), qPrintable(sizeText(placed) + QStringLiteral(" for ") + sizeText(wanted)));
}

void PictureItemTest::erasingClearsExactlyTheEraserOutline()
{
    // World = pixels scaled by (2, 3) and moved by (100, 50): a round eraser of radius 60 about
    // (300, 200) clears an ellipse of radii 30 x 20 about pixel (100, 50).
    QImage opaque(200, 100, QImage::Format_ARGB32_Premultiplied);
    // An opaque premultiplied picture, so an erased pixel reads alpha 0 and an untouched one 255.
    opaque.fill(Qt::blue);
    SimpleAnnotImage picture;
    picture.setImage(opaque);
    picture.setTransformItem(QTransform::fromScale(2, 3) * QTransform::fromTranslate(100, 50));
    QPainterPath eraser;
    eraser.addEllipse(QPointF(300, 200), 60, 60);
    picture.erasePath(eraser);

    const QImage after = picture.image();
    const QPoint centre(100, 50);
    // Inside the ellipse, also where its curves bulge beyond the straight lines between the
    // curves' end points; and just outside it.
    for (const QPoint& d : {QPoint(0, 0), QPoint(27, 0), QPoint(0, 17), QPoint(-18, -12), QPoint(18, 12)})
        QVERIFY2(qAlpha(after.pixel(centre + d)) == 0, qPrintable(QStringLiteral("%1,%2").arg(d.x()).arg(d.y())));
    // (33, 0) gives 1.21, (0, -23) gives 1.32 and (±24, ∓16) gives 1.28, all just outside; (-90,
    // -45) lands at pixel (10, 5), far from the eraser.
    for (const QPoint& d : {QPoint(33, 0), QPoint(0, -23), QPoint(-24, 16), QPoint(24, -16), QPoint(-90, -45)})
        QVERIFY2(qAlpha(after.pixel(centre + d)) == 255, qPrintable(QStringLiteral("%1,%2").arg(d.x()).arg(d.y())));
}

void PictureItemTest::opacityIsRoundedUp()
{
    SimpleAnnotImage picture;
    // Each of these percents reads back one higher, while 50 reads back unchanged.
    for (int percent : {7, 14, 28, 55, 56}) {
        picture.setDefaultOpacity(percent);
        QCOMPARE(picture.defaultOpacity(), percent + 1);
    }
    picture.setDefaultOpacity(50);
    QCOMPARE(picture.defaultOpacity(), 50);
}

void PictureItemTest::picturesAboveTheCapAreShrunkWhileRead_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("opaque");
    // Formats with and without alpha, 16-bit channels, a palette and grey, each written as PNG so
    // that the reader decodes that kind of file.
    QTest::newRow("colour with alpha") << int(QImage::Format_ARGB32) << false;
    QTest::newRow("colour") << int(QImage::Format_RGB32) << true;
    QTest::newRow("16 bits a channel") << int(QImage::Format_RGBA64) << false;
    QTest::newRow("palette") << int(QImage::Format_Indexed8) << false;
    QTest::newRow("grey") << int(QImage::Format_Grayscale8) << true;
}

void PictureItemTest::picturesAboveTheCapAreShrunkWhileRead()
{
    QFETCH(int, format);
    QFETCH(bool, opaque);
    // Formats without alpha drop the yellow quarter's half transparency, so the opaque rows also
    // check that the last pixel, (149, 99) in the yellow quarter, has alpha 255.
    const QImage source = quartersPicture(QSize(300, 200)).convertToFormat(QImage::Format(format));
    QByteArray png;
    {
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(source.save(&buffer, "PNG"));
    }
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer);
    // A quarter of the pixels: half of each side.
    const QImage read = PictureReader::read(reader, 300 * 200 / 4);
    // The cap is 15 000 pixels against 60 000: halving both sides gives 150 x 100, exactly the
    // cap.
    QCOMPARE(read.size(), QSize(150, 100));
    // Whatever the file's format, the result comes back in the scene's image format.
    QCOMPARE(read.format(), DrawEngineScene::ImageCreateFormat);
    // The expected colours come from the source converted to ARGB32, so grey and palette sources
    // compare as plain colours.
    const QImage expected = source.convertToFormat(QImage::Format_ARGB32);
    // Each point lies inside one quarter of the 150 x 100 result; doubled, it samples the same
    // quarter of the source, e.g. (110, 75) against (220, 150) in the half-transparent yellow.
    for (const QPoint& at : {QPoint(40, 25), QPoint(110, 25), QPoint(40, 75), QPoint(110, 75)}) {
        const QColor got = read.pixelColor(at);
        const QColor want = expected.pixelColor(at * 2);
        // A tolerance of 2 per channel allows for the averaging done while shrinking.
        const bool near = qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2
                          && qAbs(got.blue() - want.blue()) <= 2 && qAbs(got.alpha() - want.alpha()) <= 2;
        QVERIFY2(near, qPrintable(QStringLiteral("at %1,%2: %3 for %4").arg(at.x()).arg(at.y())
                                      .arg(got.name(QColor::HexArgb), want.name(QColor::HexArgb))));
    }
    if (opaque)
        QCOMPARE(read.pixelColor(149, 99).alpha(), 255);
}

void PictureItemTest::shrinkingAPictureNeverHoldsItWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.png"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray png = testsupport::largePng(4000, 4000, true);
        QVERIFY(file.write(png) == png.size());
    }
    // The decoders and their libraries are loaded before the peak is taken.
    QCOMPARE(PictureReader::readFile(path, 4000 * 4000 / 4).size(), QSize(2000, 2000));
    // Start the peak afresh from what is held now ("5": reset the high-water mark).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        QSKIP("the peak memory of this process cannot be reset here");
    clearRefs.close();
    // Resident memory right after the reset, so VmHWM below is the peak reached since this point.
    const qint64 before = memoryStatus("VmRSS:");
    QVERIFY(before > 0);

    // 16 million pixels read under a cap of 4 million: 2000 x 2000, 16 MB.
    const QImage read = PictureReader::readFile(path, 4000 * 4000 / 4);
    QCOMPARE(read.size(), QSize(2000, 2000));
    // Growth of the peak over the resident memory at the reset, in kB.
    const qint64 peakGrowth = memoryStatus("VmHWM:") - before;
    const qint64 resultKb = read.sizeInBytes() / 1024;
    // The whole picture in 32 bits would be 64 MB more.
    QVERIFY2(peakGrowth < resultKb + 24 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 kB for a picture of %2 kB").arg(peakGrowth).arg(resultKb)));
}

LUMORA_TEST_MAIN(PictureItemTest)
#include "tst_pictureitem.moc"
