/*
 * Exercises the text annotation item alone and inside a drawing scene. It covers how text is
 * broken to a frame width, cut at a length cap and clipped to the frame height, and how the item
 * rotates with the scene and mirrors. It also checks how edits and font changes land in the undo
 * history. Standalone items are made by replaying a drag through the begin, continue and end
 * drawing calls, while scene tests drive the same drag through the scene's mouse handlers or a hub
 * rig's client signals. Two helpers give independent answers: a slow reference line breaker, and a
 * check that compares a text's drawn path with a copy laid out in a frame of near-unlimited
 * height.
 */
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "engine/itemmemento.h"
#include "engine/simpleannottext.h"
#include "support/enginefixtures.h"
#include "support/hubfixtures.h"
#include "support/testmain.h"

#include <QFontMetricsF>
#include <QSignalSpy>

using testsupport::HistorySpy;
using testsupport::StyleAnswers;

namespace {
// Fixed family at 14 points; the font-size checks below compare against 14.
QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(14);
    return font;
}

// A text item with a frame dragged from `frame`, outside any scene.
std::unique_ptr<SimpleAnnotText> framedText(const QRectF& frame)
{
    // The font is set before the drag, and the three drawing calls run in order, with the release
    // at the last moved point.
    auto text = std::make_unique<SimpleAnnotText>();
    text->setFontItem(testFont());
    text->beginDrawByMouse(frame.topLeft());
    text->continueDrawByMouse(frame.bottomRight(), false);
    text->endDrawByMouse(frame.bottomRight());
    return text;
}

// The line breaking measured the slow way: every prefix of the line measured anew.
QStringList referenceBreaks(const QString& text, double limit, const QFontMetricsF& metrics)
{
    // Width is the plain sum of per-character advances, the same measure the item's fast breaker
    // is handed in the test below.
    auto width = [&](const QString& s) {
        double w = 0;
        for (const QChar c : s)
            w += metrics.horizontalAdvance(c);
        return w;
    };
    QStringList out;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // simplified() trims the ends and collapses inner whitespace runs to one space, so "  a
        // b  c  " becomes "a b c"; a blank line stays as an empty entry.
        const QString line = raw.simplified();
        // Strictly less: a line exactly as wide as the limit falls into the loop, which breaks
        // only on a strictly greater width, so it still comes out whole.
        if (width(line) < limit) {
            out << line;
            continue;
        }
        int s = 0;
        // Greedy break on characters, not words: when the run from s through i passes the limit,
        // the run up to i-1 is emitted and i starts the next. For "WWWW" at limit 1 every pair is
        // too wide, so each W gets its own line even though a single W is wider than the limit.
        for (int i = 1; i < line.size(); ++i) {
            if (width(line.mid(s, i - s + 1)) > limit) {
                out << line.mid(s, i - s);
                s = i;
            }
        }
        // Emits the tail left after the last break.
        if (s < line.size())
            out << line.mid(s);
    }
    return out;
}
// True when the text shows every line it has: the same glyphs as in a frame of no limit.
bool allLinesDrawn(const SimpleAnnotText& text)
{
    // Copy of the item's state whose frame keeps the same top-left and width but is 1e6 high, so
    // no line can fall below it.
    ItemMemento unlimited(*text.getMemento());
    const QRectF frame = text.boundingRectWithoutRotate();
    unlimited.textFramePath = QPainterPath();
    unlimited.textFramePath.addRect(QRectF(frame.topLeft(), QSizeF(frame.width(), 1e6)));
    SimpleAnnotText reference;
    reference.setMemento(&unlimited);
    reference.findMaxLetterWidth(reference.text());
    reference.recalcPath();
    // Equal element counts mean the framed item draws the same glyph outlines as the unlimited
    // copy, so no line was dropped for lack of height.
    return text.drawPath().elementCount() == reference.drawPath().elementCount();
}
}  // namespace

class TextItemTest : public QObject
{
    Q_OBJECT
private slots:
    void textIsCutAtTheCap();
    void lineBreaksAgreeWithTheRule_data();
    void lineBreaksAgreeWithTheRule();
    void linesBelowTheFrameAreDropped();
    void smallFrameGrowsToOneLetter();
    void textOfNoSizeLaysOutNothing();
    void creationFollowsTheSceneRotation_data();
    void creationFollowsTheSceneRotation();
    void mirrorWriteModes();
    void mirrorTwiceRestores();
    void opacityIsTruncated();
    void resizeRebreaksWithoutChangingTheFont();
    void editCommitsOneUndoPairAndEmptiedTextIsDeleted();
    void newFontGrowsTheFrameInOneUndoStep_data();
    void newFontGrowsTheFrameInOneUndoStep();
};

void TextItemTest::textIsCutAtTheCap()
{
    // The stored text itself is cut from 9000 to 8000 characters, not just what fits the 400 x 300
    // frame.
    auto text = framedText(QRectF(0, 0, 400, 300));
    text->setText(QString(9000, QLatin1Char('a')));
    QCOMPARE(text->text().size(), 8000);
}

void TextItemTest::lineBreaksAgreeWithTheRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("limit");
    // Built with the same layout font and per-character sum as the reference, so wordWidth is
    // exactly the reference width of "Wonderful".
    const QFontMetricsF m(SimpleAnnotText::layoutFont(testFont()));
    const QString word = QStringLiteral("Wonderful");
    double wordWidth = 0;
    for (const QChar c : word)
        wordWidth += m.horizontalAdvance(c);
    // Half the width must split the word. Exactly the width keeps it whole, since a break needs a
    // strictly greater width. 0.01 less makes the full word too wide while eight letters still
    // fit, so it breaks before the final "l".
    QTest::newRow("over-wide word") << word << wordWidth / 2;
    QTest::newRow("exactly at the limit") << word << wordWidth;
    QTest::newRow("just under the word") << word << wordWidth - 0.01;
    QTest::newRow("spaces collapse") << QStringLiteral("  a   b  c  ") << 1000.0;
    QTest::newRow("several lines") << QStringLiteral("one two three\n\nfour five six seven") << 60.0;
    QTest::newRow("one letter per line") << QStringLiteral("WWWW") << 1.0;
    // 2000 x's with one space at index 7, so nearly all of it is one unbroken run that must be
    // split on characters.
    QTest::newRow("long text") << QString(2000, QLatin1Char('x')).replace(7, 1, QLatin1Char(' ')) << 300.0;
}

void TextItemTest::lineBreaksAgreeWithTheRule()
{
    QFETCH(QString, text);
    QFETCH(double, limit);
    const QFontMetricsF m(SimpleAnnotText::layoutFont(testFont()));
    // The item's breaker is handed the advance function as a lambda, so both sides measure with
    // identical metrics.
    const QStringList fast = SimpleAnnotText::breakLines(text, limit, [&](QChar c) { return m.horizontalAdvance(c); });
    QCOMPARE(fast, referenceBreaks(text, limit, m));
    // Beyond matching the reference, three rows pin their outcome directly.
    if (QByteArray(QTest::currentDataTag()) == "exactly at the limit")
        QCOMPARE(fast.size(), 1);
    if (QByteArray(QTest::currentDataTag()) == "over-wide word")
        QVERIFY(fast.size() >= 2);
    if (QByteArray(QTest::currentDataTag()) == "spaces collapse")
        QCOMPARE(fast, QStringList{QStringLiteral("a b c")});
}

void TextItemTest::linesBelowTheFrameAreDropped()
{
    // Only what fits the 10-high frame is drawn, so its outline must be under half the height of
    // the same text in a 400-high frame.
    auto text = framedText(QRectF(0, 0, 400, 10));
    text->setText(QStringLiteral("first\nsecond\nthird"));
    const QRectF oneLine = text->drawPath().controlPointRect();
    QVERIFY(!oneLine.isEmpty());
    auto tall = framedText(QRectF(0, 0, 400, 400));
    tall->setText(QStringLiteral("first\nsecond\nthird"));
    QVERIFY(tall->drawPath().controlPointRect().height() > 2 * oneLine.height());
}

void TextItemTest::smallFrameGrowsToOneLetter()
{
    // A 2 x 2 drag is widened to minBoundingRect(), which is larger in both directions, and the
    // frame takes exactly that size.
    auto text = framedText(QRectF(10, 10, 2, 2));
    const QSizeF least = text->minBoundingRect();
    QVERIFY(least.width() > 2 && least.height() > 2);
    QCOMPARE(text->boundingRectWithoutRotate().size(), least);
}

void TextItemTest::textOfNoSizeLaysOutNothing()
{
    // A pasted text may carry a scale of zero: sizing its frame to the text finds no size.
    SimpleAnnotText text;
    text.setFontItem(testFont());
    text.setText(QStringLiteral("abc"));
    text.flashBoundingRect();
    // The zero scale keeps the stored text but leaves the frame empty.
    text.setInitSceneTransform(QTransform::fromScale(0, 0));
    QCOMPARE(text.text(), QStringLiteral("abc"));
    QVERIFY(text.boundingRectWithoutRotate().isEmpty());
}

void TextItemTest::creationFollowsTheSceneRotation_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<double>("textRotation");
    QTest::addColumn<double>("angle");
    // Rotation index r gives a stored text rotation of (360 - 90r) mod 360 and an item angle of
    // -90r; index 1 gives 270 and -90.
    QTest::newRow("0") << 0 << 0.0 << 0.0;
    QTest::newRow("90") << 1 << 270.0 << -90.0;
    QTest::newRow("180") << 2 << 180.0 << -180.0;
    QTest::newRow("270") << 3 << 90.0 << -270.0;
}

void TextItemTest::creationFollowsTheSceneRotation()
{
    QFETCH(int, rotation);
    QFETCH(double, textRotation);
    QFETCH(double, angle);
    DrawEngineScene scene;
    // The scene gets its transform manager and view size before the rotation and the drag.
    auto transforms = QSharedPointer<TransformManager>::create();
    scene.setTransformManager(transforms);
    transforms->setViewSize(QSize(800, 600));
    scene.sceneRotation(OrthogonalRotation(rotation));
    SimpleAnnotText text(&scene);
    text.setFontItem(testFont());
    text.beginDrawByMouse(QPointF(100, 100));
    text.continueDrawByMouse(QPointF(300, 200), false);
    text.endDrawByMouse(QPointF(300, 200));
    QCOMPARE(text.getMemento()->textRotation, textRotation);
    QCOMPARE(text.rotateAngle(), angle);
    text.setText(QStringLiteral("Hello"));
    // The rotated item still yields a non-empty outline once it has text.
    QVERIFY(!text.drawPath().isEmpty());
}

void TextItemTest::mirrorWriteModes()
{
    DrawEngineScene scene;
    // With the scene mirrored, the write mode decides the item's mirror flag: Normal leaves it
    // off, KeepMirrorState sets it.
    scene.setMirrorToScene(true);
    SimpleAnnotText normal(&scene);
    normal.setDrawOnMirrorMode(TextMirrorWriteMode(TextMirrorWriteMode::Normal));
    normal.setText(QStringLiteral("abc"));
    QVERIFY(!normal.getMemento()->mirror);
    SimpleAnnotText kept(&scene);
    kept.setDrawOnMirrorMode(TextMirrorWriteMode(TextMirrorWriteMode::KeepMirrorState));
    kept.setText(QStringLiteral("abc"));
    QVERIFY(kept.getMemento()->mirror);
}

void TextItemTest::mirrorTwiceRestores()
{
    auto text = framedText(QRectF(50, 50, 300, 100));
    text->setText(QStringLiteral("Mirror me"));
    const QPainterPath before = text->drawPath();
    // The same arguments both times: the first call moves the outline within the 800 x 600 area,
    // the second returns it to the exact original bounds.
    text->setMirror(true, QSizeF(800, 600));
    QVERIFY(text->drawPath().controlPointRect() != before.controlPointRect());
    text->setMirror(true, QSizeF(800, 600));
    QCOMPARE(text->drawPath().controlPointRect(), before.controlPointRect());
}

void TextItemTest::opacityIsTruncated()
{
    SimpleAnnotText text;
    // 29, 57 and 58 come back one lower, while 50 round-trips exactly.
    for (int percent : {29, 57, 58}) {
        text.setDefaultOpacity(percent);
        QCOMPARE(text.defaultOpacity(), percent - 1);
    }
    text.setDefaultOpacity(50);
    QCOMPARE(text.defaultOpacity(), 50);
}

void TextItemTest::resizeRebreaksWithoutChangingTheFont()
{
    auto text = framedText(QRectF(0, 0, 600, 400));
    text->setText(QStringLiteral("one two three four five six"));
    const double wide = text->drawPath().controlPointRect().height();
    // Squeezing the width to a quarter rebreaks the words onto more lines, so the outline grows
    // taller, while the font stays at 14 points.
    text->setTransformItem(QTransform::fromScale(0.25, 1));
    QVERIFY(text->drawPath().controlPointRect().height() > wide);
    QCOMPARE(text->fontItem().pointSizeF(), 14.0);
}

void TextItemTest::editCommitsOneUndoPairAndEmptiedTextIsDeleted()
{
    DrawEngineScene scene;
    auto transforms = QSharedPointer<TransformManager>::create();
    scene.setTransformManager(transforms);
    transforms->setViewSize(QSize(800, 600));
    // Fixtures are attached to the scene before any input; the history summary is compared as text
    // below.
    HistorySpy history(&scene);
    StyleAnswers style(&scene);
    QSignalSpy shown(&scene, &DrawEngineScene::showEditText);
    SimpleAnnotText prototype;
    // The prototype selects the text tool. The press, move and release then draw the frame, and
    // the release emits one request to open an editor.
    scene.drawItemTypeChange(&prototype, DrawEngineScene::Draw);
    scene.mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier, 0);
    scene.mouseMoveMulti2({{0, {QPointF(300, 200)}}}, Qt::LeftButton, Qt::NoModifier);
    scene.mouseRelease(QPointF(300, 200), Qt::NoButton, Qt::NoModifier, 0);
    QCOMPARE(shown.count(), 1);
    // Drawing the empty frame records nothing; the first text does.
    QCOMPARE(history.summary(), QString());
    // The editor signal's first argument is the item id that updateText addresses.
    const int id = shown.at(0).at(0).toInt();

    scene.updateText(id, QStringLiteral("Hello"));
    QCOMPARE(history.summary(), QStringLiteral("2/2"));
    // A text-tool press on the text opens it again; a changed letter is one change pair.
    const QPointF onText = scene.viewToAnnotationTransform().inverted().map(
        scene.sceneItems().front()->drawPath().controlPointRect().center());
    // The outline is in annotation coordinates, so its center is mapped back through the inverse
    // view transform to get a press position on the text.
    scene.mousePress(onText, Qt::LeftButton, Qt::NoModifier, 0);
    QCOMPARE(shown.count(), 2);
    scene.updateText(id, QStringLiteral("Hallo"));
    QCOMPARE(history.summary(), QStringLiteral("2/2 4/1 4/2"));
    // The same text again records nothing; emptied text deletes the block with an undo pair.
    scene.updateText(id, QStringLiteral("Hallo"));
    QCOMPARE(history.summary(), QStringLiteral("2/2 4/1 4/2"));
    scene.updateText(id, QString());
    QVERIFY(scene.sceneItems().empty());
    QCOMPARE(history.summary(), QStringLiteral("2/2 4/1 4/2 2/1 3/2"));
}

void TextItemTest::newFontGrowsTheFrameInOneUndoStep_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("grows");
    // 45 and 30 points must make the frame taller and 10 points must not, covering both a two-line
    // text and a single line that wraps.
    QTest::newRow("two lines at 45") << QStringLiteral("First line here\nSecond line") << 45.0 << true;
    QTest::newRow("a line that wraps at 30") << QStringLiteral("one two three four five six seven") << 30.0 << true;
    QTest::newRow("smaller keeps the frame") << QStringLiteral("First line here\nSecond line") << 10.0 << false;
}

void TextItemTest::newFontGrowsTheFrameInOneUndoStep()
{
    QFETCH(QString, words);
    QFETCH(double, size);
    QFETCH(bool, grows);
    testsupport::HubRig rig;
    // The text size setting is 14, so the new item starts at the size the comparisons below
    // expect.
    rig.settings->settings()->setValue(SGroup::Text + QLatin1Char('/') + SKey::Size, 14);
    DrawEngineScene* scene = rig.scene();
    QSignalSpy opened(&rig.guiServer, &GuiInterface::showEditText);
    // textSelected picks the text tool for the drag that follows.
    emit rig.client.textSelected();
    scene->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier, 0);
    scene->mouseMoveMulti2({{0, {QPointF(400, 160)}}}, Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(QPointF(400, 160), Qt::NoButton, Qt::NoModifier, 0);
    QCOMPARE(opened.count(), 1);
    emit rig.client.updateText(opened.first().at(0).toInt(), words);
    auto* text = dynamic_cast<SimpleAnnotText*>(scene->sceneItems().front());
    QVERIFY(text);
    const QFont font = text->fontItem();
    QCOMPARE(font.pointSizeF(), 14.0);
    const QRectF frameBefore = text->boundingRectWithoutRotate();
    // Baseline: at 14 points the frame already shows every line.
    QVERIFY(allLinesDrawn(*text));

    // Chosen in the object options: the toolbar sends the font, then commits when it closes.
    emit rig.client.selectionTools();
    const QPointF onText = scene->viewToAnnotationTransform().inverted().map(text->drawPath().controlPointRect().center());
    // A press and release on the text with the selection tool selects it.
    scene->mousePress(onText, Qt::LeftButton, Qt::NoModifier, 0);
    scene->mouseRelease(onText, Qt::NoButton, Qt::NoModifier, 0);
    QCOMPARE(scene->selectedItem(), text);
    QFont larger = font;
    larger.setPointSizeF(size);
    // fontChange is followed by commitObjectState, and the single undo below must revert both the
    // font and the grown frame.
    emit rig.client.fontChange(larger);
    emit rig.client.commitObjectState();
    const QRectF frame = text->boundingRectWithoutRotate();
    // The frame grows only downward: top-left and width stay, and height rises for 45 and 30
    // points but not for 10.
    QCOMPARE(frame.topLeft(), frameBefore.topLeft());
    QCOMPARE(frame.width(), frameBefore.width());
    QCOMPARE(frame.height() > frameBefore.height(), grows);
    QVERIFY(allLinesDrawn(*text));
    // Deselected, it still shows every line.
    scene->mousePress(QPointF(780, 580), Qt::LeftButton, Qt::NoModifier, 0);
    scene->mouseRelease(QPointF(780, 580), Qt::NoButton, Qt::NoModifier, 0);
    // (780, 580) lies away from the text, so the click clears the selection.
    QCOMPARE(scene->selectedItem(), nullptr);
    QVERIFY(allLinesDrawn(*text));

    // One undo takes the font and the frame back; one redo brings both.
    emit rig.client.undoCommand();
    // The item is fetched from the scene again after undo rather than reusing the old pointer.
    text = dynamic_cast<SimpleAnnotText*>(scene->sceneItems().front());
    QCOMPARE(text->fontItem().pointSizeF(), 14.0);
    QCOMPARE(text->boundingRectWithoutRotate(), frameBefore);
    QVERIFY(allLinesDrawn(*text));
    emit rig.client.redoCommand();
    text = dynamic_cast<SimpleAnnotText*>(scene->sceneItems().front());
    QCOMPARE(text->fontItem().pointSizeF(), size);
    // Redo returns exactly the frame measured after the font change.
    QCOMPARE(text->boundingRectWithoutRotate(), frame);
    QVERIFY(allLinesDrawn(*text));
}

LUMORA_TEST_MAIN(TextItemTest)
#include "tst_textitem.moc"
