#include "support/testmain.h"

#include "view/iconpackengine.h"

#include <QDirIterator>
#include <QPainter>
#include <QTemporaryDir>
#include <QtPlugin>

Q_IMPORT_PLUGIN(IconPackPlugin)

namespace {

using Key = IconPackEngine::IconKey;

// Collects the warnings logged while it lives.
class WarningRecorder
{
public:
    WarningRecorder() { _previous = qInstallMessageHandler(&WarningRecorder::handle); s_lines.clear(); }
    ~WarningRecorder() { qInstallMessageHandler(_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            s_lines << message;
    }
    static inline QStringList s_lines;
    QtMessageHandler _previous;
};

QRgb pixelOf(const QIcon& icon, QIcon::Mode mode, QIcon::State state, int x, int y)
{
    const QList<QSize> sizes = icon.availableSizes(mode, state);
    if (sizes.isEmpty())
        return 0;
    return icon.pixmap(sizes.first(), mode, state).toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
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

private:
    QIcon loadPack(const QString& name, const QByteArray& json);

    QTemporaryDir m_dir;
};

void TestIconPack::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage grey(16, 16, QImage::Format_ARGB32);
    grey.fill(qRgb(100, 100, 100));
    QVERIFY(grey.save(m_dir.filePath("grey.png")));
    QVERIFY(grey.save(m_dir.filePath("all.png")));
    QDir(m_dir.path()).mkdir("sub");
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    QVERIFY(red.save(m_dir.filePath("sub/red.png")));
}

QIcon TestIconPack::loadPack(const QString& name, const QByteArray& json)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QIcon();
    file.write(json);
    file.close();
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
    QTest::newRow("off") << "off" << QList<Key>{normalOff};
    QTest::newRow("on") << "on" << QList<Key>{normalOn};
    QTest::newRow("mode only") << "active" << QList<Key>{activeOff};
    QTest::newRow("mode and state") << "active-on" << QList<Key>{activeOn};
    QTest::newRow("capitals") << "Active-ON" << QList<Key>{activeOn};
    QTest::newRow("two, empty ones skipped") << ",active-on,,active-off," << QList<Key>{activeOn, activeOff};
    QTest::newRow("blank loses the first token") << "active-off, active-on" << QList<Key>{activeOff, normalOn};
    QTest::newRow("later token wins") << "on-disabled-off-selected" << QList<Key>{Key(QIcon::Selected, QIcon::Off)};
    QTest::newRow("empty tokens and unknown ones") << "--disabled--bogus-on" << QList<Key>{Key(QIcon::Disabled, QIcon::On)};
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
    QTest::newRow("own base name") << "all.icon-pack" << QByteArray(R"({"off": "*.png"})") << qRgb(100, 100, 100);
    QTest::newRow("relative to the pack") << "red.icon-pack" << QByteArray(R"({"off": "sub/red.png"})") << qRgb(255, 0, 0);
    QTest::newRow("absolute path")
        << "abs.icon-pack" << QByteArray(R"({"off": ")" + m_dir.filePath("sub/red.png").toUtf8() + "\"}") << qRgb(255, 0, 0);
}

void TestIconPack::fileEntries()
{
    QFETCH(QString, pack);
    QFETCH(QByteArray, json);
    QFETCH(QRgb, pixel);
    WarningRecorder warnings;
    const QIcon icon = loadPack(pack, json);
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::Off, 1, 1), pixel);
    QVERIFY(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    QCOMPARE(warnings.lines(), QStringList());
}

void TestIconPack::generatedImages()
{
    // The derived key sorts first and its source is made on the first pass: it comes out
    // on the second.
    WarningRecorder warnings;
    const QIcon icon = loadPack("laser.icon-pack", R"({
        "off": "grey.png",
        "on": {"base": "#off", "generator": "bottomBubble", "color": "#99b433", "size": 6},
        "active-on": {"base": "#normal", "generator": "rgbAdd", "all": 0.2},
        "disabled": {"base": "sub/red.png", "generator": "rgbAdd", "all": -0.1}
    })");
    QCOMPARE(warnings.lines(), QStringList());
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::On, 8, 13), qRgb(0x99, 0xb4, 0x33));
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::On, 1, 1), qRgb(100, 100, 100));
    QCOMPARE(pixelOf(icon, QIcon::Active, QIcon::On, 8, 13), qRgb(0x99 + 51, 0xb4 + 51, 0x33 + 51));
    QCOMPARE(pixelOf(icon, QIcon::Active, QIcon::On, 1, 1), qRgb(151, 151, 151));
    QCOMPARE(pixelOf(icon, QIcon::Disabled, QIcon::Off, 1, 1), qRgb(230, 0, 0));
    QVERIFY(icon.availableSizes(QIcon::Active, QIcon::Off).isEmpty());
}

void TestIconPack::derivedFromMissingKeyIsDropped()
{
    // "on" has a base but no generator: it adds nothing, and what derives from it is dropped.
    WarningRecorder warnings;
    const QIcon icon = loadPack("pen.icon-pack", R"({
        "off": "grey.png",
        "on": {"base": "#off"},
        "active-on,active-off": {"base": "#normal", "generator": "rgbAdd", "all": 0.2}
    })");
    QCOMPARE(warnings.lines(), QStringList{"Unknown icon generator: "});
    QVERIFY(!icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty());
    QCOMPARE(pixelOf(icon, QIcon::Active, QIcon::Off, 1, 1), qRgb(151, 151, 151));
    QVERIFY(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    QVERIFY(icon.availableSizes(QIcon::Active, QIcon::On).isEmpty());
    // Qt falls back to the off picture for those keys.
    QVERIFY(!icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).isNull());
}

void TestIconPack::generatorAmounts_data()
{
    QTest::addColumn<double>("all");
    QTest::addColumn<QRgb>("pixel");
    QTest::newRow("brighter") << 0.2 << qRgb(151, 151, 151);
    QTest::newRow("darker, halves upward") << -0.1 << qRgb(75, 75, 75);
    QTest::newRow("saturates") << 1.0 << qRgb(255, 255, 255);
    QTest::newRow("clears") << -3.0 << qRgb(0, 0, 0);
}

void TestIconPack::generatorAmounts()
{
    QFETCH(double, all);
    QFETCH(QRgb, pixel);
    const QIcon icon = loadPack("amount.icon-pack",
        QStringLiteral(R"({"off": "grey.png", "on": {"generator": "rgbAdd", "all": %1}})").arg(all).toUtf8());
    QCOMPARE(pixelOf(icon, QIcon::Normal, QIcon::On, 3, 3), pixel);
}

void TestIconPack::badEntriesAreLoggedAndSkipped_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<bool>("hasOff");
    QTest::newRow("missing picture, and what derives from it")
        << QByteArray(R"({"off": "missing.png", "active": {"generator": "rgbAdd", "all": 0.2}})")
        << QStringList{"IconPack entry load failed: missing.png"} << false;
    QTest::newRow("missing base file")
        << QByteArray(R"({"off": "grey.png", "on": {"base": "nothing.png", "generator": "rgbAdd", "all": 0.1}})")
        << QStringList{"Fail to load image base: nothing.png"} << true;
    QTest::newRow("unknown generator")
        << QByteArray(R"({"off": "grey.png", "on": {"generator": "blur"}})") << QStringList{"Unknown icon generator: blur"} << true;
    QTest::newRow("empty key list") << QByteArray(R"({",": "grey.png", "off": "grey.png"})")
                                    << QStringList{"Empty icon keys entry"} << true;
    QTest::newRow("number instead of a file") << QByteArray(R"({"off": 12})") << QStringList{"IconPack entry load failed: "} << false;
    QTest::newRow("bubble without a colour")
        << QByteArray(R"({"off": "grey.png", "on": {"generator": "bottomBubble", "size": 6}})")
        << QStringList{"Bad icon generator colour or size: bottomBubble"} << true;
    QTest::newRow("not JSON, silently empty") << QByteArray("off = grey.png") << QStringList{} << false;
    QTest::newRow("a JSON list, silently empty") << QByteArray(R"(["grey.png"])") << QStringList{} << false;
}

void TestIconPack::badEntriesAreLoggedAndSkipped()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, logged);
    QFETCH(bool, hasOff);
    WarningRecorder warnings;
    const QIcon icon = loadPack("bad.icon-pack", json);
    QCOMPARE(warnings.lines(), logged);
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
        WarningRecorder warnings;
        const QIcon icon(path);
        QVERIFY2(warnings.lines().isEmpty(), qPrintable(path + ": " + warnings.lines().join("; ")));
        QVERIFY2(!icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty(), qPrintable(path));
        ++count;
    }
    QVERIFY(count > 0);
}

LUMORA_TEST_MAIN(TestIconPack)
#include "tst_iconpack.moc"
