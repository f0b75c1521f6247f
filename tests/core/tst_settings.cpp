#include "core/appsettings.h"
#include "core/settingskeys.h"

#include "support/testmain.h"

#include <QColor>
#include <QPointF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// A start-up in a temporary folder: the user's configuration folder, the older documents
// location and the administrator file beside the executable.
struct SettingsFixture {
    QTemporaryDir dir;
    QString configFolder() const { return dir.path() + "/config"; }
    QString legacyFolder() const { return dir.path() + "/Documents/LumoraHD"; }
    QString userFile() const { return configFolder() + "/config2.ini"; }
    QString legacyFile() const { return legacyFolder() + "/config2.ini"; }
    QString defaultsFile() const { return dir.path() + "/bin/defaults.ini"; }

    std::unique_ptr<AppSettings> start() const
    {
        return AppSettings::initialize(configFolder(), legacyFolder(), defaultsFile(), nullptr);
    }
    QVariant stored(const QString& key) const { return QSettings(userFile(), QSettings::IniFormat).value(key); }
};

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void freshStartWritesEveryBuiltInDefault();
    void startKeepsUserValuesAndResetsMask();
    void oldLocationIsCopiedOnce_data();
    void oldLocationIsCopiedOnce();
    void administratorRevisionRule_data();
    void administratorRevisionRule();
    void administratorValueImposedOncePerRevision();
    void badFileNeverStopsTheStart_data();
    void badFileNeverStopsTheStart();
};

void TestSettings::freshStartWritesEveryBuiltInDefault()
{
    SettingsFixture fx;
    fx.start();

    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QColor blue(0, 0, 255), yellow(255, 255, 0), red(255, 0, 0), green(0, 255, 0);
    const QList<QPair<QString, QVariant>> expected = {
        {"global/version", 200},
        {"annotationOptions/promptSaveOnExit", true},
        {"annotationOptions/saveToDir", pictures},
        {"mainWindow/refreshZoomRotateMirror", true},
        {"mainWindow/hasSideBar", true},
        {"mainWindow/rotate", 0},
        {"mainWindow/zoom", 1},
        {"mainWindow/mirror", false},
        {"pen/id", 1}, {"pen/color", blue}, {"pen/size", 8}, {"pen/opacity", 100},
        {"penPreset1/id", 1}, {"penPreset1/color", blue}, {"penPreset1/size", 8}, {"penPreset1/opacity", 100},
        {"penPreset2/id", 2}, {"penPreset2/color", yellow}, {"penPreset2/size", 18}, {"penPreset2/opacity", 90},
        {"penPreset3/id", 3}, {"penPreset3/color", red}, {"penPreset3/size", 20}, {"penPreset3/opacity", 60},
        {"penPreset4/id", 4}, {"penPreset4/color", green}, {"penPreset4/size", 24}, {"penPreset4/opacity", 60},
        {"hilighter/color", yellow}, {"hilighter/size", 8}, {"hilighter/opacity", 40},
        {"eraser/size", 15},
        {"text/color", QColor(0, 0, 0)}, {"text/size", 14}, {"text/opacity", 100}, {"text/fontFamily", "Roboto"},
        {"text/bold", false}, {"text/italic", false}, {"text/underline", false}, {"text/mirrorText", false},
        {"snapshots/saveToDir", pictures}, {"snapshots/promptName", false}, {"snapshots/enableFlash", true},
        {"snapshots/drawAnnotationsOverScannedDocument", true}, {"snapshots/fileNamePrefix", ""},
        {"snapshots/imageFormat", "image/jpeg"}, {"snapshots/imageQuality", "high"},
        {"snapshots/snapshotFlashTime", 500},
        {"snapSets/enableFlash", true},
        {"snapSetFile/saveToDir", pictures}, {"snapSetFile/promptName", false}, {"snapSetFile/enableFlash", true},
        {"snapSetFile/fileNamePrefix", ""}, {"snapSetFile/imageFormat", "text/pdf"},
        {"snapSetFolder/saveToDir", pictures}, {"snapSetFolder/imageFormat", "text/pdf"},
        {"snapSetFolder/imageQuality", "high"},
        {"snapSetSession/snapToSingleFile", true}, {"snapSetSession/manualMode", true},
        {"snapSetSession/interval", 1}, {"snapSetSession/intervalUnit", "seconds"},
        {"snapSetSession/counterMode", true}, {"snapSetSession/duration", 1},
        {"snapSetSession/durationUnit", "seconds"},
        {"recording/saveToDir", movies}, {"recording/resolution", 2}, {"recording/applyZoom", false},
        {"recording/useHardwareEncoding", true}, {"recording/showFlyout", true}, {"recording/applyTimeOut", true},
        {"recording/timeOut", 6}, {"recording/applyLimitRecod", false}, {"recording/limitRecod", 10},
        {"recording/videoCodecID", -1}, {"recording/audioCodecID", -1},
        {"mainCamera/sowtwareRotate", true}, {"mainCamera/mirrorAndRotate", false}, {"mainCamera/audioDelay", 0},
        {"mask/color", QColor(50, 50, 50)}, {"mask/edges", 2}, {"mask/size", 0.0}, {"mask/enabled", false},
        {"update/disableUpdates", false}, {"update/whatsNewVersion", 0},
        {"laser/color", QColor(246, 247, 27)}, {"laser/size", 10},
        {"magnify/zoom", 200}, {"magnify/size", 30}, {"magnify/squareShape", true},
        {"spotlight/color", QColor(0, 0, 0)}, {"spotlight/size", 30}, {"spotlight/opacity", 60},
        {"spotlight/squareShape", true},
        {"timeStamp/state", 2},
        {"PictureInPicture/enabled", false}, {"PictureInPicture/position", 0},
        {"PictureInPicture/floatingPosition", QPointF(0, 0)}, {"PictureInPicture/size", 0.5},
        {"PictureInPicture/mirrorAndRotate", false},
    };

    QSettings file(fx.userFile(), QSettings::IniFormat);
    QCOMPARE(file.status(), QSettings::NoError);
    QStringList expectedKeys{"update/updateUrl"};
    for (const auto& [key, value] : expected) {
        expectedKeys << key;
        const QVariant stored = file.value(key);
        if (value.userType() == QMetaType::QColor)
            QVERIFY2(stored.value<QColor>() == value.value<QColor>(), qPrintable(key));
        else if (value.userType() == QMetaType::QPointF)
            QVERIFY2(stored.toPointF() == value.toPointF(), qPrintable(key));
        else
            QVERIFY2(stored.toString() == value.toString(), qPrintable(key + ": " + stored.toString()));
    }
    QVERIFY(file.value("update/updateUrl").toString().endsWith("/software/ver-update.txt"));
    QStringList keys = file.allKeys();
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);

    // the misspelled names are the file format
    const QByteArray raw = readFile(fx.userFile());
    for (const char* name : {"[hilighter]", "[PictureInPicture]", "limitRecod=", "applyLimitRecod=", "sowtwareRotate="})
        QVERIFY2(raw.contains(name), name);
}

void TestSettings::startKeepsUserValuesAndResetsMask()
{
    SettingsFixture fx;
    QVERIFY(writeFile(fx.userFile(),
        "[global]\nversion=5\n"
        "[pen]\nsize=12\n"
        "[mainWindow]\nzoom=1.25\n"
        "[snapshots]\nfileNamePrefix=\n"
        "[mask]\nsize=0.7\nenabled=true\ncolor=#112233\nedges=8\n"
        "[update]\nupdateUrl=https://intranet.example/ver.txt\n"));
    fx.start();
    fx.start();  // and again: nothing drifts

    QCOMPARE(fx.stored("global/version").toInt(), 200);
    QCOMPARE(fx.stored("pen/size").toInt(), 12);
    QCOMPARE(fx.stored("mainWindow/zoom").toDouble(), 1.25);
    QCOMPARE(fx.stored("snapshots/fileNamePrefix").toString(), QString());
    QVERIFY(fx.stored("snapshots/fileNamePrefix").isValid());
    QCOMPARE(fx.stored("mask/size").toDouble(), 0.0);
    QCOMPARE(fx.stored("mask/enabled").toBool(), false);
    QCOMPARE(fx.stored("mask/color").value<QColor>(), QColor(0x11, 0x22, 0x33));
    QCOMPARE(fx.stored("mask/edges").toInt(), 8);
    QCOMPARE(fx.stored("update/updateUrl").toString(), QString("https://intranet.example/ver.txt"));
}

void TestSettings::oldLocationIsCopiedOnce_data()
{
    QTest::addColumn<QByteArray>("legacy");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<int>("expectedSize");

    QTest::newRow("only the old file: copied") << QByteArray("[pen]\nsize=31\n") << QByteArray() << 31;
    QTest::newRow("both: the old one is ignored") << QByteArray("[pen]\nsize=31\n") << QByteArray("[pen]\nsize=17\n") << 17;
    QTest::newRow("neither: a new file") << QByteArray() << QByteArray() << 8;
}

void TestSettings::oldLocationIsCopiedOnce()
{
    QFETCH(QByteArray, legacy);
    QFETCH(QByteArray, current);
    QFETCH(int, expectedSize);

    SettingsFixture fx;
    if (!legacy.isEmpty())
        QVERIFY(writeFile(fx.legacyFile(), legacy));
    if (!current.isEmpty())
        QVERIFY(writeFile(fx.userFile(), current));

    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), expectedSize);
    QCOMPARE(QFile::exists(fx.legacyFile()), !legacy.isEmpty());
    QCOMPARE(readFile(fx.legacyFile()), legacy);

    // a later start never copies again, whatever the old file holds by then
    QVERIFY(writeFile(fx.legacyFile(), "[pen]\nsize=44\n"));
    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), expectedSize);
}

void TestSettings::administratorRevisionRule_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("admin");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expectedValue");
    QTest::addColumn<QVariant>("expectedRevision");

    const QVariant none;
    QTest::newRow("higher revision imposes the value")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("[pen]\nsize=20\nsize.revision=1\n") << "pen/size"
        << QVariant("20") << QVariant(1);
    QTest::newRow("equal revision leaves the user's value")
        << QByteArray("[pen]\nsize=12\nsize.revision=1\n") << QByteArray("[pen]\nsize=20\nsize.revision=1\n")
        << "pen/size" << QVariant("12") << QVariant(1);
    QTest::newRow("lower revision leaves the user's value")
        << QByteArray("[pen]\nsize=12\nsize.revision=3\n") << QByteArray("[pen]\nsize=20\nsize.revision=2\n")
        << "pen/size" << QVariant("12") << QVariant(3);
    QTest::newRow("no administrator revision counts as 0")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("[pen]\nsize=20\n") << "pen/size" << QVariant("12") << none;
    QTest::newRow("user revision that is no number counts as 0")
        << QByteArray("[pen]\nsize=12\nsize.revision=abc\n") << QByteArray("[pen]\nsize=20\nsize.revision=1\n")
        << "pen/size" << QVariant("20") << QVariant(1);
    QTest::newRow("equal value writes nothing, not even the revision")
        << QByteArray("[pen]\nsize=20\n") << QByteArray("[pen]\nsize=20\nsize.revision=5\n") << "pen/size"
        << QVariant("20") << none;
    QTest::newRow("keys outside any group have no effect")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("size=20\nsize.revision=9\n[General]\nzoom=3\n") << "pen/size"
        << QVariant("12") << none;
    QTest::newRow("a key without built-in default is taken as text")
        << QByteArray() << QByteArray("[update]\ndisableSpecificUpdate=2.1.0\ndisableSpecificUpdate.revision=1\n")
        << "update/disableSpecificUpdate" << QVariant("2.1.0") << QVariant(1);
    QTest::newRow("a point is written as a point")
        << QByteArray() << QByteArray("[PictureInPicture]\nfloatingPosition=@Point(3 4)\nfloatingPosition.revision=1\n")
        << "PictureInPicture/floatingPosition" << QVariant(QPointF(3, 4)) << QVariant(1);
    QTest::newRow("a byte array is written as bytes")
        << QByteArray() << QByteArray("[mainWindow]\ngeometry=@ByteArray(\\x1\\x2\\xff)\ngeometry.revision=2\n")
        << "mainWindow/geometry" << QVariant(QByteArray("\x01\x02\xff")) << QVariant(2);
    QTest::newRow("a value of the wrong type is ignored")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("[pen]\nsize=big\nsize.revision=4\n") << "pen/size"
        << QVariant("12") << none;
}

void TestSettings::administratorRevisionRule()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, admin);
    QFETCH(QString, key);
    QFETCH(QVariant, expectedValue);
    QFETCH(QVariant, expectedRevision);

    SettingsFixture fx;
    if (!user.isEmpty())
        QVERIFY(writeFile(fx.userFile(), user));
    QVERIFY(writeFile(fx.defaultsFile(), admin));
    if (admin.contains("big"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Administrator default pen/size holds big"));
    fx.start();

    const QVariant stored = fx.stored(key);
    if (expectedValue.userType() == QMetaType::QString)
        QCOMPARE(stored.toString(), expectedValue.toString());
    else
        QCOMPARE(stored, expectedValue);
    const QVariant revision = fx.stored(key + ".revision");
    QCOMPARE(revision.isValid(), expectedRevision.isValid());
    if (expectedRevision.isValid())
        QCOMPARE(revision.toInt(), expectedRevision.toInt());
}

void TestSettings::administratorValueImposedOncePerRevision()
{
    SettingsFixture fx;
    QVERIFY(writeFile(fx.defaultsFile(), "[pen]\nsize=20\nsize.revision=1\n"));
    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), 20);
    QVERIFY(readFile(fx.userFile()).contains("size=20"));  // the administrator's text, as text

    {
        QSettings user(fx.userFile(), QSettings::IniFormat);
        user.setValue("pen/size", 12);
    }
    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), 12);

    QVERIFY(writeFile(fx.defaultsFile(), "[pen]\nsize=20\nsize.revision=2\n"));
    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), 20);
    QCOMPARE(fx.stored("pen/size.revision").toInt(), 2);
}

void TestSettings::badFileNeverStopsTheStart_data()
{
    QTest::addColumn<bool>("adminFile");  // which file is broken: defaults.ini or config2.ini
    QTest::addColumn<QByteArray>("content");  // empty: a folder in its place
    QTest::addColumn<qint64>("sparseSize");  // > 0: a file of that many zero bytes
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("keptAside");

    QByteArray garbage(3000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 256);
    const qint64 huge = AppSettings::MaxFileSize + 1;

    QTest::newRow("settings: garbage bytes") << false << garbage << qint64(0) << "is not text" << true;
    QTest::newRow("settings: not UTF-8") << false << QByteArray("[pen]\nsize=\xe9\xff\n") << qint64(0) << "is not text" << true;
    QTest::newRow("settings: broken section") << false << QByteArray("[pen\nsize=3\n") << qint64(0)
                                              << "is not a valid settings file" << true;
    QTest::newRow("settings: a folder, unreadable") << false << QByteArray() << qint64(0) << "is a folder" << true;
    QTest::newRow("settings: huge") << false << QByteArray() << huge << "is larger than" << true;
    QTest::newRow("settings: a word where a number belongs")
        << false << QByteArray("[pen]\nsize=eight\n") << qint64(0) << "pen/size holds eight" << false;
    QTest::newRow("defaults: garbage bytes") << true << garbage << qint64(0) << "is not text" << false;
    QTest::newRow("defaults: a folder, unreadable") << true << QByteArray() << qint64(0) << "is a folder" << false;
    QTest::newRow("defaults: huge") << true << QByteArray() << huge << "is larger than" << false;
}

void TestSettings::badFileNeverStopsTheStart()
{
    QFETCH(bool, adminFile);
    QFETCH(QByteArray, content);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, warning);
    QFETCH(bool, keptAside);

    SettingsFixture fx;
    const QString broken = adminFile ? fx.defaultsFile() : fx.userFile();
    if (sparseSize > 0) {
        QVERIFY(writeFile(broken, QByteArray()));
        QVERIFY(QFile(broken).resize(sparseSize));
    } else if (content.isEmpty()) {
        QVERIFY(QDir().mkpath(broken));
    } else {
        QVERIFY(writeFile(broken, content));
    }

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    auto settings = fx.start();
    QVERIFY(settings);
    QCOMPARE(settings->settings()->value("pen/size").toInt(), 8);
    settings->settings()->setValue("pen/opacity", 55);
    settings.reset();

    QCOMPARE(AppSettings::fileProblem(fx.userFile()), QString());
    QCOMPARE(fx.stored("pen/size").toInt(), 8);
    QCOMPARE(fx.stored("pen/opacity").toInt(), 55);
    QCOMPARE(QFileInfo::exists(fx.userFile() + ".bad"), keptAside);
    if (keptAside && !content.isEmpty())
        QCOMPARE(readFile(fx.userFile() + ".bad"), content);
}

LUMORA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
