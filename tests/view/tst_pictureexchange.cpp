/*
 * Tests the view's picture exchange in both directions: dragging the composed picture out as a
 * JPEG file, and accepting drops into the scene. A drag-out test calls beginToDrag, captures the
 * tag carried by the getSnapshot request with a QSignalSpy, and answers by emitting takeSnapshot
 * on the gui server with that tag; the view then writes the file and calls execDrag.
 * RecordingViewport overrides execDrag so no platform drag loop runs: it records what would be
 * dragged and can replay enter, move and drop on itself. Drop tests build QMimeData by hand, send
 * the events straight to the view, and watch addObject on the engine client. init gives every test
 * a fresh view and an emptied drag-out folder, and cleanup deletes the view.
 */
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/objectposition.h"
#include "support/applicationfixture.h"
#include "support/picturechecks.h"
#include "view/dragoutfolder.h"
#include "view/presentercontrol.h"
#include "view/sceneviewport.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

namespace {

using testsupport::quarters;

// Shortcut to the application singleton, whose engine client, gui server and presenter control the
// tests spy on or drive.
CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

// A view whose file drag records what it would hand the window system instead of running
// the platform's drag loop.
class RecordingViewport : public SceneViewport
{
public:
    // Overwritten on each drag, so it holds the URLs of the latest drag only.
    QList<QUrl> draggedUrls;
    // Compared against the expected thumbnail, e.g. 122x70 for a 1600x900 picture; orientation is
    // kept for portrait pictures.
    QSize dragPixmapSize;
    // Tests wait on this with QTRY_COMPARE, because the drag may start only after further event
    // processing.
    int drags = 0;
    // Released over the view itself, as the window system delivers it: enter, move, drop.
    bool dropOnItself = false;
    // Set if either the enter or the move event was accepted, so acceptance on move alone still
    // counts.
    bool enterAccepted = false;
    bool dropAccepted = false;

protected:
    // Without dropOnItself this reports CopyAction, as an outside target taking the picture would.
    // With it, the drop's own action comes back if the view accepted it, and IgnoreAction
    // otherwise; the own-view test then expects the written file to be gone.
    Qt::DropAction execDrag(QDrag* drag) override
    {
        ++drags;
        draggedUrls = drag->mimeData()->urls();
        dragPixmapSize = drag->pixmap().size();
        if (!dropOnItself)
            return Qt::CopyAction;
        // Centre of the view, e.g. (320, 180) for 640x360; move and drop land 5 px further, at
        // (325, 185), like a pointer that moved a little.
        const QPoint at(width() / 2, height() / 2);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, drag->mimeData(), Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(this, &enter);
        enterAccepted = enter.isAccepted();
        QDragMoveEvent move(at + QPoint(5, 5), offered, drag->mimeData(), Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(this, &move);
        enterAccepted = enterAccepted || move.isAccepted();
        QDropEvent drop(at + QPoint(5, 5), offered, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        // Starting from ignored means isAccepted afterwards reflects only what the view's drop
        // handler decided.
        drop.ignore();
        QApplication::sendEvent(this, &drop);
        dropAccepted = drop.isAccepted();
        return dropAccepted ? drop.dropAction() : Qt::IgnoreAction;
    }
};

// Per-channel tolerance that absorbs JPEG compression loss, with alpha ignored. (200,0,0) against
// (220,10,5) passes, while a red difference of 24 fails because the test is strictly below 24.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 && qAbs(qBlue(a) - qBlue(b)) < 24;
}

// Masks off the file type and the setuid, setgid and sticky bits, so a private folder compares as
// 0700. A failed stat gives -1, which matches no expected mode.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

}  // namespace

class TestPictureExchange : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dragOutWritesComposedJpegIntoPrivateFolder_data();
    void dragOutWritesComposedJpegIntoPrivateFolder();
    void dragOutAnswersOnlyItsOwnRequest();
    void unwritablePictureStartsNoDrag();
    void dragOutDroppedOnItsOwnViewInsertsNothing();
    void folderIsClosedToOthersAndNamesNeverReused();
    void folderThatIsNotOursIsRefused();

    void dropPassesOnlyMatchingFilesAndTextAsCopy_data();
    void dropPassesOnlyMatchingFilesAndTextAsCopy();
    void nothingDropsWhileMagnifierOwnsTheMouse();

private:
    // Created in init and deleted in cleanup, so no test sees another test's view state.
    RecordingViewport* m_view = nullptr;
    // One directory lives as long as the test object, so files written by earlier data rows stay;
    // later rows overwrite the same names.
    QTemporaryDir m_sources;
};

void TestPictureExchange::init()
{
    m_view = new RecordingViewport;
    m_view->setServices(testsupport::uiServices());
    m_view->resize(640, 360);
    m_view->show();
    // Dragged pictures outlive the program: each test starts from an empty folder.
    QDir folder(m_view->dragOutFolder()->path());
    // Only plain files are removed, and a leftover that cannot be deleted fails the test before it
    // runs.
    for (const QString& name : folder.entryList(QDir::Files))
        QVERIFY(folder.remove(name));
}

void TestPictureExchange::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestPictureExchange::dragOutWritesComposedJpegIntoPrivateFolder_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("pixmap");

    QTest::newRow("landscape") << QSize(1600, 900) << QSize(122, 70);
    QTest::newRow("portrait") << QSize(900, 1600) << QSize(70, 122);
}

void TestPictureExchange::dragOutWritesComposedJpegIntoPrivateFolder()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, pixmap);

    // The first argument of each getSnapshot emission is the request tag that the answer must
    // carry.
    QSignalSpy requests(app()->_engineClient, &EngineInterface::getSnapshot);
    m_view->beginToDrag();
    QCOMPARE(requests.count(), 1);
    const QUuid tag = requests.at(0).at(0).toUuid();
    const QImage composed = quarters(picture);
    // The answer's id list starts with a random id and only then the tag, so the view must look
    // for its tag anywhere in the list.
    emit app()->_guiServer->takeSnapshot({QUuid::createUuid(), tag}, composed);

    // Waits, since the drag starts only after the answer has been handled.
    QTRY_COMPARE(m_view->drags, 1);
    QCOMPARE(m_view->draggedUrls.size(), 1);
    const QString file = m_view->draggedUrls.at(0).toLocalFile();
    QCOMPARE(file, m_view->lastDragFile());
    const QString folder = m_view->dragOutFolder()->path();
    // The file sits directly in the drag-out folder, not in a subfolder.
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
    // The folder must be exactly owner-only, and the file must grant nothing to group or others.
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(file) & 0077, 0);
    QCOMPARE(m_view->dragPixmapSize, pixmap);

    QImageReader reader(file);
    // The reader detects the format from the content, so this checks the bytes, not the file name.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage written = reader.read();
    QCOMPARE(written.size(), picture);
    // Four points, each 10 px inside one corner, e.g. (1590, 10) for the landscape row.
    for (const QPoint& corner : {QPoint(10, 10), QPoint(picture.width() - 10, 10), QPoint(10, picture.height() - 10),
             QPoint(picture.width() - 10, picture.height() - 10)})
        QVERIFY2(near(written.pixel(corner), composed.pixel(corner)), qPrintable(QStringLiteral("at %1,%2").arg(corner.x()).arg(corner.y())));

    // The file outlives the drag and the program, for a drop target that reads it late.
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    // After the simulated quit and the view's deletion, the file must still be readable at full
    // size.
    delete m_view;
    m_view = nullptr;
    QCOMPARE(QImageReader(file).size(), picture);
}

void TestPictureExchange::dragOutAnswersOnlyItsOwnRequest()
{
    QSignalSpy requests(app()->_engineClient, &EngineInterface::getSnapshot);
    // Two requests in a row, so the first is superseded before any answer comes.
    m_view->beginToDrag();
    m_view->beginToDrag();
    QCOMPARE(requests.count(), 2);
    const QUuid first = requests.at(0).at(0).toUuid();
    const QUuid second = requests.at(1).at(0).toUuid();

    // Answered before the engine's own (empty) pictures arrive from the event loop.
    emit app()->_guiServer->takeSnapshot({first}, quarters(QSize(64, 48)));
    // A tag the view never asked for must also be ignored.
    emit app()->_guiServer->takeSnapshot({QUuid::createUuid()}, quarters(QSize(64, 48)));
    // Neither the superseded first answer nor the foreign one produced a file.
    QVERIFY(m_view->lastDragFile().isEmpty());

    emit app()->_guiServer->takeSnapshot({second}, quarters(QSize(64, 48)));
    // A duplicate answer to the current request must not start a second drag.
    emit app()->_guiServer->takeSnapshot({second}, quarters(QSize(64, 48)));
    QTRY_COMPARE(m_view->drags, 1);
    // Lets any queued second drag run before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(m_view->drags, 1);
    // Exactly one file, from the one answered request.
    QCOMPARE(QDir(m_view->dragOutFolder()->path()).entryList(QDir::Files).size(), 1);
}

void TestPictureExchange::unwritablePictureStartsNoDrag()
{
    QSignalSpy requests(app()->_engineClient, &EngineInterface::getSnapshot);
    m_view->beginToDrag();
    // Registered before the empty picture is sent, because the expected warning must be known
    // before it is printed.
    QTest::ignoreMessage(QtWarningMsg, "No picture to drag out");
    emit app()->_guiServer->takeSnapshot({requests.at(0).at(0).toUuid()}, QImage());
    QCoreApplication::processEvents();
    // An empty image starts no drag and leaves no file behind.
    QCOMPARE(m_view->drags, 0);
    QVERIFY(m_view->lastDragFile().isEmpty());
}

void TestPictureExchange::dragOutDroppedOnItsOwnViewInsertsNothing()
{
    // A non-select tool is set first, so any switch to the select tool would show below.
    m_view->setTool(SceneViewport::PenTool);
    m_view->dropOnItself = true;
    QSignalSpy requests(app()->_engineClient, &EngineInterface::getSnapshot);
    QSignalSpy inserts(app()->_engineClient, &EngineInterface::addObject);
    QSignalSpy selectTool(app()->_guiServer, &GuiInterface::activateSelectTool);

    m_view->beginToDrag();
    QCOMPARE(requests.count(), 1);
    emit app()->_guiServer->takeSnapshot({requests.at(0).at(0).toUuid()}, quarters(QSize(640, 360)));
    QTRY_COMPARE(m_view->drags, 1);
    // Lets any deferred handling after the drag finish before the checks.
    QCoreApplication::processEvents();

    // The view refuses its own drag at every step: no insert, no tool switch, and the tool stays
    // the pen.
    QVERIFY(!m_view->enterAccepted);
    QVERIFY(!m_view->dropAccepted);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(selectTool.count(), 0);
    QCOMPARE(m_view->tool(), SceneViewport::PenTool);
    // Nobody took the picture: it is not left in the drag-out folder.
    QCOMPARE(QDir(m_view->dragOutFolder()->path()).entryList(QDir::Files), QStringList());
    QVERIFY(m_view->lastDragFile().isEmpty());
}

void TestPictureExchange::folderIsClosedToOthersAndNamesNeverReused()
{
    QTemporaryDir base;
    const QString path = base.filePath(QStringLiteral("drag-out"));
    QVERIFY(QDir().mkdir(path));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteOther));
    // Somebody else's file under the name the next picture would take is left alone.
    const QDateTime now(QDate(2026, 12, 13), QTime(7, 8, 9));
    {
        // This file takes the name the first picture at `now` would get, so the writer must choose
        // a suffix instead of overwriting it.
        QFile planted(path + QStringLiteral("/20261213_070809.jpg"));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("planted");
    }

    QStringList written;
    {
        DragOutFolder folder(path);
        // Two writes at the same instant: the first skips the taken base name and gets _1, and the
        // second finds _1 taken and gets _2.
        written << folder.writePicture(quarters(QSize(32, 32)), now) << folder.writePicture(quarters(QSize(32, 32)), now);
        QCOMPARE(modeOf(path), 0700);
        QCOMPARE(written, (QStringList{path + QStringLiteral("/20261213_070809_1.jpg"), path + QStringLiteral("/20261213_070809_2.jpg")}));
    }
    // The pictures stay when the folder object goes.
    for (const QString& file : written)
        QCOMPARE(QImageReader(file).format(), QByteArray("jpeg"));
    // The planted file keeps its content, so nothing was written over it.
    QFile planted(path + QStringLiteral("/20261213_070809.jpg"));
    QVERIFY(planted.open(QIODevice::ReadOnly));
    QCOMPARE(planted.readAll(), QByteArray("planted"));
}

void TestPictureExchange::folderThatIsNotOursIsRefused()
{
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    const QString path = base.filePath(QStringLiteral("drag-out"));
    // A link planted in place of the folder would send the pictures elsewhere.
    QVERIFY(QFile::link(elsewhere.path(), path));
    DragOutFolder folder(path);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a folder of this user")));
    // A refused write returns an empty path together with the warning.
    QVERIFY(folder.writePicture(quarters(QSize(32, 32))).isEmpty());
    // Nothing reached the link's target.
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
}

void TestPictureExchange::dropPassesOnlyMatchingFilesAndTextAsCopy_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("passedFiles");

    const int copyOrMove = int(Qt::CopyAction | Qt::MoveAction);
    // Suffixes match regardless of case (board.PNG). tiff counts as a picture, while txt and sh
    // are dropped from the list. Text alone is enough to accept, remote URLs are refused, and a
    // drop that can only move is refused.
    QTest::newRow("picture, move proposed") << QStringList{"board.PNG"} << QString() << false << copyOrMove << true
                                            << QStringList{"board.PNG"};
    QTest::newRow("picture among others") << QStringList{"notes.txt", "scan.tiff", "run.sh"} << QString() << false
                                          << copyOrMove << true << QStringList{"scan.tiff"};
    QTest::newRow("other suffix only") << QStringList{"notes.txt"} << QString() << false << copyOrMove << false
                                       << QStringList();
    QTest::newRow("other suffix with text") << QStringList{"notes.txt"} << "Hello" << false << copyOrMove << true
                                            << QStringList();
    QTest::newRow("text only") << QStringList() << "Hello" << false << copyOrMove << true << QStringList();
    QTest::newRow("remote picture") << QStringList{"board.png"} << QString() << true << copyOrMove << false
                                    << QStringList();
    QTest::newRow("move only offered") << QStringList{"board.png"} << QString() << false << int(Qt::MoveAction)
                                       << false << QStringList();
}

void TestPictureExchange::dropPassesOnlyMatchingFilesAndTextAsCopy()
{
    QFETCH(QStringList, files);
    QFETCH(QString, text);
    QFETCH(bool, remote);
    QFETCH(int, actions);
    QFETCH(bool, accepted);
    QFETCH(QStringList, passedFiles);

    QList<QUrl> urls;
    for (const QString& name : files) {
        const QString path = m_sources.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Every file holds PNG data whatever its name, so a refusal of notes.txt shows that the
        // filter goes by suffix, not by content.
        QVERIFY(quarters(QSize(16, 16)).save(&file, "PNG"));
        // Remote rows still create the local files, so only the URL scheme decides.
        urls << (remote ? QUrl(QStringLiteral("https://example.org/") + name) : QUrl::fromLocalFile(path));
    }
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    // A format of another program, which must not be passed on.
    data.setData(QStringLiteral("application/x-other-program"), QByteArray("private"));

    QList<QMimeData*> passed;
    QList<QRectF> places;
    // Every format is copied into a QMimeData owned by the test, so the checks after the drop do
    // not depend on the sender's object; qDeleteAll frees the copies at the end.
    QMetaObject::Connection spy = connect(app()->_engineClient, &EngineInterface::addObject, this,
        [&](const QMimeData& mime, const ObjectPosition& position, const QRectF& rect) {
            QCOMPARE(int(position), int(ObjectPosition::DropPoint));
            auto* copy = new QMimeData;
            for (const QString& format : mime.formats())
                copy->setData(format, mime.data(format));
            passed << copy;
            places << rect;
        });

    const QPoint at(120, 80);
    const Qt::DropActions possible(actions);
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Move is proposed on purpose; the view must turn it into Copy, as checked at 349-350.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(m_view, &enter);
    QCOMPARE(enter.isAccepted(), accepted);

    QDropEvent drop(at, possible, &data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    drop.ignore();
    QApplication::sendEvent(m_view, &drop);
    // Disconnected before any check can return early, because the lambda captures locals by
    // reference.
    disconnect(spy);
    QCOMPARE(drop.isAccepted(), accepted);

    if (accepted) {
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(passed.size(), 1);
        QList<QUrl> expected;
        for (const QString& name : passedFiles)
            expected << QUrl::fromLocalFile(m_sources.filePath(name));
        QCOMPARE(passed.at(0)->urls(), expected);
        QCOMPARE(passed.at(0)->hasFormat(QStringLiteral("text/plain")) ? passed.at(0)->text() : QString(), text);
        QVERIFY(!passed.at(0)->hasFormat(QStringLiteral("application/x-other-program")));
        // The rectangle is placed at the drop point with width and height of -1.
        QCOMPARE(places.at(0), QRectF(at.x(), at.y(), -1, -1));
    } else {
        QVERIFY(passed.isEmpty());
    }
    // The sources still exist after every row, which shows the drop copied rather than moved.
    for (const QString& name : files)
        QVERIFY2(QFile::exists(m_sources.filePath(name)), qPrintable(name));
    qDeleteAll(passed);
}

void TestPictureExchange::nothingDropsWhileMagnifierOwnsTheMouse()
{
    const QString path = m_sources.filePath(QStringLiteral("board.png"));
    QVERIFY(quarters(QSize(16, 16)).save(path));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    int added = 0;
    const QMetaObject::Connection counter = connect(app()->_engineClient, &EngineInterface::addObject, this,
        [&added](const QMimeData&, const ObjectPosition&, const QRectF&) { ++added; });

    // While the magnifier is on, the view must refuse both the enter and the drop.
    app()->_presenterControl->enableMagnify(true);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &enter);
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(m_view, &drop);
    // Turned off before the checks, so a failing check does not leave the magnifier on for later
    // tests.
    app()->_presenterControl->enableMagnify(false);
    disconnect(counter);

    QVERIFY(!enter.isAccepted());
    QVERIFY(!drop.isAccepted());
    QCOMPARE(added, 0);
}

LUMORA_APPLICATION_TEST_MAIN(TestPictureExchange)
#include "tst_pictureexchange.moc"
