/*
 * Checks cursor loading and cursor choice for the view. Hot-spot text and files are parsed through
 * CursorImage, and the bundled pictures are loaded at one and two times. CursorManager is driven
 * through a GuiClient's setCustomCursor, setAnnotItemCursor and save/restore signals, and the
 * result is read back from a plain QWidget's cursor. CursorSetHelper is checked on its own for how
 * it renumbers a frame's handle from item rotation, scene rotation and mirroring. It is then
 * chained before the manager and fed rotation and mirroring through an EngineClient, to show the
 * cursor shape that reaches the view.
 */
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "engine/cursorsethelper.h"
#include "view/cursorimage.h"
#include "view/cursormanager.h"

#include "support/testmain.h"

#include <QMetaEnum>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

using Kinds = QList<int>;

// The bundled pictures are told apart by their hot spots.
QString cursorName(const QCursor& cursor)
{
    // Bitmap cursors carry no shape name, so the hot spot is the only thing that separates the
    // four bundled pictures. Any other bitmap is reported with its coordinates, so a failing
    // comparison shows what came instead.
    if (cursor.shape() == Qt::BitmapCursor) {
        const QPoint spot = cursor.hotSpot();
        if (spot == QPoint(0, 23))
            return QStringLiteral("pen");
        if (spot == QPoint(8, 23))
            return QStringLiteral("eraser");
        if (spot == QPoint(0, 0))
            return QStringLiteral("select");
        if (spot == QPoint(12, 12))
            return QStringLiteral("cross");
        return QStringLiteral("bitmap %1,%2").arg(spot.x()).arg(spot.y());
    }
    // Standard shapes become their enum key, e.g. Qt::SizeFDiagCursor gives "SizeFDiagCursor",
    // which is what the expected strings in the data rows match.
    return QString::fromLatin1(QMetaEnum::fromType<Qt::CursorShape>().valueToKey(cursor.shape()));
}

// Counts how often the widget's cursor is set.
class CursorChangeCounter : public QObject
{
public:
    // The filter is installed on construction and counts from then on, so cursor changes made
    // before the counter exists are not counted.
    explicit CursorChangeCounter(QWidget* widget) { widget->installEventFilter(this); }
    int changes = 0;

protected:
    // Returning false lets every event go on to the widget unchanged; only the count is taken.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::CursorChange)
            ++changes;
        return false;
    }
};

// An upright 100 x 50 frame as the selection frame reports it: top-left, top-right,
// bottom-right, bottom-left.
TransformParameter uprightFrame(int kind, int index)
{
    TransformParameter frame;
    frame.kind = kind;
    frame.index = index;
    // Corners go clockwise from the origin, so corner 2 is the bottom-right (100, 50) that
    // resizeShapeFromFrame shifts to skew or collapse the frame.
    frame.corners[0] = QPointF(0, 0);
    frame.corners[1] = QPointF(100, 0);
    frame.corners[2] = QPointF(100, 50);
    frame.corners[3] = QPointF(0, 50);
    return frame;
}

// The handles in the order the selection frame numbers them: corners 0 to 3 of kind 0,
// then sides 0 to 3 of kind 1.
enum Handle { TopLeft, TopRight, BottomRight, BottomLeft, TopSide, RightSide, BottomSide, LeftSide };

TransformParameter handleFrame(Handle handle)
{
    // Kind 0 is used for corners and kind 1 for sides, and the index within the kind is the handle
    // modulo 4: RightSide (5) gives kind 1, index 1.
    return uprightFrame(handle < TopSide ? 0 : 1, handle % 4);
}

void sendMouse(QWidget* view, QEvent::Type type, Qt::MouseButton button)
{
    // On a press the buttons held are the button itself, and on a release none, as after a real
    // release. The position only needs to lie somewhere inside the view.
    QMouseEvent event(type, QPointF(5, 5), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

// A view with its cursor manager listening on a notification client.
struct CursorRig {
    // Declared first so the view already exists when the manager's initializer makes it the
    // parent; the view then owns and deletes the manager.
    QWidget view;
    GuiClient gui;
    CursorManager* manager = new CursorManager(MessageBus{}, &view);
    // Once attached here, the manager reacts to this client's signals; every test that uses the
    // rig emits on rig.gui.
    CursorRig() { manager->setGuiClient(&gui); }
    QString shown() const { return cursorName(view.cursor()); }
};

}  // namespace

// Needed so the shape and handle columns can carry these enum types through QTest data.
Q_DECLARE_METATYPE(Qt::CursorShape)
Q_DECLARE_METATYPE(Handle)

class TestCursors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void hotSpotText_data();
    void hotSpotText();
    void hotSpotFileFallsBackToTopLeftSilently_data();
    void hotSpotFileFallsBackToTopLeftSilently();
    void missingPictureGivesArrow();
    void bundledPicturesAtOneAndTwoTimes_data();
    void bundledPicturesAtOneAndTwoTimes();

    void startsWithOpenHandAndFollowsKinds_data();
    void startsWithOpenHandAndFollowsKinds();
    void pressedCursor_data();
    void pressedCursor();
    void viewIsTouchedOnlyWhenTheCursorChanges();
    void hiddenCursorIgnoresHandles();
    void savedCursorsComeBack();
    void resizeShapeFromFrame_data();
    void resizeShapeFromFrame();

    void handleIndexOnScreen_data();
    void handleIndexOnScreen();
    void helperFollowsBusAndLetsGo();
    void resizeCursorFollowsItemSceneAndMirror_data();
    void resizeCursorFollowsItemSceneAndMirror();
};

void TestCursors::initTestCase()
{
    // Registered so QSignalSpy can record and hand back the CursorTypes and TransformParameter
    // arguments of the helper's and the client's signals.
    qRegisterMetaType<CursorTypes>();
    qRegisterMetaType<TransformParameter>();
}

void TestCursors::hotSpotText_data()
{
    // Every row parses against a 24 x 24 picture, so valid coordinates run from 0 to 23 on each
    // axis.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QPoint>("hotSpot");

    QTest::newRow("plain") << QByteArray("8,23") << QPoint(8, 23);
    QTest::newRow("closing CR LF") << QByteArray("0,23\r\n") << QPoint(0, 23);
    QTest::newRow("spaces around the numbers") << QByteArray(" 3 ,\t4 ") << QPoint(3, 4);
    // The length 6 keeps the zero byte and what follows it in the array. The parse stops at that
    // byte and reads only "5,6".
    QTest::newRow("text ends at a zero byte") << QByteArray("5,6\0,7", 6) << QPoint(5, 6);
    QTest::newRow("last pixel") << QByteArray("23,23") << QPoint(23, 23);
    // Empty or blank text falls back to the top-left corner (0, 0).
    QTest::newRow("empty") << QByteArray() << QPoint(0, 0);
    QTest::newRow("only white space") << QByteArray(" \r\n") << QPoint(0, 0);
    // A wrong separator or a third number rejects the whole text, so both coordinates are 0.
    QTest::newRow("semicolon") << QByteArray("7;23") << QPoint(0, 0);
    QTest::newRow("three numbers") << QByteArray("1,2,3") << QPoint(0, 0);
    // A coordinate that is not a whole number in int range becomes 0 on its own while the other
    // keeps its value, as in this and the next three rows.
    QTest::newRow("a word for x") << QByteArray("x,4") << QPoint(0, 4);
    QTest::newRow("a fraction for x") << QByteArray("1.5,4") << QPoint(0, 4);
    QTest::newRow("missing y") << QByteArray("4,") << QPoint(4, 0);
    QTest::newRow("huge x") << QByteArray("99999999999,1") << QPoint(0, 1);
    // A point outside the picture is rejected as a whole: x = 24 is one past the last column 23,
    // and y = -1 lies above row 0.
    QTest::newRow("beyond the right edge") << QByteArray("24,3") << QPoint(0, 0);
    QTest::newRow("above the top") << QByteArray("3,-1") << QPoint(0, 0);
    QTest::newRow("binary junk") << QByteArray("\xff\xfe,\x01") << QPoint(0, 0);
}

void TestCursors::hotSpotText()
{
    QFETCH(QByteArray, text);
    QFETCH(QPoint, hotSpot);

    QCOMPARE(CursorImage::parseHotSpot(text, QSize(24, 24)), hotSpot);
}

void TestCursors::hotSpotFileFallsBackToTopLeftSilently_data()
{
    QTest::addColumn<QByteArray>("content");  // "-" for no file at all

    QTest::newRow("missing file") << QByteArray("-");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("malformed") << QByteArray("12 23");
    // The picture here is 24 x 20, so (30, 30) lies outside it on both axes.
    QTest::newRow("outside the picture") << QByteArray("30,30");
    QTest::newRow("far too large") << QByteArray(4096, '1');
}

void TestCursors::hotSpotFileFallsBackToTopLeftSilently()
{
    QFETCH(QByteArray, content);

    // A fresh directory per row keeps a file from one row out of the next; with "-" the path is
    // never written.
    QTemporaryDir dir;
    const QString path = dir.filePath("pen.png.hotspot");
    if (content != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Static because the handler must be a plain function pointer, which a capturing lambda cannot
    // be. It is cleared because it survives from row to row.
    static QStringList logged;
    logged.clear();
    // Every message goes to the list during the two reads, so the final comparison proves that
    // neither read logs anything at all, not just no warnings. The previous handler is put back
    // before any QCOMPARE can return early.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    const QPoint fromFile = CursorImage::readHotSpot(path, QSize(24, 20));
    // An empty path stands for no hot-spot file at all, and it must also give the top-left corner.
    const QPoint withoutFile = CursorImage::readHotSpot(QString(), QSize(24, 20));
    qInstallMessageHandler(previous);
    QCOMPARE(fromFile, QPoint(0, 0));
    QCOMPARE(withoutFile, QPoint(0, 0));
    QCOMPARE(logged, QStringList());
}

void TestCursors::missingPictureGivesArrow()
{
    // The warning must name the picture and mention the arrow; QTest fails the test if an expected
    // message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no-such-picture.png.*arrow"));
    const QCursor cursor = CursorManagerBase::loadCursor(":/Resources/cursors/no-such-picture.png");
    QCOMPARE(cursor.shape(), Qt::ArrowCursor);
}

void TestCursors::bundledPicturesAtOneAndTwoTimes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("hotSpot");

    QTest::newRow("eraser") << "eraser" << QPoint(8, 23);
    QTest::newRow("cross") << "cross" << QPoint(12, 12);
    QTest::newRow("pen") << "pen" << QPoint(0, 23);
    QTest::newRow("select") << "select" << QPoint(0, 0);
}

void TestCursors::bundledPicturesAtOneAndTwoTimes()
{
    QFETCH(QString, name);
    QFETCH(QPoint, hotSpot);

    const QString image = ":/Resources/cursors/" + name + ".png";
    // At ratio 2 the pixmap doubles to 48 x 48 device pixels, while the reported hot spot stays in
    // logical pixels.
    for (const qreal ratio : {1.0, 2.0}) {
        const QCursor cursor = CursorImage::load(image, image + ".hotspot", ratio);
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), hotSpot);
        QCOMPARE(cursor.pixmap().devicePixelRatio(), ratio);
        QCOMPARE(cursor.pixmap().size(), QSize(24, 24) * ratio);
        // The hot spot lies on the drawing, not on a transparent pixel far from it.
        const QImage picture = cursor.pixmap().toImage();
        int opaqueNear = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                // The hot spot is scaled to device pixels, so the pen at 2x is checked around (0,
                // 46). Points of the 5 x 5 window that fall outside the picture are skipped by the
                // contains check.
                const QPoint p = hotSpot * ratio + QPoint(dx, dy);
                if (picture.rect().contains(p) && qAlpha(picture.pixel(p)) > 0)
                    ++opaqueNear;
            }
        QVERIFY2(opaqueNear > 0, qPrintable(QStringLiteral("nothing drawn at the hot spot at %1x").arg(ratio)));
    }
}

void TestCursors::startsWithOpenHandAndFollowsKinds_data()
{
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<QString>("shown");

    // With no kind sent, the view shows the open hand.
    QTest::newRow("start") << Kinds{} << "OpenHandCursor";
    QTest::newRow("pen") << Kinds{CursorTypes::Pen} << "pen";
    QTest::newRow("eraser") << Kinds{CursorTypes::Eraser} << "eraser";
    QTest::newRow("select") << Kinds{CursorTypes::Select} << "select";
    // The text and snapshot-area tools show the same bundled cross picture.
    QTest::newRow("text tool shares the cross") << Kinds{CursorTypes::Text} << "cross";
    QTest::newRow("snapshot area") << Kinds{CursorTypes::SnapFree} << "cross";
    QTest::newRow("move zone") << Kinds{CursorTypes::Move} << "SizeAllCursor";
    // Hidden and Arrow keep showing when a tool kind arrives after them. The tool is still
    // remembered for Restore, as the restore rows show.
    QTest::newRow("hidden stays over a tool") << Kinds{CursorTypes::Hidden, CursorTypes::Pen} << "BlankCursor";
    QTest::newRow("arrow stays over a tool") << Kinds{CursorTypes::Arrow, CursorTypes::Eraser} << "ArrowCursor";
    QTest::newRow("restore brings the tool chosen meanwhile")
        << Kinds{CursorTypes::Hidden, CursorTypes::Pen, CursorTypes::Restore} << "pen";
    QTest::newRow("restore brings the start tool") << Kinds{CursorTypes::Arrow, CursorTypes::Restore}
                                                   << "OpenHandCursor";
    // Restore returns to the last tool, select, not to the Move kind sent after it.
    QTest::newRow("restore skips a non-tool kind")
        << Kinds{CursorTypes::Select, CursorTypes::Move, CursorTypes::Restore} << "select";
    // 42 is a value outside the enum; it maps to the arrow and logs a warning.
    QTest::newRow("unknown kind is an arrow") << Kinds{42} << "ArrowCursor";
}

void TestCursors::startsWithOpenHandAndFollowsKinds()
{
    QFETCH(Kinds, kinds);
    QFETCH(QString, shown);

    CursorRig rig;
    // ignoreMessage must come before the emit that logs the warning. Only rows that send 42 expect
    // it, since an expected message that never arrives fails the row.
    if (kinds.contains(42))
        QTest::ignoreMessage(QtWarningMsg, "Can not find cousot type: 42");
    for (const int kind : kinds)
        emit rig.gui.setCustomCursor(kind, 0);
    QCOMPARE(rig.shown(), shown);
}

void TestCursors::pressedCursor_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("whilePressed");
    QTest::addColumn<QString>("afterRelease");

    // Only the left button closes the hand; the right button leaves the pan cursor as it is.
    QTest::newRow("pan, left") << int(CursorTypes::Pan) << int(Qt::LeftButton) << "ClosedHandCursor"
                               << "OpenHandCursor";
    QTest::newRow("pan, right") << int(CursorTypes::Pan) << int(Qt::RightButton) << "OpenHandCursor"
                                << "OpenHandCursor";
    // Move and Drag both grab with the closed hand and fall back to the size-all arrows on
    // release, while a tool picture such as the pen does not change on press.
    QTest::newRow("move, left") << int(CursorTypes::Move) << int(Qt::LeftButton) << "ClosedHandCursor"
                                << "SizeAllCursor";
    QTest::newRow("drag, left") << int(CursorTypes::Drag) << int(Qt::LeftButton) << "ClosedHandCursor"
                                << "SizeAllCursor";
    QTest::newRow("pen, left") << int(CursorTypes::Pen) << int(Qt::LeftButton) << "pen" << "pen";
}

void TestCursors::pressedCursor()
{
    QFETCH(int, kind);
    QFETCH(int, button);
    QFETCH(QString, whilePressed);
    QFETCH(QString, afterRelease);

    CursorRig rig;
    emit rig.gui.setCustomCursor(kind, 0);
    sendMouse(&rig.view, QEvent::MouseButtonPress, Qt::MouseButton(button));
    QCOMPARE(rig.shown(), whilePressed);
    sendMouse(&rig.view, QEvent::MouseButtonRelease, Qt::MouseButton(button));
    QCOMPARE(rig.shown(), afterRelease);
}

void TestCursors::viewIsTouchedOnlyWhenTheCursorChanges()
{
    CursorRig rig;
    // The counter is attached after the rig is built, so whatever the rig set at start is not
    // counted.
    CursorChangeCounter counter(&rig.view);

    emit rig.gui.setCustomCursor(CursorTypes::Pen, 0);
    emit rig.gui.setCustomCursor(CursorTypes::Pen, 0);
    // Sending the pen twice sets the cursor only once.
    QCOMPARE(counter.changes, 1);

    // Hovering over the handles: every mouse move repeats the request.
    emit rig.gui.setAnnotItemCursor(CursorTypes::Resize, handleFrame(TopLeft), 0);
    QCOMPARE(rig.shown(), "SizeFDiagCursor");
    QCOMPARE(counter.changes, 2);
    emit rig.gui.setAnnotItemCursor(CursorTypes::Resize, handleFrame(TopLeft), 0);
    emit rig.gui.setAnnotItemCursor(CursorTypes::Resize, handleFrame(BottomRight), 0);
    // The repeat and the bottom-right corner both map to SizeFDiagCursor, which is already shown,
    // so the view is not touched again.
    QCOMPARE(counter.changes, 2);
    emit rig.gui.setAnnotItemCursor(CursorTypes::Resize, handleFrame(TopRight), 0);
    QCOMPARE(rig.shown(), "SizeBDiagCursor");
    QCOMPARE(counter.changes, 3);
    // The move zones share their look.
    emit rig.gui.setAnnotItemCursor(CursorTypes::Move, handleFrame(TopLeft), 0);
    emit rig.gui.setAnnotItemCursor(CursorTypes::Drag, handleFrame(TopLeft), 0);
    // Move changes the shape to SizeAllCursor (count 3 to 4); Drag looks the same, so the count
    // stays at 4.
    QCOMPARE(counter.changes, 4);
}

void TestCursors::hiddenCursorIgnoresHandles()
{
    CursorRig rig;
    emit rig.gui.setCustomCursor(CursorTypes::Hidden, 0);
    emit rig.gui.setAnnotItemCursor(CursorTypes::Resize, handleFrame(TopLeft), 0);
    emit rig.gui.setAnnotItemCursor(CursorTypes::Move, handleFrame(TopLeft), 0);
    // While the cursor is hidden, neither a resize nor a move handle replaces the blank cursor.
    QCOMPARE(rig.shown(), "BlankCursor");

    // The presenter tools' arrow gives way to a handle.
    emit rig.gui.setCustomCursor(CursorTypes::Restore, 0);
    // Restore ends the hidden state before the arrow is chosen.
    emit rig.gui.setCustomCursor(CursorTypes::Arrow, 0);
    emit rig.gui.setAnnotItemCursor(CursorTypes::Resize, handleFrame(RightSide), 0);
    // The right side of an upright frame gives the horizontal arrows.
    QCOMPARE(rig.shown(), "SizeHorCursor");
}

void TestCursors::savedCursorsComeBack()
{
    CursorRig rig;
    emit rig.gui.setCustomCursor(CursorTypes::Pen, 0);
    emit rig.gui.saveCursor();
    emit rig.gui.setCustomCursor(CursorTypes::Arrow, 0);
    QCOMPARE(rig.shown(), "ArrowCursor");
    // refreshSaveCursor brings back the cursor stored by saveCursor, and the manager's current
    // type follows it, not just the picture.
    emit rig.gui.refreshSaveCursor();
    QCOMPARE(rig.shown(), "pen");
    QCOMPARE(int(rig.manager->currentType()), int(CursorTypes::Pen));
}

void TestCursors::resizeShapeFromFrame_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("shift");  // added to the bottom-right corner
    QTest::addColumn<Qt::CursorShape>("shape");

    // With no shift the frame is the upright 100 x 50 one. The row names give the direction in
    // which the handle's edge or diagonal runs, and a side handle takes the arrows at right angles
    // to its edge.
    QTest::newRow("top side") << 1 << 0 << QPointF() << Qt::SizeVerCursor;
    QTest::newRow("right side") << 1 << 1 << QPointF() << Qt::SizeHorCursor;
    QTest::newRow("bottom side runs leftward: 180 degrees") << 1 << 2 << QPointF(0, 0) << Qt::SizeVerCursor;
    QTest::newRow("left side runs upward: -90 degrees") << 1 << 3 << QPointF() << Qt::SizeHorCursor;
    QTest::newRow("diagonal down to the right") << 0 << 0 << QPointF() << Qt::SizeFDiagCursor;
    QTest::newRow("diagonal up to the right") << 0 << 1 << QPointF() << Qt::SizeBDiagCursor;
    // The diagonals that fall to the right, at corners 0 and 2, show SizeFDiagCursor; the rising
    // one at corner 1 shows SizeBDiagCursor.
    QTest::newRow("diagonal up to the left") << 0 << 2 << QPointF() << Qt::SizeFDiagCursor;
    // Index 7 is past the four corners and is answered as the last corner pair, which gives the
    // rising diagonal.
    QTest::newRow("handle out of range uses the last pair") << 0 << 7 << QPointF() << Qt::SizeBDiagCursor;
    // Shifting corner 2 by (-100, -50) puts it on (0, 0), on top of corner 0. With no diagonal
    // left, the answer is the vertical arrows, as it is for a NaN coordinate.
    QTest::newRow("collapsed diagonal") << 0 << 0 << QPointF(-100, -50) << Qt::SizeVerCursor;
    QTest::newRow("not a number") << 0 << 0 << QPointF(qQNaN(), 0) << Qt::SizeVerCursor;
}

void TestCursors::resizeShapeFromFrame()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QPointF, shift);
    QFETCH(Qt::CursorShape, shape);

    QWidget view;
    CursorManager manager(MessageBus{}, &view);
    TransformParameter frame = uprightFrame(kind, index);
    // Only corner 2 is moved, which is why every shift column is measured against the bottom-right
    // corner.
    frame.corners[2] += shift;
    // The entry returned for the kind must carry the same shape for both the released and the
    // pressed look.
    const auto cursor = manager.calkResizeCursor(CursorTypes::Resize, frame);
    QCOMPARE(int(cursor->type), int(CursorTypes::Resize));
    QCOMPARE(cursor->normal.shape(), shape);
    QCOMPARE(cursor->pressed.shape(), shape);
}

void TestCursors::handleIndexOnScreen_data()
{
    QTest::addColumn<double>("itemRotation");
    QTest::addColumn<int>("sceneRotation");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<Kinds>("indices");  // what 0, 1, 2, 3 become

    QTest::newRow("upright") << 0.0 << 0 << false << Kinds{0, 1, 2, 3};
    QTest::newRow("item 45 degrees stays") << 45.0 << 0 << false << Kinds{0, 1, 2, 3};
    // Item rotation snaps to the nearest quarter turn, with 45 rounding down. At 46 the handles
    // move one step, and 0 becomes 3.
    QTest::newRow("item 46 degrees turns") << 46.0 << 0 << false << Kinds{3, 0, 1, 2};
    // Negative angles wrap into 0..360: -30 is 330, which is nearest a full turn, so nothing
    // moves; -400 is likewise 320.
    QTest::newRow("item -30 is 330") << -30.0 << 0 << false << Kinds{0, 1, 2, 3};
    QTest::newRow("item 180") << 180.0 << 0 << false << Kinds{2, 3, 0, 1};
    QTest::newRow("item 270") << 270.0 << 0 << false << Kinds{1, 2, 3, 0};
    // Each scene quarter turn adds 90 to the item angle before snapping: 300 + 90 = 390, which
    // wraps to 30 and stays.
    QTest::newRow("item 300 in a view turned once wraps to 30") << 300.0 << 1 << false << Kinds{0, 1, 2, 3};
    QTest::newRow("view turned once") << 0.0 << 1 << false << Kinds{3, 0, 1, 2};
    QTest::newRow("view turned three times") << 0.0 << 3 << false << Kinds{1, 2, 3, 0};
    QTest::newRow("item -400 is 320") << -400.0 << 0 << false << Kinds{0, 1, 2, 3};
    // A NaN item angle counts as no item rotation, which leaves only the scene's two quarter
    // turns.
    QTest::newRow("item rotation not a number") << qQNaN() << 2 << false << Kinds{2, 3, 0, 1};
    // Mirroring swaps each corner with the opposite one, 0 with 2 and 1 with 3. Applied after one
    // scene turn, it turns 3, 0, 1, 2 into 1, 2, 3, 0.
    QTest::newRow("mirrored") << 0.0 << 0 << true << Kinds{2, 3, 0, 1};
    QTest::newRow("mirrored, view turned once") << 0.0 << 1 << true << Kinds{1, 2, 3, 0};
}

void TestCursors::handleIndexOnScreen()
{
    QFETCH(double, itemRotation);
    QFETCH(int, sceneRotation);
    QFETCH(bool, mirrored);
    QFETCH(Kinds, indices);

    CursorSetHelper helper;
    helper.setSceneRotation(sceneRotation);
    helper.setMirrorScene(mirrored);
    QSignalSpy sent(&helper, &CursorSetHelper::setAnnotItemCursor);
    // Indices 4 and -1 are outside the four corners and come through unchanged, which the tail of
    // the expected list checks.
    for (int index : {0, 1, 2, 3, 4, -1})
        helper.setAnnotItemCursorHelper(CursorTypes::Resize, uprightFrame(0, index), 0, itemRotation);
    // Every call emits once, so six calls give six signals.
    QCOMPARE(sent.size(), 6);
    Kinds got;
    for (const QList<QVariant>& call : sent) {
        const auto param = call.at(1).value<TransformParameter>();
        // The helper renumbers the handle but passes the frame's corners on untouched.
        QCOMPARE(param.corners[2], QPointF(100, 50));
        got << param.index;
    }
    QCOMPARE(got, indices + Kinds({4, -1}));
}

void TestCursors::helperFollowsBusAndLetsGo()
{
    EngineClient engine;
    GuiClient gui;
    CursorSetHelper helper;
    helper.setEngineInterface(&engine);
    helper.setGuiInterface(&gui);
    // As the engine hub wires it.
    connect(&engine, &EngineInterface::enableLaser, &helper, &CursorSetHelper::forbitChangeCursor);
    QSignalSpy received(&gui, &GuiInterface::setAnnotItemCursor);
    // Reads the handle index from the frame argument of the newest signal on the client.
    const auto lastIndex = [&] { return received.last().at(1).value<TransformParameter>().index; };

    // One scene quarter turn from the engine renumbers the top-left corner 0 as 3.
    emit engine.setSceneRotation(OrthogonalRotation(1));
    helper.setAnnotItemCursorHelper(CursorTypes::Resize, uprightFrame(0, 0));
    QCOMPARE(lastIndex(), 3);

    // With the laser on nothing at all is passed on, not even the arrow.
    emit engine.enableLaser(true);
    helper.setAnnotItemCursorHelper(CursorTypes::Resize, uprightFrame(0, 0));
    helper.setAnnotItemCursorHelper(CursorTypes::Restore, uprightFrame(0, 0));
    // Both calls were swallowed, so only the first signal is on record.
    QCOMPARE(received.size(), 1);
    emit engine.enableLaser(false);
    // With the laser off again, even a Restore passes.
    helper.setAnnotItemCursorHelper(CursorTypes::Restore, uprightFrame(0, 0));
    QCOMPARE(received.size(), 2);

    // Detached from the commands, it keeps the last rotation.
    helper.setEngineInterface(nullptr);
    // Neither the rotation back to 0 nor the mirroring reaches the helper, so corner 0 still
    // becomes 3, as under one scene turn.
    emit engine.setSceneRotation(OrthogonalRotation(0));
    emit engine.setMirrorScene(true);
    helper.setAnnotItemCursorHelper(CursorTypes::Resize, uprightFrame(0, 0));
    QCOMPARE(received.size(), 3);
    QCOMPARE(lastIndex(), 3);

    // With no client attached, the helper emits nothing on the old one.
    helper.setGuiInterface(nullptr);
    helper.setAnnotItemCursorHelper(CursorTypes::Resize, uprightFrame(0, 0));
    QCOMPARE(received.size(), 3);
}

void TestCursors::resizeCursorFollowsItemSceneAndMirror_data()
{
    QTest::addColumn<Handle>("handle");
    QTest::addColumn<double>("itemRotation");
    QTest::addColumn<int>("sceneRotation");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<Qt::CursorShape>("shape");

    // The frame comes upright; what counts is where the handle lies on screen. A mirrored
    // scene mirrors its items itself, so the frame already comes mirrored.
    QTest::newRow("top-left corner") << TopLeft << 0.0 << 0 << false << Qt::SizeFDiagCursor;
    QTest::newRow("top-right corner") << TopRight << 0.0 << 0 << false << Qt::SizeBDiagCursor;
    QTest::newRow("bottom-left corner") << BottomLeft << 0.0 << 0 << false << Qt::SizeBDiagCursor;
    QTest::newRow("top side") << TopSide << 0.0 << 0 << false << Qt::SizeVerCursor;
    QTest::newRow("left side") << LeftSide << 0.0 << 0 << false << Qt::SizeHorCursor;
    QTest::newRow("item turned 30: corner keeps its diagonal") << TopLeft << 30.0 << 0 << false
                                                              << Qt::SizeFDiagCursor;
    // An item quarter turn renumbers corner 0 as 3, the bottom-left index, which the bottom-left
    // row shows on the rising diagonal.
    QTest::newRow("item turned 90: corner ends top right") << TopLeft << 90.0 << 0 << false << Qt::SizeBDiagCursor;
    QTest::newRow("item turned 90: top side ends right") << TopSide << 90.0 << 0 << false << Qt::SizeHorCursor;
    QTest::newRow("item turned -60: corner ends bottom left")
        << TopLeft << -60.0 << 0 << false << Qt::SizeBDiagCursor;
    QTest::newRow("item turned 180: bottom side ends on top") << BottomSide << 180.0 << 0 << false
                                                              << Qt::SizeVerCursor;
    // One scene turn moves the top-right index 1 to 0, the falling diagonal; the right side
    // likewise takes the place of the top side.
    QTest::newRow("view turned 90: corner") << TopRight << 0.0 << 1 << false << Qt::SizeFDiagCursor;
    QTest::newRow("view turned 90: side") << RightSide << 0.0 << 1 << false << Qt::SizeVerCursor;
    // 90 + 270 makes a full turn, so the top-left corner keeps its falling diagonal.
    QTest::newRow("view turned 270 and item 90 cancel") << TopLeft << 90.0 << 3 << false << Qt::SizeFDiagCursor;
    QTest::newRow("view turned 180") << LeftSide << 0.0 << 2 << false << Qt::SizeHorCursor;
    // Mirroring takes the top-right index 1 to 3, still on the rising diagonal, and takes the top
    // side to the bottom side, still with vertical arrows.
    QTest::newRow("mirrored: corner") << TopRight << 0.0 << 0 << true << Qt::SizeBDiagCursor;
    QTest::newRow("mirrored: side") << TopSide << 0.0 << 0 << true << Qt::SizeVerCursor;
    QTest::newRow("mirrored, view turned 90") << TopLeft << 0.0 << 1 << true << Qt::SizeBDiagCursor;
    QTest::newRow("mirrored, item turned 90") << LeftSide << 90.0 << 0 << true << Qt::SizeVerCursor;
}

void TestCursors::resizeCursorFollowsItemSceneAndMirror()
{
    QFETCH(Handle, handle);
    QFETCH(double, itemRotation);
    QFETCH(int, sceneRotation);
    QFETCH(bool, mirrored);
    QFETCH(Qt::CursorShape, shape);

    // Commands -> helper -> notification client -> cursor manager -> view, as in the program.
    EngineClient engine;
    CursorRig rig;
    CursorSetHelper helper;
    helper.setEngineInterface(&engine);
    helper.setGuiInterface(&rig.gui);
    // The helper takes rotation and mirroring from these engine signals and uses the values it
    // holds when the handle request arrives.
    emit engine.setSceneRotation(OrthogonalRotation(sceneRotation));
    emit engine.setMirrorScene(mirrored);

    helper.setAnnotItemCursorHelper(CursorTypes::Resize, handleFrame(handle), 0, itemRotation);
    // Every expected shape is a standard one, so the shape is compared directly rather than
    // through cursorName.
    QCOMPARE(rig.view.cursor().shape(), shape);
    QCOMPARE(int(rig.manager->currentType()), int(CursorTypes::Resize));

    // Leaving the handles brings back the tool.
    helper.setAnnotItemCursorHelper(CursorTypes::Restore, handleFrame(handle), 0, itemRotation);
    // No tool was chosen, so Restore returns to the starting open hand.
    QCOMPARE(rig.view.cursor().shape(), Qt::OpenHandCursor);
}

LUMORA_TEST_MAIN(TestCursors)
#include "tst_cursors.moc"
