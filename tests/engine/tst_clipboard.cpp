/*
 * Copies items of every kind to clipboard data through MimeDataManager and pastes them back with
 * addObject. The tests check that each field survives, which offered format wins, where a pasted
 * copy lands in a live scene, and how pictures above the size cap are refused with a message.
 * Pasted items arrive through the insertItemToScene signal, which the Inserted helper collects and
 * owns. Further tests feed forged, randomly mutated and fuzzer-found blobs to deserialize and
 * expect each bad one refused without changing the item. The fuzzer's seed files must still match
 * the current item format.
 */
#include "core/guiserver.h"
#include "engine/drawenginescene.h"
#include "engine/itemcreator.h"
#include "engine/itemstreamreader.h"
#include "engine/mimedatamanager.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannotpen.h"
#include "engine/simpleannotrect.h"
#include "engine/simpleannottext.h"
#include "support/hubfixtures.h"
#include "support/picturechecks.h"
#include "support/largepng.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {
// Builds an item with a non-default pen, font and text colour, so that a round trip cannot pass on
// defaults. Text gets a drawn frame and two lines, and a picture gets a 30 x 20 image plus a
// translation. Any other kind gets a stroke that is begun and continued but not ended.
std::unique_ptr<ItemInterface> sampleItem(int kind)
{
    std::unique_ptr<ItemInterface> item(ItemCreator::create(kind, nullptr, -1));
    item->setPenItem(QPen(QColor(10, 20, 30, 200), 7));
    item->setFontItem(QFont(QStringLiteral("DejaVu Sans"), 12));
    item->setTextColor(QColor(1, 2, 3));
    if (auto* text = dynamic_cast<SimpleAnnotText*>(item.get())) {
        text->beginDrawByMouse(QPointF(10, 10));
        text->continueDrawByMouse(QPointF(200, 100), false);
        text->endDrawByMouse(QPointF(200, 100));
        text->setText(QStringLiteral("two\nlines"));
    } else if (auto* picture = dynamic_cast<SimpleAnnotImage*>(item.get())) {
        QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0, 128, 255, 255));
        // The one transparent pixel checks that alpha survives a round trip.
        image.setPixel(3, 4, qRgba(0, 0, 0, 0));
        picture->setImage(image);
        picture->setTransformItem(QTransform::fromTranslate(5, 6));
    } else {
        item->beginDrawByMouse(QPointF(10, 10));
        item->continueDrawByMouse(QPointF(120, 90), false);
    }
    return item;
}

// The connection captures result by reference and the manager is local, so this relies on
// copyObjectToClipboard emitting during the call. Every format, the text and the image are copied
// into a new object that the caller owns.
QMimeData* copied(const ItemInterface* item)
{
    MimeDataManager manager;
    QMimeData* result = new QMimeData;
    QObject::connect(&manager, &MimeDataManager::pushMimeDataToClipboard, [&](QMimeData* data) {
        for (const QString& format : data->formats())
            result->setData(format, data->data(format));
        if (data->hasText())
            result->setText(data->text());
        if (data->hasImage())
            result->setImageData(data->imageData());
    });
    manager.copyObjectToClipboard(item);
    return result;
}

QImage redPicture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// True only when the file opens and all of its bytes are written.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Clipboard data of another program that offers a picture as PNG bytes and as image data,
// and counts how often the image data (a decode without a cap) is asked for.
class OfferedPicture : public QMimeData
{
public:
    explicit OfferedPicture(const QByteArray& png)
        : m_png(png)
    {
    }
    QStringList formats() const override
    {
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
    }
    // mutable so that the const retrieveData can increment it.
    mutable int imageDataRequests = 0;

protected:
    QVariant retrieveData(const QString& format, QVariant::Type type) const override
    {
        if (format == QLatin1String("image/png"))
            return m_png;
        if (format == QLatin1String("application/x-qt-image")) {
            ++imageDataRequests;
            return QImage::fromData(m_png);
        }
        return QMimeData::retrieveData(format, type);
    }

private:
    QByteArray m_png;
};

// Items the manager inserts, taken over by the test.
struct Inserted : QObject
{
    explicit Inserted(MimeDataManager& manager)
    {
        // The context object is this, so an Inserted stops collecting once it goes out of scope,
        // and one manager can serve several blocks of pasteOrder.
        connect(&manager, &MimeDataManager::insertItemToScene, this,
                [this](ItemInterface* item, ObjectPosition, QRectF, bool prepare) {
                    // Takes ownership of each inserted item; the prepare flags are kept in the
                    // same order.
                    items.emplace_back(item);
                    prepares << prepare;
                });
    }
    std::vector<std::unique_ptr<ItemInterface>> items;
    QList<bool> prepares;
};
}  // namespace

// Each slot is one test; a slot ending in _data fills the rows of the slot it names.
class ClipboardTest : public QObject
{
    Q_OBJECT
private slots:
    void everyKindRoundTrips_data();
    void everyKindRoundTrips();
    void pasteOrder();
    void pastedItemLandsWhereAsked_data();
    void pastedItemLandsWhereAsked();
    void picturesFromOutsideKeepTheCap();
    void forgedBlobsAreRefused_data();
    void forgedBlobsAreRefused();
    void mutatedBlobsNeverCrash();
    void fuzzerSeedsAreWholeItems();
    void fuzzerFindingsAreRefused();
};

void ClipboardTest::everyKindRoundTrips_data()
{
    QTest::addColumn<int>("kind");
    // Nine rows, TriangleKind through ImageKind, each named by its number.
    for (int kind = ItemInterface::TriangleKind; kind <= ItemInterface::ImageKind; ++kind)
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

void ClipboardTest::everyKindRoundTrips()
{
    QFETCH(int, kind);
    const std::unique_ptr<ItemInterface> item = sampleItem(kind);
    std::unique_ptr<QMimeData> data(copied(item.get()));
    QVERIFY(data->formats().contains(item->mimeType()));
    MimeDataManager manager;
    Inserted inserted(manager);
    manager.addObject(*data, ObjectPosition(0), QRectF());
    QCOMPARE(inserted.items.size(), size_t(1));
    const ItemInterface& back = *inserted.items.front();
    QCOMPARE(back.typeItem(), kind);
    // The pasted copy must get its own id, while every memento field below matches.
    QVERIFY(back.id() != item->id());
    const ItemMemento& a = *item->getMemento();
    const ItemMemento& b = *back.getMemento();
    QCOMPARE(b.pos, a.pos);
    QCOMPARE(b.pen, a.pen);
    QCOMPARE(b.brush, a.brush);
    QCOMPARE(b.transform, a.transform);
    QCOMPARE(b.rotateAngle, a.rotateAngle);
    QCOMPARE(b.font, a.font);
    QCOMPARE(b.textColor, a.textColor);
    QCOMPARE(b.drawPath, a.drawPath);
    QCOMPARE(b.shapePath, a.shapePath);
    QCOMPARE(b.erasedPath, a.erasedPath);
    QCOMPARE(b.endPoint, a.endPoint);
    QCOMPARE(b.mirror, a.mirror);
    QCOMPARE(b.opacity, a.opacity);
    QCOMPARE(b.text, a.text);
    QCOMPARE(b.textFramePath, a.textFramePath);
    QCOMPARE(b.textRotation, a.textRotation);
    QCOMPARE(b.textCenter, a.textCenter);
    QCOMPARE(b.initSceneTransform, a.initSceneTransform);
    // Both pictures are converted to one format first, so a change of stored format alone does not
    // fail the check.
    QCOMPARE(b.image.convertToFormat(QImage::Format_ARGB32), a.image.convertToFormat(QImage::Format_ARGB32));
    // Text puts its text on the clipboard, and every other kind puts an image there.
    if (kind == ItemInterface::TextKind)
        QCOMPARE(data->text(), QStringLiteral("two\nlines"));
    else
        QVERIFY(data->hasImage());
}

void ClipboardTest::pasteOrder()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    const QImage image = redPicture();
    QVERIFY(image.save(picture));
    QVERIFY(writeFile(notes, "hello"));

    // One manager serves every block, while each block's Inserted collects only its own paste.
    MimeDataManager manager;
    {
        // Own format wins over the picture also offered.
        const auto rect = sampleItem(ItemInterface::RectKind);
        std::unique_ptr<QMimeData> data(copied(rect.get()));
        data->setImageData(image);
        Inserted inserted(manager);
        manager.addObject(*data, ObjectPosition(0), QRectF());
        QCOMPARE(inserted.items.size(), size_t(1));
        QCOMPARE(inserted.items.front()->typeItem(), int(ItemInterface::RectKind));
    }
    {
        // A bad kind number falls through; files come before text; two pictures give two items.
        QMimeData data;
        data.setData(QStringLiteral("application/Corvanta-12-SIMPLE_PEN"), QByteArray("x"));
        data.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(picture)});
        data.setText(QStringLiteral("ignored"));
        Inserted inserted(manager);
        manager.addObject(data, ObjectPosition(2), QRectF(5, 5, -1, -1));
        QCOMPARE(inserted.items.size(), size_t(2));
        QCOMPARE(inserted.items.front()->typeItem(), int(ItemInterface::ImageKind));
        // Pasting reads the file in place and leaves it on disk.
        QVERIFY(QFile::exists(picture));
    }
    {
        // A file list without pictures inserts nothing, even with text.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(notes)});
        data.setText(QStringLiteral("ignored"));
        Inserted inserted(manager);
        manager.addObject(data, ObjectPosition(0), QRectF());
        QVERIFY(inserted.items.empty());
    }
    {
        QMimeData data;
        // An empty blob under the own type for kind 3 yields no item, and plain text wins over the
        // image: a text item is inserted with prepare set.
        data.setData(QStringLiteral("application/Corvanta-3"), QByteArray());
        data.setText(QStringLiteral("plain"));
        data.setImageData(image);
        Inserted inserted(manager);
        manager.addObject(data, ObjectPosition(0), QRectF());
        QCOMPARE(inserted.items.size(), size_t(1));
        QCOMPARE(inserted.items.front()->typeItem(), int(ItemInterface::TextKind));
        QCOMPARE(inserted.prepares, QList<bool>{true});
    }
    {
        QMimeData data;
        // Image data alone becomes a picture item at the image's 40 x 30 size.
        data.setImageData(image);
        Inserted inserted(manager);
        manager.addObject(data, ObjectPosition(0), QRectF());
        QCOMPARE(inserted.items.size(), size_t(1));
        auto* pasted = dynamic_cast<SimpleAnnotImage*>(inserted.items.front().get());
        QVERIFY(pasted);
        QCOMPARE(pasted->image().size(), QSize(40, 30));
    }
}

void ClipboardTest::pastedItemLandsWhereAsked_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("atDropPoint");
    // Each item is drawn about the view point (200, 150) of an 800 x 600 view. Centred, the copy's
    // centre is the view's; dropped at (500, 400), it is moved by the drop point.
    for (const char* tool : {"pen", "highlighter", "rectangle", "text"}) {
        QTest::newRow(QByteArray(tool) + " centred") << QString::fromLatin1(tool) << false;
        QTest::newRow(QByteArray(tool) + " dropped") << QString::fromLatin1(tool) << true;
    }
}

void ClipboardTest::pastedItemLandsWhereAsked()
{
    QFETCH(QString, tool);
    QFETCH(bool, atDropPoint);
    testsupport::HubRig rig;
    DrawEngineScene* scene = rig.scene();
    QSignalSpy editorOpened(&rig.guiServer, &GuiInterface::showEditText);
    if (tool == QLatin1String("pen"))
        emit rig.client.penSelected();
    else if (tool == QLatin1String("highlighter"))
        emit rig.client.highlighterSelected();
    else if (tool == QLatin1String("rectangle"))
        emit rig.client.rectSelected();
    else
        emit rig.client.textSelected();
    const QPointF from(150, 110);
    const QPointF to(250, 190);
    scene->mousePress(from, Qt::LeftButton, Qt::NoModifier, 0);
    // Ten equal steps from the press point to the release point, so the stroke has intermediate
    // points.
    for (int i = 1; i <= 10; ++i)
        scene->mouseMoveMulti2({{0, {from + (to - from) * (i / 10.0)}}}, Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(to, Qt::NoButton, Qt::NoModifier, 0);
    if (tool == QLatin1String("text")) {
        QCOMPARE(editorOpened.count(), 1);
        // The editor signal's first argument is passed back to updateText to give the text two
        // lines.
        emit rig.client.updateText(editorOpened.first().at(0).toInt(), QStringLiteral("Copy\nme"));
    }
    QCOMPARE(scene->sceneItems().size(), size_t(1));
    ItemInterface* original = scene->sceneItems().front();
    if (auto* pen = dynamic_cast<SimpleAnnotPen*>(original))
        QTRY_VERIFY(!pen->outlinePending());
    const QRectF before = rig.shownRect(*original);

    emit rig.client.selectionTools();
    // The press must land on the item in view coordinates, so the drawn path's centre is mapped
    // back through the inverted view-to-annotation transform.
    const QPointF onItem = scene->viewToAnnotationTransform().inverted().map(original->drawPath().controlPointRect().center());
    scene->mousePress(onItem, Qt::LeftButton, Qt::NoModifier, 0);
    scene->mouseRelease(onItem, Qt::NoButton, Qt::NoModifier, 0);
    QCOMPARE(scene->selectedItem(), original);
    const std::unique_ptr<QMimeData> copy = rig.copySelected();
    QVERIFY(copy->formats().contains(original->mimeType()));

    QSignalSpy selectToolAsked(&rig.guiServer, &GuiInterface::activateSelectTool);
    QSignalSpy toolBarShown(&rig.guiServer, &GuiInterface::showObjectToolBar);
    const QPointF drop(500, 400);
    if (atDropPoint)
        emit rig.client.addObject(*copy, ObjectPosition::DropPoint, QRectF(drop, QSizeF(-1, -1)));
    else
        emit rig.client.addObject(*copy, ObjectPosition::ViewCenter, QRectF());
    QCOMPARE(scene->sceneItems().size(), size_t(2));
    const ItemInterface* pasted = scene->sceneItems().back();
    QCOMPARE(pasted->typeItem(), original->typeItem());
    const QRectF after = rig.shownRect(*pasted);
    QVERIFY2(testsupport::nearSize(after.size(), before.size()), qPrintable(testsupport::sizeText(after.size())));
    // Dropped at (500, 400), the (200, 150) centre should land near (700, 550); centred, it should
    // land near (400, 300), the middle of the 800 x 600 view.
    const QPointF wanted = atDropPoint ? before.center() + drop : QPointF(400, 300);
    QVERIFY2(testsupport::nearSize(QSizeF(after.center().x(), after.center().y()), QSizeF(wanted.x(), wanted.y())),
             qPrintable(QStringLiteral("centre at %1, %2").arg(after.center().x()).arg(after.center().y())));
    // The copy is the selection, and the select tool is asked for; the toolbar waits for a press.
    QCOMPARE(scene->selectedItem(), pasted);
    QCOMPARE(selectToolAsked.count(), 1);
    QCOMPARE(toolBarShown.count(), 0);
}

void ClipboardTest::picturesFromOutsideKeepTheCap()
{
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    // 20000 x 20000 is 400 million pixels.
    QVERIFY(writeFile(huge, testsupport::largePng(20000, 20000, false)));
    const QImage image = redPicture();
    QVERIFY(image.save(picture));
    QVERIFY(writeFile(notes, "hello"));

    MimeDataManager manager;
    QSignalSpy refused(&manager, &MimeDataManager::picturesRefused);
    {
        // Pasted picture data above the cap is refused from its header; the uncapped decode of
        // the same picture as image data is never asked for.
        OfferedPicture data(testsupport::largePng(20000, 20000, false));
        Inserted inserted(manager);
        manager.addObject(data, ObjectPosition(0), QRectF());
        QVERIFY(inserted.items.empty());
        QCOMPARE(data.imageDataRequests, 0);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.takeFirst().first().toStringList(),
                 QStringList{"The pasted picture was not inserted: the picture is too large (20000 × 20000 pixels)."});
    }
    {
        // Dropped files: the picture is inserted; one message names each file left out and why.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(huge), QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)});
        Inserted inserted(manager);
        // One message lists every refused file in the order offered; the readable picture is not
        // in it.
        manager.addObject(data, ObjectPosition(2), QRectF(5, 5, -1, -1));
        QCOMPARE(inserted.items.size(), size_t(1));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.takeFirst().first().toStringList(),
                 (QStringList{QDir::toNativeSeparators(huge)
                                  + " was not inserted: the picture is too large (20000 × 20000 pixels).",
                              QDir::toNativeSeparators(notes)
                                  + " was not inserted: it is not a picture this program can read."}));
    }
    {
        // A picture within the cap pastes as before, and says nothing.
        OfferedPicture data([&] {
            // Encodes the 40 x 30 picture as PNG bytes in memory to serve as the offered data.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png;
        }());
        Inserted inserted(manager);
        manager.addObject(data, ObjectPosition(0), QRectF());
        QCOMPARE(inserted.items.size(), size_t(1));
        QCOMPARE(dynamic_cast<SimpleAnnotImage*>(inserted.items.front().get())->image().size(), QSize(40, 30));
        QCOMPARE(refused.count(), 0);
    }
}

void ClipboardTest::forgedBlobsAreRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("blob");
    const int text = ItemInterface::TextKind;
    // A whole text blob, cut in half for the short row and patched for the two brush rows.
    const QByteArray good = sampleItem(ItemInterface::TextKind)->serialise();
    QTest::newRow("empty") << text << QByteArray();
    QTest::newRow("cut short") << text << good.left(good.size() / 2);
    // The text's length field follows the common part: point it far beyond the blob.
    const QByteArray common = sampleItem(ItemInterface::RectKind)->serialise();
    QByteArray forged = common;
    // Append mode keeps the copied bytes and writes the length after them.
    QDataStream out(&forged, QIODevice::WriteOnly | QIODevice::Append);
    out << quint32(0x7ffffffe);
    QTest::newRow("string longer than the blob") << text << forged;
    QByteArray path;
    {
        QDataStream p(&path, QIODevice::WriteOnly);
        // The common fields with default values, then a path count near the largest qint32, and no
        // elements after it.
        p << QPointF() << QPen() << QBrush() << QTransform() << 0.0 << QFont() << QColor() << qint32(0x7fffffff);
    }
    QTest::newRow("path count beyond the blob") << text << path;
    // The pen's brush style follows the position (16 bytes), the pen's style bits, cosmetic
    // flag and width (11 bytes).
    QByteArray style = good;
    style[16 + 11] = char(101);
    QTest::newRow("brush style beyond Qt's styles") << text << style;
    style[16 + 11] = char(Qt::LinearGradientPattern);
    QTest::newRow("gradient brush") << text << style;
    // A rectangle whose outline has an element of a type Qt does not know, or a curve that
    // lacks its data points: either kept the stroker looping.
    const auto rectangle = [](qint32 secondType) {
        QByteArray bytes;
        QDataStream p(&bytes, QIODevice::WriteOnly);
        // The version is set to the reader's, so these bytes are laid out as deserialize reads
        // them.
        p.setVersion(ItemStreamReader::StreamVersion);
        // A two-element path: a move to (10, 10), then the element under test at (20, 20).
        p << QPointF() << QPen() << QBrush() << QTransform() << 0.0 << QFont() << QColor() << quint32(2)
          << qint32(QPainterPath::MoveToElement) << 10.0 << 10.0 << secondType << 20.0 << 20.0 << qint32(0) << qint32(0)
          << QPainterPath() << QPainterPath() << QPainterPath() << QPointF() << QPointF() << false << 1.0;
        return bytes;
    };
    const std::unique_ptr<ItemInterface> whole(ItemCreator::create(ItemInterface::RectKind, nullptr, -1));
    // The line-to form is accepted, so the two rows below differ from a valid blob only in the
    // second element's type.
    QVERIFY(whole->deserialize(rectangle(QPainterPath::LineToElement)));
    QTest::newRow("path element of no known type") << int(ItemInterface::RectKind) << rectangle(4);
    QTest::newRow("curve without its data points")
        << int(ItemInterface::RectKind) << rectangle(QPainterPath::CurveToElement);
    // A picture's bounding rectangle is taken in whole pixels: a scale beyond what an int holds.
    auto blown = sampleItem(ItemInterface::ImageKind);
    // A scale of 1e20 on the 30 x 20 image gives a bounding rectangle far past the int range.
    blown->setTransformItem(QTransform::fromScale(1e20, 1e20));
    QTest::newRow("picture scaled beyond whole pixels") << int(ItemInterface::ImageKind) << blown->serialise();
    auto wide = sampleItem(ItemInterface::RectKind);
    wide->setPenItem(QPen(Qt::red, 1e12));
    QTest::newRow("pen wider than a whole number holds") << int(ItemInterface::RectKind) << wide->serialise();
    // One byte over 64 MiB and all zero, so only the size can be the reason for refusal.
    QTest::newRow("over 64 MiB") << text << QByteArray(64 * 1024 * 1024 + 1, '\0');
}

void ClipboardTest::forgedBlobsAreRefused()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, blob);
    // A fresh item; its serialised bytes before and after show that a refused blob changes
    // nothing.
    const std::unique_ptr<ItemInterface> item(ItemCreator::create(kind, nullptr, -1));
    const QByteArray before = item->serialise();
    QVERIFY(!item->deserialize(blob));
    QCOMPARE(item->serialise(), before);
    MimeDataManager manager;
    Inserted inserted(manager);
    // The same blob under the kind's own type must also paste nothing.
    QMimeData data;
    data.setData(item->mimeType(), blob);
    manager.addObject(data, ObjectPosition(0), QRectF());
    QVERIFY(inserted.items.empty());
}

void ClipboardTest::mutatedBlobsNeverCrash()
{
    // A fixed set of 10,000 mutations of one serialised item of each kind.
    QRandomGenerator random(20261213);
    std::vector<QByteArray> seeds;
    for (int kind = ItemInterface::TriangleKind; kind <= ItemInterface::ImageKind; ++kind)
        seeds.push_back(sampleItem(kind)->serialise());
    int accepted = 0;
    for (int i = 0; i < 10000; ++i) {
        // i % 9 walks the nine seeds in the order they were pushed, and kind + 1 is the matching
        // item kind counting from 1.
        const int kind = i % 9;
        QByteArray blob = seeds[std::size_t(kind)];
        // One to eight edits per blob, each an overwrite, a truncation or an inserted 0xff byte.
        const int edits = 1 + int(random.bounded(8));
        // Stops once a truncation empties the blob, since no position is left to pick.
        for (int e = 0; e < edits && !blob.isEmpty(); ++e) {
            const int at = int(random.bounded(quint32(blob.size())));
            switch (random.bounded(3)) {
            case 0:
                blob[at] = char(random.bounded(256));
                break;
            case 1:
                blob.truncate(at);
                break;
            default:
                blob.insert(at, char(0xff));
            }
        }
        std::unique_ptr<ItemInterface> item(ItemCreator::create(kind + 1, nullptr, -1));
        accepted += item->deserialize(blob) ? 1 : 0;
    }
    // A crash is the failure this guards against; the check only shows that not every mutation was
    // accepted.
    QVERIFY(accepted < 10000);
}

void ClipboardTest::fuzzerSeedsAreWholeItems()
{
    // The item fuzzer's seeds: the kind's number in one byte, then the item's blob. With
    // LUMORA_WRITE_FUZZ_SEEDS set they are written anew from the sample items first.
    const QDir corpus(qEnvironmentVariable("LUMORA_TEST_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/itemstream"));
    for (int kind = ItemInterface::TriangleKind; kind <= ItemInterface::ImageKind; ++kind) {
        const QString path = corpus.filePath(QStringLiteral("kind-%1").arg(kind));
        if (qEnvironmentVariableIsSet("LUMORA_WRITE_FUZZ_SEEDS")) {
            QFile out(path);
            const QByteArray seed = char(kind) + sampleItem(kind)->serialise();
            QVERIFY(QDir().mkpath(corpus.path()) && out.open(QIODevice::WriteOnly) && out.write(seed) == seed.size());
        }
        QFile in(path);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray seed = in.readAll();
        QVERIFY(seed.size() > 1);
        QCOMPARE(int(seed.at(0)), kind);
        std::unique_ptr<ItemInterface> item(ItemCreator::create(kind, nullptr, -1));
        // The seed without its kind byte must load, then serialise exactly as a new sample item
        // does.
        QVERIFY2(item->deserialize(seed.mid(1)), qPrintable(path));
        QVERIFY2(item->serialise() == sampleItem(kind)->serialise(),
                 "the item format changed: write the seeds anew with LUMORA_WRITE_FUZZ_SEEDS=1");
    }
}

void ClipboardTest::fuzzerFindingsAreRefused()
{
    // Blobs the item fuzzer found to crash or hang a paste, kept among its seeds.
    const QDir corpus(qEnvironmentVariable("LUMORA_TEST_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/itemstream"));
    const QStringList findings = corpus.entryList({QStringLiteral("finding-*")}, QDir::Files);
    // Exactly six findings are expected, so a lost or added file fails the test.
    QCOMPARE(findings.size(), 6);
    for (const QString& name : findings) {
        QFile in(corpus.filePath(name));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray finding = in.readAll();
        // uchar keeps bytes above 127 from going negative before the modulo. Bytes 1 to 9 map in
        // order to TriangleKind through TriangleKind + 8, and any other byte still lands in range;
        // for example, 0 gives (0 + 8) % 9 = 8, which is TriangleKind + 8.
        const int kind = ItemInterface::TriangleKind + (uchar(finding.at(0)) + 8) % 9;
        std::unique_ptr<ItemInterface> item(ItemCreator::create(kind, nullptr, -1));
        QVERIFY2(!item->deserialize(finding.mid(1)), qPrintable(name));
    }
}

LUMORA_TEST_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
