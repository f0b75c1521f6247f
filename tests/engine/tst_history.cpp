/*
 * Tests the undo and redo history of the drawing scene. HistoryScene connects a DrawEngineScene to
 * a HistoryManager through the pushState and applyState signals, as the engine hub does. It makes
 * edits with synthetic mouse presses, moves and releases, and snapshots every item's type, colour,
 * size, transform, angle and bounds into a map keyed by item id. Random edit sequences are undone
 * and redone, and each step is compared with the recorded snapshot using fuzzy tolerances. Other
 * tests push hand-built SceneAction entries straight into a HistoryManager to check how the stack
 * is trimmed and replaced, and one checks that UndoManager sends undo to a focused text editor
 * instead of the engine.
 */
#include "camera/transformmanager.h"
#include "core/engineclient.h"
#include "engine/annottransformgridbox.h"
#include "engine/drawenginescene.h"
#include "engine/historymanager.h"
#include "engine/itemmemento.h"
#include "engine/sceneaction.h"
#include "engine/simpleannotarrow.h"
#include "engine/simpleannotellipse.h"
#include "engine/simpleannotline.h"
#include "engine/simpleannotpen.h"
#include "engine/simpleannotrect.h"
#include "engine/simpleannottriangle.h"
#include "engine/undomanager.h"
#include "support/enginefixtures.h"
#include "support/testmain.h"

#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using testsupport::StyleAnswers;

namespace {
// Button state passed to every press and move; releases pass Qt::NoButton instead.
constexpr Qt::MouseButtons kLeft = Qt::LeftButton;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// What the history must bring back of one item. Pens are compared without their outline, which
// is computed on a worker thread.
struct ItemState
{
    int type = 0;
    QColor color;
    int size = 0;
    QTransform transform;
    double angle = 0.0;
    QRectF bounds;
};
using SceneState = std::map<int, ItemState>;

// Relative tolerance of 1e-3 scaled by |a|, with an absolute floor of 1e-3 for values below 1: at
// a = 500 a difference of 0.5 passes, at a = 0.2 only 0.001. The scale uses a alone, so swapping
// the arguments can change the result near the limit.
bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-3 * qMax(1.0, std::abs(a));
}

bool sameRect(const QRectF& a, const QRectF& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width()) &&
           fuzzyEqual(a.height(), b.height());
}

// The translation parts get the same relative tolerance, so a shift of 1000 may be off by 1.
bool sameTransform(const QTransform& a, const QTransform& b)
{
    return fuzzyEqual(a.m11(), b.m11()) && fuzzyEqual(a.m12(), b.m12()) && fuzzyEqual(a.m21(), b.m21()) &&
           fuzzyEqual(a.m22(), b.m22()) && fuzzyEqual(a.dx(), b.dx()) && fuzzyEqual(a.dy(), b.dy());
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Returns an empty string when the states match. Only entries of want are walked, so extra items
// in got show up only through the count message. A differing item reports only its bounds, even
// when the colour or transform is what differs.
QString differences(const SceneState& got, const SceneState& want)
{
    QStringList out;
    if (got.size() != want.size())
        out << QStringLiteral("%1 items instead of %2").arg(got.size()).arg(want.size());
    for (const auto& wanted : want) {
        const auto it = got.find(wanted.first);
        if (it == got.end()) {
            out << QStringLiteral("item %1 missing").arg(wanted.first);
            continue;
        }
        const ItemState& a = it->second;
        const ItemState& b = wanted.second;
        if (a.type != b.type || a.color != b.color || a.size != b.size || !fuzzyEqual(a.angle, b.angle) ||
            !sameTransform(a.transform, b.transform) || !sameRect(a.bounds, b.bounds))
            out << QStringLiteral("item %1 differs: %2 vs %3").arg(wanted.first)
                       .arg(rectText(a.bounds), rectText(b.bounds));
    }
    return out.join(QStringLiteral("; "));
}

// The scene wired to a history as the engine hub wires them, on an 800 x 600 view.
struct HistoryScene
{
    // The scene pushes entries to the history and the history applies them back to the scene. The
    // lambda on the same pushState signal counts every push, so the random test can check that
    // each edit pushes exactly two entries. The pen prototype has round caps, the five outline
    // shapes get a black 10-wide pen, and the filled rectangle has no pen and a blue brush, so
    // filled items are covered too.
    HistoryScene()
    {
        scene.setTransformManager(transforms);
        transforms->setCameraResolution(QSize(800, 600));
        transforms->setViewSize(QSize(800, 600));
        QObject::connect(&scene, &DrawEngineScene::pushState, &history, &HistoryManager::pushState);
        QObject::connect(&history, &HistoryManager::applyState, &scene, &DrawEngineScene::applyState);
        QObject::connect(&scene, &DrawEngineScene::pushState, &scene, [this]() { ++pushes; });
        pen.setPenItem(QPen(Qt::black, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (ItemInterface* shape : shapes)
            shape->setPenItem(QPen(Qt::black, 10));
        filled.setPenItem(QPen(Qt::NoPen));
        filled.setBrushItem(QBrush(QColor(0, 0, 200)));
    }
    // Waits for the global thread pool before freeing the heap-allocated shape prototypes, so no
    // pool job is still running while the fixture is torn down.
    ~HistoryScene()
    {
        QThreadPool::globalInstance()->waitForDone();
        for (ItemInterface* shape : shapes)
            delete shape;
    }

    // Mouse calls in frameDrag take view coordinates, so world points are mapped through the
    // inverse of the view-to-annotation transform. drag() passes its points as given.
    QPointF toView(const QPointF& world) const { return scene.viewToAnnotationTransform().inverted().map(world); }
    // Waiting for the pool and then processing events lets results posted back from worker jobs
    // reach their items before a state is read.
    void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    // Keyed by item id, so undoing a delete has to restore the same id for the snapshots to match.
    SceneState state() const
    {
        SceneState out;
        for (const ItemInterface* item : scene.sceneItems()) {
            ItemState s;
            s.type = item->typeItem();
            s.color = item->defaultColor();
            s.size = item->defaultSize();
            s.transform = item->getTransformItem();
            s.angle = item->rotateAngle();
            if (s.type != ItemInterface::PenKind)
                s.bounds = item->boundingRect();
            out[item->id()] = s;
        }
        return out;
    }
    // Presses at the first point and sends every later point as a single-touch move with touch id
    // 0, then releases at the last point. With one point, the press and the release fall on the
    // same place.
    void drag(const ItemInterface* prototype, DrawEngineScene::WorkMode mode, const QVector<QPointF>& points)
    {
        scene.drawItemTypeChange(prototype, mode);
        scene.mousePress(points.first(), kLeft, kNone, 0);
        for (int i = 1; i < points.size(); ++i)
            scene.mouseMoveMulti2({{0, {points[i]}}}, kLeft, kNone);
        scene.mouseRelease(points.last(), Qt::NoButton, kNone, 0);
    }
    // Selects `item` and drags from `from` (world) through `to` (world) with the frame.
    void frameDrag(ItemInterface* item, const QPointF& from, const QVector<QPointF>& to)
    {
        scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
        scene.selectItem(item);
        QVector<QPointF> points{toView(from)};
        for (const QPointF& p : to)
            points << toView(p);
        scene.mousePress(points.first(), kLeft, kNone, 0);
        // Uses plain mouseMove here, where drag() uses mouseMoveMulti2.
        for (int i = 1; i < points.size(); ++i)
            scene.mouseMove(points[i], kLeft, kNone);
        scene.mouseRelease(points.last(), Qt::NoButton, kNone, 0);
    }

    DrawEngineScene scene;
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    HistoryManager history;
    StyleAnswers style{&scene};
    int pushes = 0;
    SimpleAnnotPen pen;
    // Indices 0 to 4 are the kinds chosen in randomOperation, and index 0 is the rectangle. These
    // are raw allocations freed in the destructor.
    std::vector<ItemInterface*> shapes{new SimpleAnnotRect, new SimpleAnnotEllipse, new SimpleAnnotTriangle,
                                       new SimpleAnnotLine, new SimpleAnnotArrow};
    SimpleAnnotRect filled;
};

// One random edit of the scene; each records exactly one pair of entries.
void randomOperation(HistoryScene& s, QRandomGenerator& random, int step, QString& name)
{
    const auto& items = s.scene.sceneItems();
    int op = random.bounded(9);
    // Ops 2 to 7 need an existing item, so an empty scene falls back to drawing a shape. Clear (8)
    // stays as it is.
    if (items.empty() && op >= 2 && op != 8)
        op = 1;
    const QPointF start(60 + random.bounded(600), 60 + random.bounded(400));
    const QPointF size(40 + random.bounded(120), 30 + random.bounded(100));
    ItemInterface* item = items.empty() ? nullptr : items[random.bounded(int(items.size()))];
    switch (op) {
    case 0: {
        name = QStringLiteral("draw");
        QVector<QPointF> points;
        // 21 points along x across the width, with a sine wiggle of amplitude 20 in y.
        for (int i = 0; i <= 20; ++i)
            points << start + QPointF(size.x() * i / 20, 20 * std::sin(i / 3.0));
        s.drag(&s.pen, DrawEngineScene::Draw, points);
        break;
    }
    case 1: {
        // Kind 5 draws the filled rectangle. Kinds 0 to 4 draw the outline prototypes.
        const int kind = random.bounded(6);
        const ItemInterface* prototype = kind == 5 ? &s.filled : s.shapes[kind];
        name = QStringLiteral("shape %1").arg(prototype->typeItem());
        s.drag(prototype, DrawEngineScene::Draw, {start, start + size / 2, start + size});
        break;
    }
    case 2: {
        name = QStringLiteral("move");
        const QPointF c = item->boundingRect().center();
        // Grabs the item at its centre and drags it in two moves, ending (150, 90) away.
        s.frameDrag(item, c, {c + QPointF(60, -40), c + QPointF(150, 90)});
        break;
    }
    case 3: {
        name = QStringLiteral("resize");
        s.scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
        s.scene.selectItem(item);
        const QPointF grip = s.scene.selectionFrame()->gripRect(2).center();
        // Drags grip 2 of the selection frame in two moves, ending (200, 150) away.
        s.frameDrag(item, grip, {grip + QPointF(100, 80), grip + QPointF(200, 150)});
        break;
    }
    case 4: {
        name = QStringLiteral("rotate");
        s.scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
        s.scene.selectItem(item);
        const QPointF handle = s.scene.selectionFrame()->rotationHandleRect().center();
        const QPointF c = item->boundingRect().center();
        // r is the distance from the centre to the rotation handle. The drag stays on a circle of
        // that radius, first at 45 degrees up and right (0.7 is about cos 45), then straight
        // right, so the item turns without the handle moving in or out.
        const double r = QLineF(c, handle).length();
        s.frameDrag(item, handle, {c + QPointF(r * 0.7, -r * 0.7), c + QPointF(r, 0)});
        break;
    }
    case 5:
        name = QStringLiteral("restyle");
        s.scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
        s.scene.selectItem(item);
        // The hue depends on the step so that successive restyles differ, and the width runs from
        // 10 to 40 in steps of 5. commitObjectState records the change here, while case 6 relies
        // on deselecting to record it.
        s.scene.changeSelectedItemColor(QColor::fromHsv((step * 37) % 360, 255, 200));
        s.scene.changeSelectedItempenWidth(5 * (2 + step % 7));
        s.scene.commitObjectState();
        break;
    case 6:
        name = QStringLiteral("restyle, then deselect");
        s.scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
        s.scene.selectItem(item);
        s.scene.changeSelectedItemColor(QColor::fromHsv((step * 53) % 360, 200, 255));
        s.scene.deselectItems();
        break;
    case 7:
        name = QStringLiteral("delete");
        s.scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
        s.scene.selectItem(item);
        s.scene.deleteSelectedItem();
        break;
    default:
        name = QStringLiteral("clear");
        s.scene.drawItemTypeChange(nullptr, DrawEngineScene::ClearAll);
        break;
    }
    // Going back to None and settling makes the next op start from idle, with pen outlines
    // finished.
    s.scene.drawItemTypeChange(nullptr, DrawEngineScene::None);
    s.settle();
}

// Pushes a "text editor closing" entry from inside the apply, then reads the entry it was given.
class PushingReceiver : public QObject
{
    Q_OBJECT
public:
    explicit PushingReceiver(HistoryManager* history)
        : m_history(history)
    {
    }
    int seenType = -1;
    int seenMementoId = -2;

public slots:
    // Pushes first and reads the given entry afterwards, so the test shows the entry is still
    // valid after a push that removes it from the stack. The defaults -1 and -2 mean the slot
    // never ran.
    void apply(const SceneAction& state, int)
    {
        auto* closing = new SceneAction(SceneAction::SkipOnUndo);
        closing->actionType = SceneAction::ActionChange;
        closing->itemId = 99;
        m_history->pushState(closing, 0);
        seenType = state.actionType;
        seenMementoId = state.memento->id;
    }

private:
    HistoryManager* m_history;
};

// Sets the item id on both the action and its memento. The tests hand the result to pushState and
// never delete it themselves.
SceneAction* entry(SceneAction::ActionType type, SceneAction::SkipActionMode skip, int itemId)
{
    auto* action = new SceneAction(skip);
    action->actionType = type;
    action->itemId = itemId;
    action->memento->id = itemId;
    return action;
}
}  // namespace

class HistoryTest : public QObject
{
    Q_OBJECT
private slots:
    void twentyOneStrokesKeepTheLastTwenty();
    void newChangeAfterUndoReplacesItsBeforeEntry();
    void pushDuringAnApplyWaitsForItsEnd();
    void randomEditsUndoAndRedoThroughEveryState_data();
    void randomEditsUndoAndRedoThroughEveryState();
    void restoredPictureMatchesAFullRepaint();
    void moveThenRestyleUndoSeparately();
    void undoGoesToTheFocusedTextEditor();
};

void HistoryTest::twentyOneStrokesKeepTheLastTwenty()
{
    HistoryScene s;
    std::vector<int> ids;
    for (int i = 0; i < 21; ++i) {
        // Places 20 strokes along the first row; the 21st goes to the row 200 below.
        const QPointF p(30 + 30 * (i % 20), 40 + 200 * (i / 20));
        s.drag(s.shapes[0], DrawEngineScene::Draw, {p, p + QPointF(20, 30)});
        ids.push_back(s.scene.sceneItems().back()->id());
    }
    // Each edit is two entries and only 20 edits are kept, so the first stroke's entries are gone.
    QCOMPARE(s.history.entryCount(), 40);
    for (int i = 0; i < 20; ++i)
        s.history.undoCommand(0);
    // The first stroke can no longer be undone, so it stays.
    QCOMPARE(s.scene.sceneItems().size(), size_t(1));
    s.history.undoCommand(0);
    QCOMPARE(s.scene.sceneItems().size(), size_t(1));
    QCOMPARE(s.scene.sceneItems().front()->id(), ids.front());
    // A request for another screen finds no history.
    s.history.redoCommand(1);
    QCOMPARE(s.scene.sceneItems().size(), size_t(1));
    // Redo brings back the second stroke, the oldest edit still in the history.
    s.history.redoCommand(0);
    QCOMPARE(s.scene.sceneItems().back()->id(), ids[1]);

    // A new edit drops what could have been redone.
    s.drag(s.shapes[1], DrawEngineScene::Draw, {QPointF(500, 500), QPointF(560, 540)});
    const int before = s.history.entryCount();
    s.history.redoCommand(0);
    QCOMPARE(s.history.entryCount(), before);
    // The first stroke, the redone second one and the new ellipse; nothing was redone.
    QCOMPARE(s.scene.sceneItems().size(), size_t(3));
}

void HistoryTest::newChangeAfterUndoReplacesItsBeforeEntry()
{
    HistoryManager history;
    history.pushState(entry(SceneAction::ActionAdd, SceneAction::SkipOnRedo, 7));
    history.pushState(entry(SceneAction::ActionAdd, SceneAction::SkipOnUndo, 7));
    history.pushState(entry(SceneAction::ActionChange, SceneAction::SkipOnRedo, 7));
    history.pushState(entry(SceneAction::ActionChange, SceneAction::SkipOnUndo, 7));
    // One entry more than the four pushed.
    QCOMPARE(history.entryCount(), 5);
    history.undoCommand();
    QCOMPARE(history.position(), 4);
    // This pair, pushed after one undo, drops the trailing after-entry and replaces the change's
    // before-entry at index 3. The checks below find the new before-entry at 3 and the add's
    // after-entry still at 2.
    history.pushState(entry(SceneAction::ActionChange, SceneAction::SkipOnRedo, 7));
    history.pushState(entry(SceneAction::ActionChange, SceneAction::SkipOnUndo, 7));
    const auto* stack = history.stack();
    QCOMPARE(stack->entries.size(), 5);
    QCOMPARE(stack->entries[3]->skipMode, int(SceneAction::SkipOnRedo));
    QCOMPARE(stack->entries[2]->skipMode, int(SceneAction::SkipOnUndo));
}

void HistoryTest::pushDuringAnApplyWaitsForItsEnd()
{
    HistoryManager history;
    PushingReceiver receiver(&history);
    connect(&history, &HistoryManager::applyState, &receiver, &PushingReceiver::apply);
    history.pushState(entry(SceneAction::ActionAdd, SceneAction::SkipOnRedo, 5));
    history.pushState(entry(SceneAction::ActionAdd, SceneAction::SkipOnUndo, 5));

    // The receiver's push happens inside this call; the checks afterwards show it left two
    // entries, ending with item 99.
    history.undoCommand();
    // The entry stayed whole while the receiver pushed, although that push drops it.
    QCOMPARE(receiver.seenType, int(SceneAction::ActionAdd));
    QCOMPARE(receiver.seenMementoId, 5);
    QCOMPARE(history.entryCount(), 2);
    QCOMPARE(history.stack()->entries.last()->itemId, 99);
    QCOMPARE(history.position(), 2);
}

void HistoryTest::randomEditsUndoAndRedoThroughEveryState_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("length");
    // Each row is a random seed and a number of edits. Lengths at or below 20 can be undone all
    // the way to the empty scene.
    QTest::newRow("12 edits") << 11u << 12;
    QTest::newRow("19 edits") << 23u << 19;
    QTest::newRow("20 edits, the base entry just gone") << 5u << 20;
    QTest::newRow("27 edits") << 7u << 27;
    QTest::newRow("45 edits") << 1234u << 45;
    QTest::newRow("60 edits") << 99u << 60;
}

void HistoryTest::randomEditsUndoAndRedoThroughEveryState()
{
    QFETCH(quint32, seed);
    QFETCH(int, length);
    HistoryScene s;
    QRandomGenerator random(seed);
    // states[k] is the snapshot after k edits; states[0] is the empty scene.
    std::vector<SceneState> states{s.state()};
    QStringList names;
    for (int step = 0; step < length; ++step) {
        const int pushes = s.pushes;
        QString name;
        randomOperation(s, random, step, name);
        names << name;
        // Every edit must push exactly one before-entry and one after-entry.
        QVERIFY2(s.pushes == pushes + 2, qPrintable(QStringLiteral("%1 pushed %2").arg(name).arg(s.pushes - pushes)));
        states.push_back(s.state());
    }
    // 40 entries hold 20 edits once the base entry is gone.
    const int reach = qMin(length, 20);
    // One undo more than can be reached must leave the scene unchanged. For length 27, reach is
    // 20: the undos expect states[26] down to states[7], and the 21st undo still expects
    // states[7]. For length 12, they go down to the empty states[0].
    for (int j = 1; j <= reach + 1; ++j) {
        s.history.undoCommand(0);
        s.settle();
        const SceneState& want = states[length - qMin(j, reach)];
        const QString diff = differences(s.state(), want);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("undo %1 (of '%2'): %3")
                                                .arg(j).arg(names.value(length - j), diff)));
    }
    for (int j = 1; j <= reach + 1; ++j) {
        s.history.redoCommand(0);
        s.settle();
        // The redos climb from states[length - reach + 1] to states[length], and the extra redo
        // stays at states[length].
        const SceneState& want = states[length - reach + qMin(j, reach)];
        const QString diff = differences(s.state(), want);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("redo %1 (of '%2'): %3")
                                                .arg(j).arg(names.value(length - reach + j - 1), diff)));
    }
}

void HistoryTest::restoredPictureMatchesAFullRepaint()
{
    HistoryScene s;
    // Gives the scene its 800 x 600 layer buffers, which the annotation layer image is read from.
    s.scene.bufferSizeChange(QSize(800, 600));
    QRandomGenerator random(314);
    for (int step = 0; step < 30; ++step) {
        QString name;
        randomOperation(s, random, step, name);
    }
    s.settle();
    // Undo and redo repaint only the items above a kept picture of the lower ones; what they
    // show must be what a repaint of every item shows.
    const auto compare = [&s](const QString& what) {
        const QImage* shown = s.scene.layers().annotation();
        // The repaint uses the scene's image format, render hints and world-to-frame transform, so
        // any pixel difference comes from what was drawn.
        QImage repainted(shown->size(), DrawEngineScene::ImageCreateFormat);
        repainted.fill(Qt::transparent);
        {
            QPainter painter(&repainted);
            if (s.scene.smoothRendering())
                painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
            for (const ItemInterface* item : s.scene.sceneItems())
                item->draw(&painter, s.scene.worldToFrame());
        }
        return *shown == repainted ? QString() : what;
    };
    // 22 steps each way: more than the 20 edits that can be reached, so the ends where nothing
    // happens are also compared.
    for (int j = 0; j < 22; ++j) {
        s.history.undoCommand(0);
        const QString diff = compare(QStringLiteral("undo %1").arg(j + 1));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    for (int j = 0; j < 22; ++j) {
        s.history.redoCommand(0);
        const QString diff = compare(QStringLiteral("redo %1").arg(j + 1));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
}

void HistoryTest::moveThenRestyleUndoSeparately()
{
    HistoryScene s;
    s.drag(s.shapes[0], DrawEngineScene::Draw, {QPointF(100, 100), QPointF(200, 180)});
    ItemInterface* item = s.scene.sceneItems().front();
    const QRectF drawn = item->boundingRect();
    const QPointF c = drawn.center();
    s.frameDrag(item, c, {c + QPointF(300, 200)});
    // The colour change happens while the item is still selected from the drag, and deselecting
    // records it as its own edit.
    s.scene.changeSelectedItemColor(QColor(0, 200, 0));
    s.scene.deselectItems();
    QCOMPARE(item->boundingRect(), drawn.translated(300, 200));

    // The first undo takes back only the colour, to the style default, and leaves the item moved.
    s.history.undoCommand(0);
    item = s.scene.sceneItems().front();
    QCOMPARE(item->defaultColor(), s.style.pen.color());
    QCOMPARE(item->boundingRect(), drawn.translated(300, 200));
    s.history.undoCommand(0);
    QCOMPARE(item->boundingRect(), drawn);
    QCOMPARE(item->defaultColor(), s.style.pen.color());
}

// UndoManager follows focus events. While a text editor has focus, undo and redo act on that
// editor and the engine signals stay silent. Otherwise they are forwarded to the engine with the
// screen argument.
void HistoryTest::undoGoesToTheFocusedTextEditor()
{
    EngineClient engine;
    QSignalSpy undos(&engine, &EngineInterface::undoCommand);
    QSignalSpy redos(&engine, &EngineInterface::redoCommand);
    UndoManager manager(&engine);
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("one"));
    editor.moveCursor(QTextCursor::End);
    // setPlainText clears the editor's undo history, so only this insertion can be undone.
    editor.insertPlainText(QStringLiteral(" two"));

    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&editor, &in);
    QCOMPARE(manager.focusedEditor(), &editor);
    manager.undoCommand(0);
    QCOMPARE(editor.toPlainText(), QStringLiteral("one"));
    manager.redoCommand(0);
    QCOMPARE(editor.toPlainText(), QStringLiteral("one two"));
    QCOMPARE(undos.count() + redos.count(), 0);

    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&editor, &out);
    manager.undoCommand(0);
    manager.redoCommand(0);
    QCOMPARE(editor.toPlainText(), QStringLiteral("one two"));
    QCOMPARE(undos.count(), 1);
    QCOMPARE(redos.count(), 1);
    // The forwarded undo carries screen 0, as passed to undoCommand.
    QCOMPARE(undos.first().at(0).toInt(), 0);

    // An editor that goes away while focused is forgotten.
    auto* passing = new QPlainTextEdit;
    QCoreApplication::sendEvent(passing, &in);
    delete passing;
    manager.undoCommand(0);
    QCOMPARE(undos.count(), 2);
}

LUMORA_TEST_MAIN(HistoryTest)
#include "tst_history.moc"
