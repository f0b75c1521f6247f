/*
 * Exercises the select tool of DrawEngineScene: selecting and deselecting by mouse, the object
 * toolbar signals, undo history recorded for drags, style edits and deletes, copy, mirroring and
 * zoom. Most tests build a SelectScene on an 800 x 600 view and drive the scene directly, checking
 * the toolbar signals with QSignalSpy and the undo entries with HistorySpy. The last four tests
 * use HubRig instead, sending requests through the client's signals and watching the GUI server's
 * signals. View points come from the fixed 5-units-a-pixel scale or from inverting
 * viewToAnnotationTransform.
 */
#include "camera/transformmanager.h"
#include "engine/annottransformgridbox.h"
#include "engine/drawenginescene.h"
#include "engine/itemmemento.h"
#include "support/enginefixtures.h"
#include "support/hubfixtures.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <algorithm>

#include <cmath>
#include <limits>

using testsupport::HistorySpy;
using testsupport::HubRig;
using testsupport::RectItem;
using testsupport::StyleAnswers;

namespace {
constexpr Qt::MouseButtons kLeft = Qt::LeftButton;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
// World rectangle of the test item; the view shows the world at 5 units a pixel, so the item
// covers the view pixels (200, 200) to (400, 320).
const QRectF kItemRect(1000, 1000, 1000, 600);
// Centre of the item in view pixels: ((200 + 400) / 2, (200 + 320) / 2).
const QPointF kOnItem(300, 260);
// Lies well outside the item and its frame, so a press here hits nothing.
const QPointF kEmpty(700, 550);

// A scene on an 800 x 600 view with the select tool, one outlined item and a history spy.
struct SelectScene
{
    // The select tool is chosen last, after the item is in the scene.
    SelectScene()
    {
        scene.setTransformManager(transforms);
        transforms->setCameraResolution(QSize(800, 600));
        transforms->setViewSize(QSize(800, 600));
        item = RectItem::make(kItemRect, QPen(QColor(255, 0, 0), 50));
        scene.addItem(item);
        scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
    }
    // Release carries Qt::NoButton, as the tests expect the scene to accept for a button-up.
    void click(QPointF at)
    {
        scene.mousePress(at, kLeft, kNone, 0);
        scene.mouseRelease(at, Qt::NoButton, kNone, 0);
    }
    // A single move between press and release is enough for the scene to treat the gesture as a
    // drag.
    void drag(QPointF from, QPointF to)
    {
        scene.mousePress(from, kLeft, kNone, 0);
        scene.mouseMove(to, kLeft, kNone);
        scene.mouseRelease(to, Qt::NoButton, kNone, 0);
    }

    DrawEngineScene scene;
    // Shared with the scene through setTransformManager; the tests also set zoom on it directly.
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    HistorySpy history{&scene};
    StyleAnswers style{&scene};
    RectItem* item = nullptr;
    // Members are built before the constructor body runs, so these spies would count any toolbar
    // signal from the setup; the later counts show it emits none.
    QSignalSpy shown{&scene, &DrawEngineScene::showObjectToolBar};
    QSignalSpy hidden{&scene, &DrawEngineScene::hideObjectToolBar};
};
}  // namespace

class SelectionTest : public QObject
{
    Q_OBJECT
private slots:
    void pressSelectsAndEmptySpaceDeselects();
    void dragRecordsOneChangePairAndAClickNone();
    void styleChangeBecomesOnePairWhenCommitted_data();
    void styleChangeBecomesOnePairWhenCommitted();
    void deleteAndCopyTheSelectedItem();
    void mirrorFlipsOnceWhateverTheRepeats();
    void zoomHidesTheToolbarUntilItSettles();
    void editsThroughTheBusAreUndone();
    void ctrlDoubleClickSelectsTheNextLower_data();
    void ctrlDoubleClickSelectsTheNextLower();
    void doubleClickOpensTheEditorOfATextOnly_data();
    void doubleClickOpensTheEditorOfATextOnly();
};

void SelectionTest::pressSelectsAndEmptySpaceDeselects()
{
    SelectScene s;
    s.scene.mousePress(kOnItem, kLeft, kNone, 0);
    QCOMPARE(s.scene.selectedItem(), s.item);
    QCOMPARE(s.shown.count(), 1);
    // The toolbar is placed by the frame's extent in view pixels (the item plus 33 px of grips,
    // handle and margins each side); its size is the user's (stored / 5).
    const QRectF beside = s.shown.last().at(0).toRectF();
    // The placement rectangle must enclose the item's view rectangle (200, 200, 200, 120) grown by
    // 10 px on each side.
    QVERIFY(beside.contains(QRectF(190, 190, 220, 140)));
    // It must also fit inside the same rectangle grown by 40 px, so the 33 px margin lies between
    // the two bounds.
    QVERIFY(QRectF(160, 160, 280, 200).contains(beside));
    // The stored pen width of 50 divided by 5 gives 10.
    QCOMPARE(s.shown.last().at(1).value<AnnotationTextProperties>().size, 10);

    // Dragging hides it; after the release it comes back beside the item's new place.
    s.scene.mouseMove(kOnItem + QPointF(20, 0), kLeft, kNone);
    QCOMPARE(s.hidden.count(), 1);
    s.scene.mouseRelease(kOnItem + QPointF(20, 0), Qt::NoButton, kNone, 0);
    // The toolbar does not come back inside the release call; QTRY_COMPARE spins the event loop
    // until the deferred show arrives.
    QCOMPARE(s.shown.count(), 1);
    QTRY_COMPARE(s.shown.count(), 2);
    QCOMPARE(s.shown.last().at(0).toRectF().left(), beside.left() + 20);

    s.scene.mousePress(kEmpty, kLeft, kNone, 0);
    QCOMPARE(s.scene.selectedItem(), nullptr);
    QCOMPARE(s.hidden.count(), 2);
    // Deselecting also clears the selection frame's outline.
    QVERIFY(s.scene.selectionFrame()->drawPath().isEmpty());
}

void SelectionTest::dragRecordsOneChangePairAndAClickNone()
{
    SelectScene s;
    // Clicks without movement, even on an already selected item, must leave the history empty.
    s.click(kOnItem);
    s.click(kOnItem);
    QCOMPARE(s.history.summary(), QString());

    // 40 x 20 view pixels is 200 x 100 world units at 5 units a pixel.
    s.drag(kOnItem, kOnItem + QPointF(40, 20));
    QCOMPARE(s.history.summary(), QStringLiteral("4/1 4/2"));
    const SceneAction& before = *s.history.entries[0];
    const SceneAction& after = *s.history.entries[1];
    QCOMPARE(before.itemId, s.item->id());
    QCOMPARE(before.memento->mergeMode, int(ItemMemento::MergeGeometry));
    QCOMPARE(after.memento->mergeMode, int(ItemMemento::MergeGeometry));
    // The path's control rectangle includes half the 50-unit pen, so it starts at 1000 - 25 = 975.
    QCOMPARE(before.memento->drawPath.controlPointRect().topLeft(), QPointF(975, 975));
    // 975 + 200 = 1175 and 975 + 100 = 1075: the after entry holds the moved geometry.
    QCOMPARE(after.memento->drawPath.controlPointRect().topLeft(), QPointF(1175, 1075));
    // The item's bounding rectangle also includes the half pen width, matching the after entry.
    QCOMPARE(s.item->boundingRect().topLeft(), QPointF(1175, 1075));
}

void SelectionTest::styleChangeBecomesOnePairWhenCommitted_data()
{
    // Each row names a different event that must close a pending style edit and record it.
    QTest::addColumn<QString>("ending");
    QTest::newRow("toolbar closes") << "commit";
    QTest::newRow("press on empty space") << "deselect";
    QTest::newRow("another tool") << "tool";
    QTest::newRow("scene mirrored") << "mirror";
}

void SelectionTest::styleChangeBecomesOnePairWhenCommitted()
{
    QFETCH(QString, ending);
    SelectScene s;
    s.click(kOnItem);
    // The colour it already has changes nothing; the width arrives times 5 and is truncated.
    s.scene.changeSelectedItemColor(QColor(255, 0, 0));
    // Committing with no effective change must record nothing.
    s.scene.commitObjectState();
    QCOMPARE(s.history.summary(), QString());
    s.scene.changeSelectedItemColor(QColor(0, 0, 255));
    s.scene.changeSelectedItempenWidth(63.5);
    s.scene.changeSelectedItemPenOpacity(50);
    QCOMPARE(s.item->defaultSize(), 63);
    // Style changes are held back until an ending event; nothing is recorded while they
    // accumulate.
    QCOMPARE(s.history.summary(), QString());

    if (ending == "commit")
        s.scene.commitObjectState();
    else if (ending == "deselect")
        s.scene.mousePress(kEmpty, kLeft, kNone, 0);
    else if (ending == "tool")
        s.scene.drawItemTypeChange(nullptr, DrawEngineScene::None);
    else
        s.scene.setMirrorToScene(true);
    QCOMPARE(s.history.summary(), QStringLiteral("4/1 4/2"));
    const ItemMemento& before = *s.history.entries[0]->memento;
    const ItemMemento& after = *s.history.entries[1]->memento;
    QCOMPARE(before.mergeMode, int(ItemMemento::MergeStyle));
    QCOMPARE(after.mergeMode, int(ItemMemento::MergeStyle));
    QCOMPARE(before.pen.color(), QColor(255, 0, 0));
    QCOMPARE(before.pen.width(), 50);
    QCOMPARE(after.pen.color().rgb(), QColor(0, 0, 255).rgb());
    // Opacity 50 out of 100 gives 255 * 0.5 = 127.5, stored as 127.
    QCOMPARE(after.pen.color().alpha(), 127);
    // The after entry holds the truncated width, the same value defaultSize reports.
    QCOMPARE(after.pen.width(), 63);

    // Committed once: a further commit or deselection records nothing more.
    s.scene.commitObjectState();
    s.scene.deselectItems();
    QCOMPARE(s.history.entries.size(), size_t(2));
}

void SelectionTest::deleteAndCopyTheSelectedItem()
{
    SelectScene s;
    QVector<const ItemInterface*> copied;
    connect(&s.scene, &DrawEngineScene::copyObjectToClipboard, this,
            [&copied](const ItemInterface* item) { copied << item; });
    // With no selection, copying emits nothing.
    s.scene.copySelectedObject();
    QVERIFY(copied.isEmpty());
    s.click(kOnItem);
    s.scene.copySelectedObject();
    // The signal carries the scene's own item pointer.
    QCOMPARE(copied, QVector<const ItemInterface*>{s.item});

    const int id = s.item->id();
    s.scene.deleteSelectedItem();
    QVERIFY(s.scene.sceneItems().empty());
    QCOMPARE(s.scene.selectedItem(), nullptr);
    // A delete records two entries: the first names the item by itemId, the second lists it in
    // itemIds.
    QCOMPARE(s.history.summary(), QStringLiteral("2/1 3/2"));
    QCOMPARE(s.history.entries[0]->itemId, id);
    QVERIFY(s.history.entries[1]->itemIds.contains(id));
    // Nothing selected: nothing more happens.
    s.scene.deleteSelectedItem();
    QCOMPARE(s.history.entries.size(), size_t(2));
}

void SelectionTest::mirrorFlipsOnceWhateverTheRepeats()
{
    SelectScene s;
    s.click(kOnItem);
    const QRectF original = s.item->boundingRect();
    // The view is 800 pixels wide, or 4000 world units, so mirroring maps x to 4000 - x; the
    // flipped left edge is 4000 - right.
    const QRectF flipped(4000 - original.right(), original.top(), original.width(), original.height());

    s.scene.setMirrorToScene(true);
    // Mirroring drops the selection.
    QCOMPARE(s.scene.selectedItem(), nullptr);
    QCOMPARE(s.item->boundingRect(), flipped);
    // A camera restart repeats the request: the drawing stays with the mirrored picture.
    s.scene.setMirrorToScene(true);
    QCOMPARE(s.item->boundingRect(), flipped);
    QVERIFY(s.scene.isMirrored());
    s.scene.setMirrorToScene(false);
    // Likewise, a repeated false must not flip the drawing back a second time.
    s.scene.setMirrorToScene(false);
    QCOMPARE(s.item->boundingRect(), original);
    QVERIFY(!s.scene.isMirrored());
}

void SelectionTest::zoomHidesTheToolbarUntilItSettles()
{
    SelectScene s;
    s.scene.mousePress(kOnItem, kLeft, kNone, 0);
    QCOMPARE(s.shown.count(), 1);
    // The transform manager and the scene are both told the zoom; the scene's call is what hides
    // the toolbar.
    s.transforms->setZoom(2.0);
    s.scene.setZoom(2.0);
    QCOMPARE(s.hidden.count(), 1);
    QCOMPARE(s.scene.inverseZoom(), 0.5);
    QTRY_COMPARE(s.shown.count(), 2);
    // At zoom 2 about the view's centre the item's view rectangle has doubled.
    QVERIFY(s.shown.last().at(0).toRectF().width() > 400);

    // Zero, negative, NaN and infinite zooms must each be ignored: the inverse zoom keeps its last
    // good value.
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        s.scene.setZoom(bad);
        QCOMPARE(s.scene.inverseZoom(), 0.5);
    }
    // No ignored zoom hides the toolbar again.
    QCOMPARE(s.hidden.count(), 1);
}

void SelectionTest::editsThroughTheBusAreUndone()
{
    HubRig rig;
    DrawEngineScene* scene = rig.scene();
    auto* item = RectItem::make(kItemRect, QPen(QColor(255, 0, 0), 50));
    scene->addItem(item);
    QSignalSpy shown(&rig.guiServer, &GuiInterface::showObjectToolBar);
    QSignalSpy hidden(&rig.guiServer, &GuiInterface::hideObjectToolBar);

    emit rig.client.selectionTools();
    // The item's world centre is mapped back to a view point, since the hub's transform is not
    // fixed here.
    const QPointF onItem = scene->viewToAnnotationTransform().inverted().map(kItemRect.center());
    scene->mousePress(onItem, kLeft, kNone, 0);
    scene->mouseRelease(onItem, Qt::NoButton, kNone, 0);
    QCOMPARE(scene->selectedItem(), item);
    QCOMPARE(shown.count(), 1);

    emit rig.client.colorChange(QColor(0, 128, 0));
    emit rig.client.commitObjectState();
    QCOMPARE(item->defaultColor().rgb(), QColor(0, 128, 0).rgb());
    emit rig.client.undoCommand();
    QVERIFY(!hidden.isEmpty());
    QCOMPARE(scene->selectedItem(), nullptr);
    // After undo the item is read from the scene's list rather than through the earlier pointer.
    ItemInterface* restored = scene->sceneItems().at(0);
    QCOMPARE(restored->defaultColor().rgb(), QColor(255, 0, 0).rgb());
    emit rig.client.redoCommand();
    QCOMPARE(scene->sceneItems().at(0)->defaultColor().rgb(), QColor(0, 128, 0).rgb());

    // Delete through the bus, then undo brings the item back under its id.
    const int id = item->id();
    scene->selectItem(0);
    emit rig.client.deleteObject();
    QVERIFY(scene->sceneItems().empty());
    emit rig.client.undoCommand();
    QCOMPARE(scene->sceneItems().size(), size_t(1));
    QCOMPARE(scene->sceneItems().at(0)->id(), id);
    // Undo of the delete brings back the item as it was when deleted, including the redone green
    // colour.
    QCOMPARE(scene->sceneItems().at(0)->defaultColor().rgb(), QColor(0, 128, 0).rgb());
}

void SelectionTest::ctrlDoubleClickSelectsTheNextLower_data()
{
    // Index of the item made invisible, or -1 for none.
    QTest::addColumn<int>("hidden");
    // Scene-list index selected after each of the four double clicks.
    QTest::addColumn<QString>("selected");
    // Four Control double clicks on the point all three items cover; -1 is no selection.
    QTest::newRow("three stacked") << -1 << "2 1 0 0";
    QTest::newRow("the middle one hidden") << 1 << "2 0 0 0";
    QTest::newRow("the lowest one hidden") << 0 << "2 1 1 1";
}

void SelectionTest::ctrlDoubleClickSelectsTheNextLower()
{
    QFETCH(int, hidden);
    QFETCH(QString, selected);
    HubRig rig;
    DrawEngineScene* scene = rig.scene();
    for (int i = 0; i < 3; ++i)
        scene->addItem(RectItem::make(kItemRect.translated(i * 100, i * 100), QPen(QColor(255, 0, 0), 50)));
    if (hidden >= 0)
        scene->sceneItems().at(hidden)->setVisible(false);
    emit rig.client.selectionTools();
    // kItemRect's centre plus 200 units in x and y is (1700, 1500), the point all three items
    // cover.
    const QPointF shared = scene->viewToAnnotationTransform().inverted().map(kItemRect.center() + QPointF(200, 200));
    QStringList seen;
    // The first double click selects the topmost; each further one goes one lower, skipping hidden
    // items and staying put at the lowest visible one.
    for (int i = 0; i < 4; ++i) {
        emit rig.client.mouseDoubleClick(shared, kLeft, Qt::ControlModifier);
        const auto& items = scene->sceneItems();
        const auto at = std::find(items.begin(), items.end(), scene->selectedItem());
        // A selection not found in the scene list is recorded as -1.
        seen << QString::number(at == items.end() ? -1 : int(at - items.begin()));
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), selected);
}

void SelectionTest::doubleClickOpensTheEditorOfATextOnly_data()
{
    // Whether the double click targets the text or the shape.
    QTest::addColumn<bool>("onText");
    QTest::addColumn<bool>("selectTool");
    // Whether the editor is expected to open a second time.
    QTest::addColumn<bool>("opens");
    QTest::newRow("text with the select tool") << true << true << true;
    QTest::newRow("shape with the select tool") << false << true << false;
    QTest::newRow("text with the pen") << true << false << false;
}

void SelectionTest::doubleClickOpensTheEditorOfATextOnly()
{
    QFETCH(bool, onText);
    QFETCH(bool, selectTool);
    QFETCH(bool, opens);
    HubRig rig;
    DrawEngineScene* scene = rig.scene();
    auto* shape = RectItem::make(QRectF(2500, 1500, 500, 500), QPen(QColor(255, 0, 0), 50));
    scene->addItem(shape);
    QSignalSpy opened(&rig.guiServer, &GuiInterface::showEditText);
    emit rig.client.textSelected();
    // With the text tool, a press, a move and a release drag out a text box, and the editor opens
    // once for it.
    scene->mousePress(QPointF(100, 100), kLeft, kNone, 0);
    scene->mouseMoveMulti2({{0, {QPointF(300, 160)}}}, kLeft, kNone);
    scene->mouseRelease(QPointF(300, 160), Qt::NoButton, kNone, 0);
    QCOMPARE(opened.count(), 1);
    // The editor signal's first argument is the new text's id, used to fill in its content.
    const int textId = opened.first().at(0).toInt();
    emit rig.client.updateText(textId, QStringLiteral("Hello"));
    // The new text is the last item in the scene list.
    const ItemInterface* text = scene->sceneItems().back();

    if (selectTool)
        emit rig.client.selectionTools();
    else
        emit rig.client.penSelected();
    // The shape is selected first: a double click on a text leaves no selection behind.
    scene->selectItem(shape);
    // The text is aimed at through its path's control rectangle, the shape through its bounding
    // rectangle.
    const QRectF target = onText ? text->drawPath().controlPointRect() : shape->boundingRect();
    const QPointF at = scene->viewToAnnotationTransform().inverted().map(target.center());
    emit rig.client.mouseDoubleClick(at, kLeft, kNone);
    // Only a double click on a text with the select tool opens the editor again.
    QCOMPARE(opened.count(), opens ? 2 : 1);
    if (opens) {
        QCOMPARE(opened.last().at(0).toInt(), textId);
        // The editor signal carries the text's id first and its current content as the fifth
        // argument.
        QCOMPARE(opened.last().at(4).toString(), QStringLiteral("Hello"));
        QCOMPARE(scene->selectedItem(), nullptr);
    }
}

// SelectionTest declares Q_OBJECT inside this .cpp file, so the moc output included on the next
// line is needed for its slots to be built and found.
LUMORA_TEST_MAIN(SelectionTest)
#include "tst_selection.moc"
