/*
 * Checks the icon engine that Qt uses for .icon-pack files, which are JSON objects mapping icon
 * keys to pictures or to generated images. Each test writes a pack into a temporary directory, or
 * takes one from the theme resources. It opens the pack as a QIcon and reads back which mode and
 * state pairs have images, what their pixels are, and which warnings the MessageRecorder catches.
 * The key grammar is checked directly through parseIconKeys. Everything else goes through QIcon:
 * file paths, the rgbAdd and bottomBubble generators, entries derived through "#" bases, rejected
 * entries, every theme pack and the packs named by the style sheets. The last test shows a toolbar
 * button keeping its sheet-assigned pack.
 */
#include "support/messagerecorder.h"
#include "support/testmain.h"

#include "view/iconpackengine.h"
#include "view/smarttoolbar.h"

#include <QAction>
#include <QDirIterator>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtPlugin>

// Registers the statically linked plugin, so that a QIcon opened on an .icon-pack path is built by
// the pack engine.
Q_IMPORT_PLUGIN(IconPackPlugin)

namespace {

using Key = IconPackEngine::IconKey;

QRgb pixelOf(const QIcon& icon, QIcon::Mode mode, QIcon::State state, int x, int y)
{
    const QList<QSize> sizes = icon.availableSizes(mode, state);
    // A key with no image reads as 0, transparent black, so a missing key cannot match an expected
    // opaque colour.
    if (sizes.isEmpty())
        return 0;
    // The first available size is the picture's own, so no scaling blends the pixel being read.
    // The conversion gives pixel() a fixed 32-bit format to compare against qRgb.
    return icon.pixmap(sizes.first(), mode, state).toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The packs the theme's style sheets assign, by resource path.
QStringList packsNamedByStyleSheets()
{
    // Captures the resource path inside url(...), from the colon through ".icon-pack".
    static const QRegularExpression packUrl(QStringLiteral(R"(url\((:/[^)]+\.icon-pack)\))"));
    QStringList packs;
    QDirIterator sheets(":/themeMetro", {"*.qss"}, QDir::Files, QDirIterator::Subdirectories);
    while (sheets.hasNext()) {
        QFile sheet(sheets.next());
        // An unreadable sheet is skipped, not failed.
        if (!sheet.open(QIODevice::ReadOnly))
            continue;
        QRegularExpressionMatchIterator urls = packUrl.globalMatch(QString::fromUtf8(sheet.readAll()));
        while (urls.hasNext()) {
            const QString pack = urls.next().captured(1);
            // Each pack is kept once, in the order first met, however many sheets name it.
            if (!packs.contains(pack))
                packs << pack;
        }
    }
    return packs;
}

bool drawsSomething(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any pixel with some alpha counts; only a fully transparent image draws nothing.
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

QImage imageOf(const QIcon& icon, int side, QIcon::Mode mode, QIcon::State state)
{
    // Asking for one side size, here 36, makes every compared image the same size; ARGB32 makes
    // two images compare by their pixels alone.
    return icon.pixmap(QSize(side, side), mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

Q_DECLARE_METATYPE(Key)

class TestIconPack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyGrammar_data();
    void keyGrammar();
    void fileEntries_data();
    void fileEntries();
    void generatedImages();
    void derivedFromMissingKeyIsDropped();
    void generatorAmounts_data();
    void generatorAmounts();
    void badEntriesAreLoggedAndSkipped_data();
    void badEntriesAreLoggedAndSkipped();
    void everyThemePackLoadsCleanly();
    void styleSheetPacksDrawEveryState();
    void toolbarButtonKeepsItsPack();

private:
    QIcon loadPack(const QString& name, const QByteArray& json);

    // One directory serves the whole class. The pictures made in initTestCase and every pack
    // written by loadPack live side by side, so pack entries can name pictures relative to it.
    QTemporaryDir m_dir;
};

void TestIconPack::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // grey.png and all.png are the same 16 x 16 picture in grey 100; the copy named all serves the
    // pack whose entry points at its own base name.
    QImage grey(16, 16, QImage::Format_ARGB32);
    grey.fill(qRgb(100, 100, 100));
    QVERIFY(grey.save(m_dir.filePath("grey.png")));
    QVERIFY(grey.save(m_dir.filePath("all.png")));
    QDir(m_dir.path()).mkdir("sub");
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    // The red 8 x 8 picture sits in sub so that relative paths through a folder can be tested.
    QVERIFY(red.save(m_dir.filePath("sub/red.png")));
}

QIcon TestIconPack::loadPack(const QString& name, const QByteArray& json)
{
    QFile file(m_dir.filePath(name));
    // Truncate lets rows that reuse a pack name, such as bad.icon-pack, replace the earlier
    // contents fully. A failed open gives a null icon, which then shows no images.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QIcon();
    file.write(json);
    file.close();
    // The file is closed first so that the icon reads the complete JSON.
    return QIcon(file.fileName());
}

void TestIconPack::keyGrammar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<Key>>("keys");
    const Key normalOff(QIcon::Normal, QIcon::Off);
    const Key normalOn(QIcon::Normal, QIcon::On);
    const Key activeOff(QIcon::Active, QIcon::Off);
    const Key activeOn(QIcon::Active, QIcon::On);
    // A key with no mode is Normal, and a key with no state is Off.
    QTest::newRow("off") << "off" << QList<Key>{normalOff};
    QTest::newRow("on") << "on" << QList<Key>{normalOn};
    QTest::newRow("mode only") << "active" << QList<Key>{activeOff};
    QTest::newRow("mode and state") << "active-on" << QList<Key>{activeOn};
    // Tokens are matched without regard to case.
    QTest::newRow("capitals") << "Active-ON" << QList<Key>{activeOn};
    // Commas separate keys, and empty ones between commas add nothing.
    QTest::newRow("two, empty ones skipped") << ",active-on,,active-off," << QList<Key>{activeOn, activeOff};
    // The space stays in " active", which matches no token and is dropped. That leaves only "on",
    // so the second key is Normal On.
    QTest::newRow("blank loses the first token") << "active-off, active-on" << QList<Key>{activeOff, normalOn};
    // Within one key, a later mode or state replaces the earlier one: disabled gives way to
    // selected, and on gives way to off.
    QTest::newRow("later token wins") << "on-disabled-off-selected" << QList<Key>{Key(QIcon::Selected, QIcon::Off)};
    // Empty tokens and unknown words such as bogus are skipped without dropping the key.
    QTest::newRow("empty tokens and unknown ones") << "--disabled--bogus-on" << QList<Key>{Key(QIcon::Disabled, QIcon::On)};
    // A name made only of commas yields no keys.
    QTest::newRow("nothing") << ",," << QList<Key>{};
}

void TestIconPack::keyGrammar()
{
    QFETCH(QString, name);
    QFETCH(QList<Key>, keys);
    QCOMPARE(IconPackEngine::parseIconKeys(name), keys);
}

void TestIconPack::fileEntries_data()
{
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QRgb>("pixel");
    // The pattern "*.png" is filled with the pack's base name, so all.icon-pack loads all.png.
    QTest::newRow("own base name") << "all.icon-pack" << QByteArray(R"({"off": "*.png"})") << qRgb(100, 100, 100);
    // A relative path is resolved against the pack's folder; an absolute path is taken as it
    // stands.
    QTest::newRow("relative to the pack") << "red.icon-pack" << QByteArray(R"({"off": "sub/red.png"})") << qRgb(255, 0, 0);
    QTest::newRow("absolute path")
        << "abs.icon-pack" << QByteArray(R"({"off": ")" + m_dir.filePath("sub/red.png").toUtf8() + "\"}") << qRgb(255, 0, 0);
}

void TestIconPack::fileEntries()
{
    QFETCH(QString, pack);
    QFETCH(QByteArray, json);
    QFETCH(QRgb, pixel);
    testsupport::MessageRecorder warnings;
    const QIcon icon = loadPack(pack, json);
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::Off, 1, 1), pixel);
    // Only off is given, so no On image appears, and loading logs no warning.
    QVERIFY(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    QCOMPARE(warnings.warnings(), QStringList());
}

void TestIconPack::generatedImages()
{
    // The derived key sorts first and its source is made on the first pass: it comes out
    // on the second.
    testsupport::MessageRecorder warnings;
    const QIcon icon = loadPack("laser.icon-pack", R"({
        "off": "grey.png",
        "on": {"base": "#off", "generator": "bottomBubble", "color": "#99b433", "size": 6},
        "active-on": {"base": "#normal", "generator": "rgbAdd", "all": 0.2},
        "disabled": {"base": "sub/red.png", "generator": "rgbAdd", "all": -0.1}
    })");
    QCOMPARE(warnings.warnings(), QStringList());
    // The bubble of size 6 is painted in the given colour over the grey picture, reaching pixel
    // (8, 13) while (1, 1) stays grey.
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::On, 8, 13), qRgb(0x99, 0xb4, 0x33));
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::On, 1, 1), qRgb(100, 100, 100));
    // active-on takes Normal On, the bubbled image, as its base and adds 0.2 of 255, which is 51,
    // to each channel: grey 100 becomes 151.
    QCOMPARE(pixelOf(icon, QIcon::Active, QIcon::On, 8, 13), qRgb(0x99 + 51, 0xb4 + 51, 0x33 + 51));
    QCOMPARE(pixelOf(icon, QIcon::Active, QIcon::On, 1, 1), qRgb(151, 151, 151));
    // disabled loads the red picture and takes off 0.1 of 255, which is 25.5: 255 - 25.5 = 229.5,
    // rounded to 230.
    QCOMPARE(pixelOf(icon, QIcon::Disabled, QIcon::Off, 1, 1), qRgb(230, 0, 0));
    // No entry names Active Off, so it stays empty.
    QVERIFY(icon.availableSizes(QIcon::Active, QIcon::Off).isEmpty());
}

void TestIconPack::derivedFromMissingKeyIsDropped()
{
    // "on" has a base but no generator: it adds nothing, and what derives from it is dropped.
    testsupport::MessageRecorder warnings;
    const QIcon icon = loadPack("pen.icon-pack", R"({
        "off": "grey.png",
        "on": {"base": "#off"},
        "active-on,active-off": {"base": "#normal", "generator": "rgbAdd", "all": 0.2}
    })");
    // The warning ends with an empty generator name, since none was given.
    QCOMPARE(warnings.warnings(), QStringList{"Unknown icon generator: "});
    QVERIFY(!icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty());
    // Active Off derives from Normal Off, grey.png, and comes out 100 + 51 = 151.
    QCOMPARE(pixelOf(icon, QIcon::Active, QIcon::Off, 1, 1), qRgb(151, 151, 151));
    QVERIFY(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    // Active On would derive from Normal On, which was never made, so it is dropped without a
    // further warning.
    QVERIFY(icon.availableSizes(QIcon::Active, QIcon::On).isEmpty());
    // Qt falls back to the off picture for those keys.
    QVERIFY(!icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).isNull());
}

void TestIconPack::generatorAmounts_data()
{
    QTest::addColumn<double>("all");
    QTest::addColumn<QRgb>("pixel");
    QTest::newRow("brighter") << 0.2 << qRgb(151, 151, 151);
    // -0.1 takes 25.5 off 100, leaving 74.5, which rounds up to 75.
    QTest::newRow("darker, halves upward") << -0.1 << qRgb(75, 75, 75);
    // Results are clamped to 0..255: 100 + 255 saturates at 255, and 100 - 765 clears to 0.
    QTest::newRow("saturates") << 1.0 << qRgb(255, 255, 255);
    QTest::newRow("clears") << -3.0 << qRgb(0, 0, 0);
}

void TestIconPack::generatorAmounts()
{
    QFETCH(double, all);
    QFETCH(QRgb, pixel);
    // With no base given, the rgbAdd result still starts from the grey picture, as the expected
    // pixels show. %1 writes the amount as a JSON number.
    const QIcon icon = loadPack("amount.icon-pack",
        QStringLiteral(R"({"off": "grey.png", "on": {"generator": "rgbAdd", "all": %1}})").arg(all).toUtf8());
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::On, 3, 3), pixel);
}

void TestIconPack::badEntriesAreLoggedAndSkipped_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<bool>("hasOff");
    // The failed off entry also takes with it the active entry that would derive from it, with no
    // second message.
    QTest::newRow("missing picture, and what derives from it")
        << QByteArray(R"({"off": "missing.png", "active": {"generator": "rgbAdd", "all": 0.2}})")
        << QStringList{"IconPack entry load failed: missing.png"} << false;
    QTest::newRow("missing base file")
        << QByteArray(R"({"off": "grey.png", "on": {"base": "nothing.png", "generator": "rgbAdd", "all": 0.1}})")
        << QStringList{"Fail to load image base: nothing.png"} << true;
    QTest::newRow("unknown generator")
        << QByteArray(R"({"off": "grey.png", "on": {"generator": "blur"}})") << QStringList{"Unknown icon generator: blur"} << true;
    // A key list that yields no keys is logged and skipped, while the rest of the pack still
    // loads.
    QTest::newRow("empty key list") << QByteArray(R"({",": "grey.png", "off": "grey.png"})")
                                    << QStringList{"Empty icon keys entry"} << true;
    // A value that is not a string logs the load failure with an empty name.
    QTest::newRow("number instead of a file") << QByteArray(R"({"off": 12})") << QStringList{"IconPack entry load failed: "} << false;
    QTest::newRow("bubble without a colour")
        << QByteArray(R"({"off": "grey.png", "on": {"generator": "bottomBubble", "size": 6}})")
        << QStringList{"Bad icon generator colour or size: bottomBubble"} << true;
    // Text that is not a JSON object gives an empty icon without any message.
    QTest::newRow("not JSON, silently empty") << QByteArray("off = grey.png") << QStringList{} << false;
    QTest::newRow("a JSON list, silently empty") << QByteArray(R"(["grey.png"])") << QStringList{} << false;
}

void TestIconPack::badEntriesAreLoggedAndSkipped()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, logged);
    QFETCH(bool, hasOff);
    testsupport::MessageRecorder warnings;
    const QIcon icon = loadPack("bad.icon-pack", json);
    QCOMPARE(warnings.warnings(), logged);
    // hasOff tells whether Normal Off survived; no row gives Normal On or Active Off any image.
    QCOMPARE(!icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty(), hasOff);
    QVERIFY(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    QVERIFY(icon.availableSizes(QIcon::Active, QIcon::Off).isEmpty());
}

void TestIconPack::everyThemePackLoadsCleanly()
{
    QDirIterator packs(":/themeMetro", {"*.icon-pack"}, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (packs.hasNext()) {
        const QString path = packs.next();
        // A recorder per pack keeps each file's warnings apart for the failure message.
        testsupport::MessageRecorder warnings;
        const QIcon icon(path);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(path + ": " + warnings.warnings().join("; ")));
        QVERIFY2(!icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty(), qPrintable(path));
        ++count;
    }
    // Guards against an empty resource folder letting the loop pass with nothing checked.
    QVERIFY(count > 0);
}

void TestIconPack::styleSheetPacksDrawEveryState()
{
    // A button shows the normal or the hovered image, each checked or not: every one of them
    // is the pack's own (no fallback) and draws, and the hovered one differs from the unhovered.
    const QStringList packs = packsNamedByStyleSheets();
    // A lower bound on what the pattern found, so a broken pattern or missing sheets cannot pass
    // with only a few packs.
    QVERIFY(packs.size() >= 60);
    for (const QString& path : packs) {
        QVERIFY2(QFile::exists(path), qPrintable(path));
        testsupport::MessageRecorder warnings;
        const QIcon icon(path);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(path + ": " + warnings.warnings().join("; ")));
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active}) {
                const QString what = QStringLiteral("%1 mode %2 state %3").arg(path).arg(mode).arg(state);
                // A key the pack did not fill would have no sizes of its own, so this check rules
                // out Qt's fallback to another key.
                QVERIFY2(!icon.availableSizes(mode, state).isEmpty(), qPrintable(what));
                QVERIFY2(drawsSomething(imageOf(icon, 36, mode, state)), qPrintable(what));
            }
            // The hovered image must differ from the unhovered one in each state.
            QVERIFY2(imageOf(icon, 36, QIcon::Active, state) != imageOf(icon, 36, QIcon::Normal, state), qPrintable(path));
        }
    }
}

void TestIconPack::toolbarButtonKeepsItsPack()
{
    // The annotation toolbar's sheet gives the pen's button its pack through the action
    // property; a toggle or a new action icon re-polishes the button, which takes the pack again.
    QFile sheet(":/themeMetro/styles/AnnotationToolsToolBar.qss");
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    SmartToolBar toolbar(nullptr);
    auto* pen = new QAction(QIcon(m_dir.filePath("grey.png")), "Pen", &toolbar);
    pen->setObjectName("actionAnnotation_Pen");
    pen->setCheckable(true);
    toolbar.addAction(pen);
    // The sheet is set after the action is added, so the button already exists when it is styled.
    toolbar.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    toolbar.show();
    // Waiting for exposure lets the button be polished with the sheet before its icon is read.
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    auto* button = qobject_cast<QToolButton*>(toolbar.widgetForAction(pen));
    QVERIFY(button);
    QVERIFY(button->autoRaise());
    const QIcon pack(":/themeMetro/icons/annotationTools/pen.icon-pack");
    // True only when all four mode and state images of the button match the pack's at 36 pixels.
    const auto showsPack = [&] {
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active}) {
            for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                if (imageOf(button->icon(), 36, mode, state) != imageOf(pack, 36, mode, state))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(showsPack());
    pen->setChecked(true);
    QVERIFY(showsPack());
    // A new action icon from a different picture must still leave the pack showing.
    pen->setIcon(QIcon(m_dir.filePath("sub/red.png")));
    QVERIFY(showsPack());
}

LUMORA_TEST_MAIN(TestIconPack)
#include "tst_iconpack.moc"
