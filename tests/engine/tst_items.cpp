/*
 * Unit tests for one drawing item through the RectItem fixture: drag geometry by quadrant and
 * square constraint, id numbering and cloning, outlines for stroked and filled shapes, erasing,
 * moving, transforming and mirroring. They also cover opacity, colour and size defaults, memento
 * merge modes, and the mime type and rendered picture. Each test builds its own item, mostly with
 * RectItem::make, and reads the results back through drawPath, boundingRect and getMemento.
 */
#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"
#include "support/enginefixtures.h"
#include "support/testmain.h"

#include <QPainter>

#include <memory>

using testsupport::RectItem;

class ItemsTest : public QObject
{
    Q_OBJECT
private slots:
    void dragStep_data();
    void dragStep();
    void idsAndClones();
    void recalcPathStrokesFillsAndErases();
    void moveAndTransformKeepTheOutline();
    void mirrorTwiceRestoresGeometry();
    void eraseOutsideChangesNothing();
    void eraseFollowsAMovedItem();
    void styleDefaults_data();
    void styleDefaults();
    void colourChangeKeepsOpacity();
    void mergeModes();
    void mimeTypeAndPicture();
};

void ItemsTest::dragStep_data()
{
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("square");
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<QRectF>("rect");
    // The press is at (100, 100).
    QTest::newRow("at press point") << QPointF(100, 100) << false << 1 << QRectF(100, 100, 0, 0);
    QTest::newRow("right down") << QPointF(130, 120) << false << 1 << QRectF(100, 100, 30, 20);
    QTest::newRow("right down square") << QPointF(130, 120) << true << 1 << QRectF(100, 100, 30, 30);
    QTest::newRow("left up") << QPointF(70, 60) << false << 2 << QRectF(70, 60, 30, 40);
    QTest::newRow("left up square") << QPointF(70, 60) << true << 2 << QRectF(70, 70, 30, 30);
    QTest::newRow("right up") << QPointF(150, 90) << false << 3 << QRectF(100, 90, 50, 10);
    QTest::newRow("right up square") << QPointF(150, 90) << true << 3 << QRectF(100, 50, 50, 50);
    QTest::newRow("left down") << QPointF(80, 130) << false << 4 << QRectF(80, 100, 20, 30);
    // The square keeps its top-right corner at the press point.
    QTest::newRow("left down square") << QPointF(80, 130) << true << 4 << QRectF(80, 100, 20, 20);
    QTest::newRow("straight up") << QPointF(100, 60) << false << 4 << QRectF(100, 60, 0, 40);
}

void ItemsTest::dragStep()
{
    QFETCH(QPointF, to);
    QFETCH(bool, square);
    QFETCH(int, quadrant);
    QFETCH(QRectF, rect);
    RectItem item;
    item.setPenItem(QPen(Qt::black, 2));
    item.beginDrawByMouse(QPointF(100, 100));
    item.continueDrawByMouse(to, square);
    QCOMPARE(item.quadrant(), quadrant);
    QCOMPARE(item.dragRect(), rect);
    QCOMPARE(item.lastPoint(), to);
    // An empty drag rectangle is not compared with the shape path.
    if (!rect.isEmpty())
        QCOMPARE(item.getMemento()->shapePath.boundingRect(), rect);
}

void ItemsTest::idsAndClones()
{
    RectItem first;
    RectItem second;
    // Ids come from a counter that goes up by one per item. The second constructor argument sets
    // the id explicitly.
    QCOMPARE(second.id(), first.id() + 1);
    RectItem fixed(nullptr, 42);
    QCOMPARE(fixed.id(), 42);

    DrawEngineScene scene;
    std::unique_ptr<RectItem> source(RectItem::make(QRectF(0, 0, 50, 40), QPen(Qt::blue, 4)));
    source->setScene(&scene);
    // Clones get fresh ids but keep the scene, type, outline and pen.
    std::unique_ptr<ItemInterface> a(source->clone());
    std::unique_ptr<ItemInterface> b(source->clone());
    QVERIFY(a->id() != source->id());
    QVERIFY(b->id() != source->id());
    QVERIFY(a->id() != b->id());
    QCOMPARE(a->scene(), &scene);
    QCOMPARE(a->typeItem(), 2);
    QCOMPARE(a->drawPath(), source->drawPath());
    QCOMPARE(a->penItem(), source->penItem());
}

void ItemsTest::recalcPathStrokesFillsAndErases()
{
    std::unique_ptr<RectItem> stroked(RectItem::make(QRectF(0, 0, 100, 100), QPen(Qt::black, 10)));
    const QPainterPath outline = stroked->drawPath();
    QVERIFY(outline.contains(QPointF(0, 50)));   // on the edge
    QVERIFY(!outline.contains(QPointF(50, 50)));  // the inside stays empty
    // The outline is the 10-wide stroke of the rectangle's edge, so it reaches 5 beyond each side:
    // -5 to 105.
    QCOMPARE(outline.boundingRect(), QRectF(-5, -5, 110, 110));

    // With no pen and a brush, the item counts as filled and its outline covers the inside.
    std::unique_ptr<RectItem> filled(RectItem::make(QRectF(0, 0, 100, 100), QPen(Qt::NoPen), QBrush(Qt::red)));
    QVERIFY(filled->isFilled());
    QVERIFY(filled->drawPath().contains(QPointF(50, 50)));

    QPainterPath cut;
    cut.addRect(40, 40, 20, 20);
    filled->erasePath(cut);
    QVERIFY(!filled->drawPath().contains(QPointF(50, 50)));
    QVERIFY(filled->drawPath().contains(QPointF(20, 20)));
}

void ItemsTest::moveAndTransformKeepTheOutline()
{
    std::unique_ptr<RectItem> item(RectItem::make(QRectF(0, 0, 100, 100), QPen(Qt::NoPen), QBrush(Qt::red)));
    QPainterPath cut;
    cut.addRect(0, 0, 10, 10);
    item->erasePath(cut);
    // Moving the item also moves the erased region already stored in its memento.
    item->setPos(QPointF(50, 20));
    QCOMPARE(item->scenePos(), QPointF(50, 20));
    QCOMPARE(item->boundingRect(), QRectF(50, 20, 100, 100));
    QCOMPARE(item->getMemento()->erasedPath.boundingRect(), QRectF(50, 20, 10, 10));
    item->setTransformItem(QTransform::fromScale(2, 1));
    const QPainterPath transformed = item->drawPath();
    item->recalcPath();
    QCOMPARE(item->drawPath().boundingRect(), transformed.boundingRect());
    // The erased corner spans x 50 to 60 after the move; doubled by the scale that is 100 to 120,
    // so (105, 25) must stay cut out after the recalculation.
    QVERIFY(!item->drawPath().contains(QPointF(105, 25)));
}

void ItemsTest::mirrorTwiceRestoresGeometry()
{
    std::unique_ptr<RectItem> item(RectItem::make(QRectF(100, 0, 50, 40), QPen(Qt::NoPen), QBrush(Qt::red)));
    const QSizeF area(4000, 3000);
    item->setMirror(true, area);
    // Mirrored across the area width: 4000 - 150 = 3850.
    QCOMPARE(item->boundingRect(), QRectF(3850, 0, 50, 40));
    item->setMirror(true, area);
    QCOMPARE(item->boundingRect(), QRectF(100, 0, 50, 40));
    // Both calls pass true, so the flag stays set even though the geometry is back where it
    // started.
    QVERIFY(item->getMemento()->mirror);
}

void ItemsTest::eraseOutsideChangesNothing()
{
    std::unique_ptr<RectItem> item(RectItem::make(QRectF(0, 0, 100, 100), QPen(Qt::black, 10)));
    const QPainterPath before = item->drawPath();
    QPainterPath far;
    far.addRect(500, 500, 20, 20);
    item->erasePath(far);
    // A cut that misses the item records nothing, and the outline stays identical.
    QVERIFY(item->getMemento()->erasedPath.isEmpty());
    QCOMPARE(item->drawPath(), before);
    item->erasePath(QPainterPath());
    QVERIFY(item->getMemento()->erasedPath.isEmpty());
}

void ItemsTest::eraseFollowsAMovedItem()
{
    std::unique_ptr<RectItem> item(RectItem::make(QRectF(0, 0, 100, 100), QPen(Qt::NoPen), QBrush(Qt::red)));
    item->setPos(QPointF(1000, 0));
    QPainterPath cut;
    // The cut is in world coordinates, where the moved item now lies.
    cut.addRect(1040, 40, 20, 20);
    item->erasePath(cut);
    QVERIFY(!item->drawPath().contains(QPointF(1050, 50)));
    QVERIFY(item->drawPath().contains(QPointF(1020, 20)));
}

void ItemsTest::styleDefaults_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("readBack");
    // Both conversions are done in double precision: 100 x 2.55 lies just under 255.
    QTest::newRow("stroked 100") << false << 100.0 << 254 << 100;
    QTest::newRow("stroked 60") << false << 60.0 << 153 << 61;
    QTest::newRow("stroked 40") << false << 40.0 << 102 << 40;
    QTest::newRow("filled 100") << true << 100.0 << 254 << 100;
    QTest::newRow("filled 0") << true << 0.0 << 0 << 0;
}

void ItemsTest::styleDefaults()
{
    QFETCH(bool, filled);
    QFETCH(double, percent);
    QFETCH(int, alpha);
    QFETCH(int, readBack);
    std::unique_ptr<RectItem> item(filled ? RectItem::make(QRectF(0, 0, 10, 10), QPen(Qt::NoPen), QBrush(Qt::red))
                                          : RectItem::make(QRectF(0, 0, 10, 10), QPen(Qt::green, 25)));
    QCOMPARE(item->defaultOpacity(), 100);
    item->setDefaultOpacity(percent);
    const QColor colour = filled ? item->brushItem().color() : item->penItem().color();
    QCOMPARE(colour.alpha(), alpha);
    QCOMPARE(item->defaultOpacity(), readBack);
    QCOMPARE(item->defaultColor().rgb(), colour.rgb());
    // A filled item reports size 1 and ignores setDefaultSize; a stroked one reports its pen
    // width.
    QCOMPARE(item->defaultSize(), filled ? 1 : 25);
    item->setDefaultSize(40);
    QCOMPARE(item->defaultSize(), filled ? 1 : 40);
    const AnnotationTextProperties props = item->annotProperties();
    QCOMPARE(props.opacity, readBack);
    QCOMPARE(props.size, filled ? 1 : 40);
}

void ItemsTest::colourChangeKeepsOpacity()
{
    std::unique_ptr<RectItem> item(
        RectItem::make(QRectF(0, 0, 10, 10), QPen(QColor(0, 255, 0, 102), 5), QBrush(QColor(255, 0, 0, 51))));
    // The pen and the brush each keep their own alpha (102 and 51). Default opacity is read from
    // the pen's alpha, giving 40.
    item->setDefaultColor(QColor(0, 0, 255));
    QCOMPARE(item->penItem().color(), QColor(0, 0, 255, 102));
    QCOMPARE(item->brushItem().color(), QColor(0, 0, 255, 51));
    QCOMPARE(item->defaultOpacity(), 40);
    item->setTextColor(QColor(1, 2, 3));
    item->setTextColor(QColor(9, 9, 9, 10));
    // The text colour always becomes opaque, whatever alpha is passed.
    QCOMPARE(item->textColor().alpha(), 255);
}

void ItemsTest::mergeModes()
{
    std::unique_ptr<RectItem> item(RectItem::make(QRectF(0, 0, 100, 100), QPen(Qt::black, 10)));
    ItemMemento style(*item->getMemento());
    // Style merging takes the pen but not the transform, and the outline is rebuilt for the
    // 20-wide pen: -10 to 110.
    style.mergeMode = ItemMemento::MergeStyle;
    style.pen = QPen(Qt::red, 20);
    style.transform = QTransform::fromTranslate(500, 0);
    item->setMemento(&style);
    QCOMPARE(item->penItem(), QPen(Qt::red, 20));
    QCOMPARE(item->getTransformItem(), QTransform());
    QCOMPARE(item->drawPath().boundingRect(), QRectF(-10, -10, 120, 120));

    // Another item's style is ignored, but the outline is still recalculated.
    ItemMemento foreign(style);
    foreign.id = item->id() + 1000;
    foreign.pen = QPen(Qt::blue, 2);
    // Clears the item's own outline so the next check shows the outline is rebuilt even when the
    // memento is ignored.
    ItemMemento* own = const_cast<ItemMemento*>(item->getMemento());
    own->drawPath = QPainterPath();
    item->setMemento(&foreign);
    QCOMPARE(item->penItem(), QPen(Qt::red, 20));
    QCOMPARE(item->drawPath().boundingRect(), QRectF(-10, -10, 120, 120));

    ItemMemento geometry(*item->getMemento());
    // Geometry merging takes the transform, shifting the outline by 500, but not the pen, text or
    // position.
    geometry.mergeMode = ItemMemento::MergeGeometry;
    geometry.transform = QTransform::fromTranslate(500, 0);
    geometry.pen = QPen(Qt::green, 2);
    geometry.text = QStringLiteral("not taken");
    geometry.pos = QPointF(7, 7);
    item->setMemento(&geometry);
    QCOMPARE(item->penItem(), QPen(Qt::red, 20));
    QCOMPARE(item->drawPath().boundingRect(), QRectF(490, -10, 120, 120));
    QVERIFY(item->getMemento()->text.isEmpty());
    QCOMPARE(item->scenePos(), QPointF());

    ItemMemento whole(geometry);
    whole.mergeMode = ItemMemento::MergeWhole;
    whole.text = QStringLiteral("taken");
    whole.drawPath = QPainterPath();
    item->setMemento(&whole);
    QCOMPARE(item->getMemento()->text, QStringLiteral("taken"));
    // A whole copy takes the cleared outline as it is.
    QVERIFY(item->isEmpty());  // a whole copy is not recalculated

    ItemMemento unknown(whole);
    // Merge mode 7 is not a known mode, so nothing from this memento is taken.
    unknown.mergeMode = 7;
    unknown.text = QStringLiteral("ignored");
    item->setMemento(&unknown);
    QCOMPARE(item->getMemento()->text, QStringLiteral("taken"));
}

void ItemsTest::mimeTypeAndPicture()
{
    std::unique_ptr<RectItem> item(RectItem::make(QRectF(10, 10, 20, 10), QPen(Qt::NoPen), QBrush(Qt::red)));
    // The mime type includes the item's type number, 2.
    QCOMPARE(item->mimeType(), QStringLiteral("application/Corvanta-2-SIMPLE_RECT"));
    // The picture has the size of the item's bounds, and the filled item paints red at its middle.
    const QImage picture = item->bufferedItem(Qt::white);
    QCOMPARE(picture.size(), QSize(20, 10));
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(picture.pixelColor(10, 5), QColor(Qt::red));
}

LUMORA_TEST_MAIN(ItemsTest)
#include "tst_items.moc"
