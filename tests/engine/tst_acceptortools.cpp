/*
 * Drives the annotation hub's tool slots through the client's signals and checks the resulting
 * prototype, pen, brush, font and scene work mode. Values come back through the drawItemChange
 * signal and the scene's getActual queries. Each test gets a fresh HubRig from init, whose
 * connection records the last tool, the last mode and a count of tool changes in three fields.
 * cleanup destroys the rig, so no signal from one test reaches the next. The picture tests write
 * PNG files into temporary directories, including hand-built files that carry only a header, to
 * check how the image tool reads, scales and refuses pictures.
 */
#include "engine/annotguiproxyacceptor.h"
#include "engine/drawenginescene.h"
#include "engine/simpleannotarrow.h"
#include "engine/simpleannotellipse.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannotline.h"
#include "engine/simpleannotpen.h"
#include "engine/simpleannotrect.h"
#include "engine/simpleannottext.h"
#include "engine/simpleannottriangle.h"

#include "support/enginefixtures.h"
#include "support/hubfixtures.h"
#include "support/largepng.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

namespace {

using testsupport::HubRig;
using ToolCommand = std::function<void(EngineClient&)>;

// Computes the standard reflected CRC-32 that PNG chunk checksums use, one bit at a time. The
// register starts at all ones and the result is inverted at the end. For each bit, 0u - (crc & 1u)
// is all ones when the low bit is set and zero otherwise, so the polynomial is folded in only for
// a set bit, without a branch.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char byte : data) {
        // Converting to quint8 first makes a byte above 0x7f enter as 0x80 to 0xff instead of
        // being sign-extended into the upper bits of the register.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header announces `width` x `height` but whose picture data is missing.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The checksum covers the chunk type together with its data, so the whole IHDR chunk is
    // gathered in one array before crc32 runs over it.
    QByteArray chunk("IHDR");
    // PNG stores width and height big-endian, hence the swap before the raw bytes are appended.
    const quint32 size[2] = {qToBigEndian(width), qToBigEndian(height)};
    chunk.append(reinterpret_cast<const char*>(size), sizeof(size));
    chunk.append(QByteArray::fromHex("0806000000"));
    const quint32 crc = qToBigEndian(crc32(chunk));
    // The file is the fixed leading bytes, this one chunk and its checksum, and nothing after, so
    // a reader learns the size but finds no picture data.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d");
    png.append(chunk);
    png.append(reinterpret_cast<const char*>(&crc), sizeof(crc));
    return png;
}

// Returns the full path, or an empty string when the file cannot be opened or fewer bytes than
// given are written; callers check for that with isEmpty.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

// QImage::save picks the encoding from the name's suffix; an empty string again marks failure.
QString writePicture(const QTemporaryDir& dir, const QString& name, const QSize& size, const QColor& color)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(color);
    const QString path = dir.filePath(name);
    return picture.save(path) ? path : QString();
}

}  // namespace

// Registering the callable type lets QTest::addColumn and QFETCH carry one command per data row.
Q_DECLARE_METATYPE(ToolCommand)

class TestAcceptorTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolChoicesTakePenAndModeFromSettings_data();
    void toolChoicesTakePenAndModeFromSettings();
    void shapesFollowTheCurrentGroup();
    void filledShapesHaveNoOutline();
    void sceneQuestionsAreAnsweredPerKind();
    void hubWithoutSettingsAnswersDefaults();
    void propertyChangesReachTheScene();
    void noneSelectedNeedsAView();
    void deselectObjectOnlyHidesTheToolbar();
    void pictureToolReadsAndChecksTheFile();
    void refusedPictureToolSaysWhy();
    void largePictureIsScaledDownOnReading();
    void singlePressPlacesThePictureLater();

private:
    // Rebuilt by init for each test and destroyed by cleanup.
    std::unique_ptr<HubRig> rig;
    // Not owned; the prototype from the latest drawItemChange, or null when the chosen tool has
    // none.
    const ItemInterface* lastTool = nullptr;
    DrawEngineScene::WorkMode lastMode = DrawEngineScene::None;
    // Counts drawItemChange emissions, so a test can prove that a refused choice emitted none.
    int toolChanges = 0;
};

void TestAcceptorTools::init()
{
    rig = std::make_unique<HubRig>();
    lastTool = nullptr;
    lastMode = DrawEngineScene::None;
    toolChanges = 0;
    // The lambda's context object is this, and the hub dies with the rig, so the connection never
    // outlives either of them.
    connect(rig->hub.get(), &AnnotGuiProxyAcceptor::drawItemChange, this,
            [this](const ItemInterface* tool, DrawEngineScene::WorkMode mode) {
                lastTool = tool;
                lastMode = mode;
                ++toolChanges;
            });
}

void TestAcceptorTools::cleanup()
{
    // Destroying the hub here also drops the connection made in init, before the next test builds
    // its own rig.
    rig.reset();
}

// Each row pairs a tool's client signal with the kind number of the expected prototype, the scene
// mode, and the pen width and alpha that the default settings give.
void TestAcceptorTools::toolChoicesTakePenAndModeFromSettings_data()
{
    QTest::addColumn<ToolCommand>("command");
    QTest::addColumn<int>("kind");  // -1: no prototype
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");  // -1: not checked
    QTest::addColumn<int>("alpha");

    QTest::newRow("pen") << ToolCommand([](EngineClient& c) { emit c.penSelected(); }) << 3 << 2 << 40 << 254;
    QTest::newRow("highlighter") << ToolCommand([](EngineClient& c) { emit c.highlighterSelected(); }) << 4 << 2
                                 << 40 << 102;
    QTest::newRow("line") << ToolCommand([](EngineClient& c) { emit c.lineSelected(); }) << 5 << 2 << 40 << 254;
    QTest::newRow("arrow") << ToolCommand([](EngineClient& c) { emit c.arrowSelected(); }) << 6 << 2 << 40 << 254;
    QTest::newRow("rect") << ToolCommand([](EngineClient& c) { emit c.rectSelected(); }) << 2 << 2 << 40 << 254;
    QTest::newRow("triangle") << ToolCommand([](EngineClient& c) { emit c.trangleSelected(); }) << 1 << 2 << 40
                              << 254;
    QTest::newRow("ellipse") << ToolCommand([](EngineClient& c) { emit c.ellipseSelected(); }) << 7 << 2 << 40
                             << 254;
    QTest::newRow("text") << ToolCommand([](EngineClient& c) { emit c.textSelected(); }) << 8 << 2 << -1 << -1;
    QTest::newRow("select") << ToolCommand([](EngineClient& c) { emit c.selectionTools(); }) << -1 << 3 << -1 << -1;
    QTest::newRow("eraser") << ToolCommand([](EngineClient& c) { emit c.eraseSelectedTEST(); }) << -1 << 5 << -1
                            << -1;
    QTest::newRow("delete by click") << ToolCommand([](EngineClient& c) { emit c.eraseobjectSelectedTEST(); }) << -1
                                     << 6 << -1 << -1;
    QTest::newRow("clear all") << ToolCommand([](EngineClient& c) { emit c.eraseallSelectedTEST(); }) << -1 << 7
                               << -1 << -1;
}

void TestAcceptorTools::toolChoicesTakePenAndModeFromSettings()
{
    QFETCH(ToolCommand, command);
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, width);
    QFETCH(int, alpha);

    // A single command must cause exactly one tool change, and the mode carried by the signal must
    // equal the scene's own mode.
    command(rig->client);
    QCOMPARE(toolChanges, 1);
    QCOMPARE(int(lastMode), mode);
    QCOMPARE(int(rig->scene()->workMode()), mode);
    // Rows with kind -1 expect no prototype, and the pen checks after this point would dereference
    // null.
    if (kind == -1) {
        QVERIFY(!lastTool);
        return;
    }
    QVERIFY(lastTool);
    QCOMPARE(lastTool->typeItem(), kind);
    // Text has a prototype, but its pen is not checked.
    if (width == -1)
        return;
    const QPen pen = lastTool->penItem();
    QCOMPARE(pen.width(), width);
    QCOMPARE(pen.color().alpha(), alpha);
    QCOMPARE(pen.capStyle(), Qt::RoundCap);
    QCOMPARE(pen.joinStyle(), Qt::RoundJoin);
}

// The rectangle takes the pen of the current group: after the highlighter, yellow with alpha 102
// and no brush; after the pen, blue with alpha 254.
void TestAcceptorTools::shapesFollowTheCurrentGroup()
{
    emit rig->client.highlighterSelected();
    QCOMPARE(rig->hub->currentGroup(), QStringLiteral("hilighter"));
    emit rig->client.rectSelected();
    QCOMPARE(rig->hub->rectTool()->penItem().color(), QColor(255, 255, 0, 102));
    QCOMPARE(rig->hub->rectTool()->brushItem(), QBrush());
    QPen answered;
    // getActualPen fills the reference it is given. Kind 2 is the rectangle's number from the tool
    // rows, and the answer carries the highlighter group's alpha.
    emit rig->scene()->getActualPen(answered, 2);
    QCOMPARE(answered.color().alpha(), 102);

    emit rig->client.penSelected();
    QCOMPARE(rig->hub->currentGroup(), QStringLiteral("pen"));
    emit rig->client.rectSelected();
    QCOMPARE(rig->hub->rectTool()->penItem().color(), QColor(0, 0, 255, 254));
}

void TestAcceptorTools::filledShapesHaveNoOutline()
{
    // The filled form reuses the ellipse prototype and moves the colour from the pen to a solid
    // brush.
    emit rig->client.ellipseFilledSelected();
    QCOMPARE(lastTool, rig->hub->ellipseTool());
    QCOMPARE(lastTool->penItem().style(), Qt::NoPen);
    QCOMPARE(lastTool->brushItem().style(), Qt::SolidPattern);
    QCOMPARE(lastTool->brushItem().color(), QColor(0, 0, 255, 254));

    // Choosing the outline form again brings the pen back and drops the fill.
    emit rig->client.ellipseSelected();
    QCOMPARE(lastTool->penItem().width(), 40);
    QCOMPARE(lastTool->brushItem().style(), Qt::NoBrush);
}

void TestAcceptorTools::sceneQuestionsAreAnsweredPerKind()
{
    // Values are written straight into the store after the hub was built, and the queries below
    // still see them.
    QSettings* store = rig->settings->settings();
    store->setValue("pen/size", 2);
    store->setValue("hilighter/size", 0);  // 0 counts as 1
    store->setValue("hilighter/opacity", 50);
    store->setValue("text/bold", true);
    store->setValue("text/italic", true);

    QPen pen;
    emit rig->scene()->getActualPen(pen, 3);
    // Pen size 2 gives width 10, and highlighter size 0, read as 1, gives 5: five pixels per size
    // step.
    QCOMPARE(pen.width(), 10);
    emit rig->scene()->getActualPen(pen, 4);
    QCOMPARE(pen.width(), 5);
    // Opacity 50 gives alpha 127, which is half of 255 with the fraction dropped.
    QCOMPARE(pen.color().alpha(), 127);
    emit rig->scene()->getActualEraser(pen);
    QCOMPARE(pen.width(), 75);

    QBrush brush;
    emit rig->scene()->getActualBrush(brush, 4);
    QCOMPARE(brush.style(), Qt::SolidPattern);
    QCOMPARE(brush.color(), QColor(255, 255, 0, 127));

    QFont font;
    emit rig->scene()->getActualFont(font);
    QCOMPARE(font.family(), QStringLiteral("Roboto"));
    QCOMPARE(font.pointSize(), 14);
    // 75 is Qt's bold weight, which comes from text/bold.
    QCOMPARE(font.weight(), 75);
    QVERIFY(font.italic());
    QVERIFY(!font.underline());

    QColor textColor;
    emit rig->scene()->getActualTextColor(textColor);
    QCOMPARE(textColor, QColor(Qt::black));
    qreal opacity = -1;
    emit rig->scene()->getActualTextOpacity(opacity);
    QCOMPARE(opacity, 100.0);
}

void TestAcceptorTools::hubWithoutSettingsAnswersDefaults()
{
    // With a null settings object the hub still answers each query, overwriting the argument with
    // an empty value.
    AnnotGuiProxyAcceptor bare(nullptr);
    // Each argument starts non-default, so the checks prove it was overwritten rather than left
    // alone.
    QPen pen(Qt::red, 7);
    bare.getActualPen(pen, 3);
    QCOMPARE(pen.width(), QPen().width());
    QVERIFY(!pen.color().isValid());
    QFont font("Courier", 30);
    bare.getActualFont(font);
    QCOMPARE(font, QFont());
    QColor color(Qt::red);
    bare.getActualTextColor(color);
    QVERIFY(!color.isValid());
    qreal opacity = 50;
    bare.getActualTextOpacity(opacity);
    QCOMPARE(opacity, 0.0);
}

void TestAcceptorTools::propertyChangesReachTheScene()
{
    // value(0).value(0) yields an empty QVariant when no signal arrived, so a missing emission
    // fails the comparison instead of indexing past the list.
    QSignalSpy width(rig->hub.get(), &AnnotGuiProxyAcceptor::changeSelectedItempenWidth);
    QSignalSpy opacity(rig->hub.get(), &AnnotGuiProxyAcceptor::changeSelectedItemPenOpacity);
    QSignalSpy color(rig->hub.get(), &AnnotGuiProxyAcceptor::changeSelectedItemColor);
    emit rig->client.penWidthChange(3.0);
    emit rig->client.opacityChanged(60.0);
    emit rig->client.colorChange(Qt::green);
    // Width 3 from the toolbar arrives as 15, the same factor of five that the settings queries
    // use.
    QCOMPARE(width.value(0).value(0).toDouble(), 15.0);
    QCOMPARE(opacity.value(0).value(0).toDouble(), 60.0);
    QCOMPARE(color.value(0).value(0).value<QColor>(), QColor(Qt::green));

    // A selected item takes the change; deleting it through the bus removes it.
    DrawEngineScene* scene = rig->scene();
    auto* item = testsupport::RectItem::make(QRectF(0, 0, 400, 300), QPen(Qt::red, 10));
    scene->addItem(item);
    scene->selectItem(item);
    emit rig->client.colorChange(Qt::blue);
    QCOMPARE(item->defaultColor(), QColor(Qt::blue));
    // deleteObject removes the selected item, which leaves the scene empty.
    emit rig->client.deleteObject();
    QVERIFY(scene->sceneItems().empty());
}

void TestAcceptorTools::noneSelectedNeedsAView()
{
    emit rig->client.penSelected();
    // Without a view, noneSelected does nothing, so the pen's Draw mode stays.
    rig->hub->setView(nullptr);
    emit rig->client.noneSelected();
    QCOMPARE(rig->scene()->workMode(), DrawEngineScene::Draw);

    rig->hub->setView(&rig->view);
    // With the view back, the same signal deselects once, clears the mode and reports a null tool.
    QSignalSpy deselect(rig->hub.get(), &AnnotGuiProxyAcceptor::deselectItems);
    emit rig->client.noneSelected();
    QCOMPARE(deselect.count(), 1);
    QCOMPARE(rig->scene()->workMode(), DrawEngineScene::None);
    QVERIFY(!lastTool);
}

void TestAcceptorTools::deselectObjectOnlyHidesTheToolbar()
{
    QSignalSpy hidden(&rig->guiServer, &GuiInterface::hideObjectToolBar);
    QSignalSpy deselect(rig->hub.get(), &AnnotGuiProxyAcceptor::deselectItems);
    // The argument 3 is not passed on: the toolbar is hidden with 0, and no deselection follows.
    emit rig->client.deselectObject(3);
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(hidden.at(0).at(0).toInt(), 0);
    QCOMPARE(deselect.count(), 0);
}

void TestAcceptorTools::pictureToolReadsAndChecksTheFile()
{
    QTemporaryDir dir;
    const QString good = writePicture(dir, "good.png", QSize(30, 20), Qt::red);
    const QString text = writeFile(dir, "notes.png", "not a picture at all");
    // The two header-only files test two refusals: one announces a size over the cap, the other a
    // small size whose picture data is missing.
    const QString huge = writeFile(dir, "huge.png", pngHeaderOnly(30000, 30000));
    const QString truncated = writeFile(dir, "truncated.png", pngHeaderOnly(40, 40));
    QVERIFY(!good.isEmpty() && !text.isEmpty() && !huge.isEmpty() && !truncated.isEmpty());

    // A readable file is kept premultiplied, whatever format it was saved in.
    emit rig->client.imageSelected(good);
    QCOMPARE(lastTool, rig->hub->imageTool());
    QCOMPARE(lastMode, DrawEngineScene::Draw);
    QCOMPARE(rig->hub->imageTool()->image().size(), QSize(30, 20));
    QCOMPARE(rig->hub->imageTool()->image().format(), QImage::Format_ARGB32_Premultiplied);

    // Choosing the select tool first shows that a refused file leaves the mode at Select and keeps
    // the earlier 30 x 20 picture.
    emit rig->client.selectionTools();
    for (const QString& bad : {text, huge, truncated, dir.filePath("missing.png")}) {
        emit rig->client.imageSelected(bad);
        QCOMPARE(rig->scene()->workMode(), DrawEngineScene::Select);
        QCOMPARE(rig->hub->imageTool()->image().size(), QSize(30, 20));
    }
    // One change for the good picture and one for the select tool; the four refused files add
    // none.
    QCOMPARE(toolChanges, 2);
}

void TestAcceptorTools::refusedPictureToolSaysWhy()
{
    QTemporaryDir dir;
    const QString huge = writeFile(dir, "huge.png", testsupport::largePng(30000, 30000, false));
    const QString text = writeFile(dir, "notes.png", "not a picture at all");
    const QString good = writePicture(dir, "good.png", QSize(30, 20), Qt::red);
    QVERIFY(!huge.isEmpty() && !text.isEmpty() && !good.isEmpty());
    QSignalSpy refused(&rig->guiServer, &GuiInterface::picturesRefused);

    // The words of a refused drop, once per choice; the tool is not chosen.
    emit rig->client.imageSelected(huge);
    emit rig->client.imageSelected(text);
    QCOMPARE(toolChanges, 0);
    QCOMPARE(refused.count(), 2);
    // Each message shows the path with the platform's separators; for a picture that is too large,
    // it also gives the size read from the header.
    QCOMPARE(refused.at(0).first().toStringList(),
             QStringList{QDir::toNativeSeparators(huge) + " was not inserted: the picture is too large (30000 × 30000 pixels)."});
    QCOMPARE(refused.at(1).first().toStringList(),
             QStringList{QDir::toNativeSeparators(text) + " was not inserted: it is not a picture this program can read."});

    // A picture that can be read says nothing.
    emit rig->client.imageSelected(good);
    QCOMPARE(toolChanges, 1);
    QCOMPARE(refused.count(), 2);
}

void TestAcceptorTools::largePictureIsScaledDownOnReading()
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, "wide.png", QSize(400, 100), Qt::blue);
    QVERIFY(!path.isEmpty());
    // Ten thousand pixels at most: the 400 x 100 picture is read as 200 x 50.
    const QImage scaled = AnnotGuiProxyAcceptor::readToolPicture(path, 10000);
    QCOMPARE(scaled.size(), QSize(200, 50));
    // The centre pixel keeps the fill colour after scaling.
    QCOMPARE(scaled.pixelColor(100, 25), QColor(Qt::blue));
    // More than four times the limit is not read at all.
    QVERIFY(AnnotGuiProxyAcceptor::readToolPicture(path, 9999).isNull());
    // Without a limit argument, the default cap leaves a 400 x 100 picture at full size.
    QCOMPARE(AnnotGuiProxyAcceptor::readToolPicture(path).size(), QSize(400, 100));
}

void TestAcceptorTools::singlePressPlacesThePictureLater()
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, "stamp.png", QSize(40, 30), Qt::red);
    emit rig->client.imageSelected(path);
    DrawEngineScene* scene = rig->scene();
    // A press and release at one point places nothing at once.
    scene->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(scene->sceneItems().empty());
    // QTRY_COMPARE spins the event loop until the delayed placement adds the picture: kind 9,
    // marked as placed by click.
    QTRY_COMPARE(scene->sceneItems().size(), size_t(1));
    const ItemInterface* picture = scene->sceneItems().front();
    QCOMPARE(picture->typeItem(), 9);
    QCOMPARE(picture->drawType(), ItemInterface::PlacedByClick);

    // A placed picture is selected and the select tool taken: the image tool is chosen again.
    emit rig->client.imageSelected(path);
    // A drag creates the picture at once and sizes it with the drag.
    scene->mousePress(QPointF(200, 200), Qt::LeftButton, Qt::NoModifier);
    // Moving away from the press point makes it a drag, which starts an item under the mouse.
    scene->mouseMove(QPointF(300, 260), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(scene->drawingMouseItem());
    scene->mouseRelease(QPointF(300, 260), Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(scene->sceneItems().size(), size_t(2));
    QCOMPARE(scene->sceneItems().back()->drawType(), ItemInterface::DrawnByDrag);
    // Waiting 150 ms shows that the drag left no delayed placement behind to add a third picture.
    QTest::qWait(150);
    QCOMPARE(scene->sceneItems().size(), size_t(2));
}

LUMORA_TEST_MAIN(TestAcceptorTools)

#include "tst_acceptortools.moc"
