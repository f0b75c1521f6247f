/*
 * Checks the registries of image formats and qualities built on RuntimeEnum. It covers the five
 * formats and three qualities with their strings and numbers, lookup by id and by file suffix, and
 * file-dialog filters. It also covers the undefined value both registries share, equality by id,
 * and reading stored values back from QSettings with group defaults. Lookups hand back references
 * into the registry, so several checks compare addresses to prove the registered object itself
 * comes back. A private Colour type gets its own RuntimeEnum to show that registering an id again
 * updates the existing entry in place.
 */
#include "support/testmain.h"

#include "core/settingskeys.h"
#include "snapshots/imageformat.h"
#include "snapshots/imagequality.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {

// A RuntimeEnum of its own, so that registering again cannot disturb the real registries.
class Colour {
public:
    explicit Colour(const QString& id = QString(), const QString& name = QString())
        : m_id(id)
        , m_name(name)
    {
    }
    // The registry test below finds entries by id() and reads name() to see which registration
    // took effect.
    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }

private:
    QString m_id;
    QString m_name;
};

}  // namespace

class TestImageFormats : public QObject {
    Q_OBJECT

private slots:
    void formatsAreRegistered_data();
    void formatsAreRegistered();
    void qualitiesAreRegistered_data();
    void qualitiesAreRegistered();
    void fromSuffix_data();
    void fromSuffix();
    void fileDialogFilter_data();
    void fileDialogFilter();
    void undefinedFormat();
    void equalityComparesIdsOnly();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void unregisteredStoredFormatFallsBackToTheGroupDefault_data();
    void unregisteredStoredFormatFallsBackToTheGroupDefault();
    void registeringAgainKeepsReferencesValid();
    void pluginsAreAvailable();
};

void TestImageFormats::formatsAreRegistered_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("writerFormat");
    QTest::addColumn<int>("position");  // in allImageFormats()

    // Position fixes the order of allImageFormats() as Jpeg, Bmp, Png, Tiff, Pdf; the "all" filter
    // row relies on the same order.
    QTest::newRow("jpg") << "image/jpeg" << "Jpeg" << "jpg" << "JPG" << 0;
    QTest::newRow("bmp") << "image/bmp" << "Bmp" << "bmp" << "BMP" << 1;
    // Ids are compared exactly: settingsRoundTrip reads "image/png" in lower case as unregistered.
    QTest::newRow("png") << "image/Png" << "Png" << "png" << "PNG" << 2;
    QTest::newRow("tiff") << "image/tiff" << "Tiff" << "tif" << "TIF" << 3;
    QTest::newRow("pdf") << "text/pdf" << "Pdf" << "pdf" << "PDF" << 4;
}

void TestImageFormats::formatsAreRegistered()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, writerFormat);
    QFETCH(int, position);

    // fromId returns a reference to the registered object, not a copy.
    const ImageFormat& format = RuntimeEnum<ImageFormat>::fromId(id);
    QCOMPARE(format.id(), id);
    QCOMPARE(format.name(), name);
    QCOMPARE(format.suffix(), suffix);
    QCOMPARE(format.writerFormat(), writerFormat);
    QVERIFY(!format.isUndefined());
    // allImageFormats() and RuntimeEnum's values() must both hold exactly the five registered
    // formats, without the undefined one.
    QCOMPARE(allImageFormats().size(), 5);
    QCOMPARE(allImageFormats().at(position).id(), id);
    QCOMPARE(RuntimeEnum<ImageFormat>::values().size(), size_t(5));
}

void TestImageFormats::qualitiesAreRegistered_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("writerQuality");
    QTest::addColumn<int>("pdfResolution");

    // Columns hold the writer quality for lossy encoders and the PDF resolution: Low 60 and 75,
    // Medium 80 and 150, High 95 and 300.
    QTest::newRow("low") << "low" << "Low" << 60 << 75;
    QTest::newRow("medium") << "medium" << "Medium" << 80 << 150;
    QTest::newRow("high") << "high" << "High" << 95 << 300;
    // Everything else is treated as Medium.
    QTest::newRow("undefined") << "High" << "" << 80 << 150;
}

void TestImageFormats::qualitiesAreRegistered()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(int, writerQuality);
    QFETCH(int, pdfResolution);

    // The id arrives as a QVariant string. "High" differs from the registered "high" only by case,
    // so that row gives the undefined quality, with an empty name but Medium's 80 and 150.
    const ImageQuality quality = imageQualityFromVariant(id);
    QCOMPARE(quality.name(), name);
    // Undefined exactly when the expected name is empty, which holds only for the last row.
    QCOMPARE(quality.isUndefined(), name.isEmpty());
    QCOMPARE(quality.writerQuality(), writerQuality);
    QCOMPARE(quality.pdfResolution(), pdfResolution);
    // values() holds the three registered qualities only.
    QCOMPARE(RuntimeEnum<ImageQuality>::values().size(), size_t(3));
}

void TestImageFormats::fromSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expectedId");  // empty: the fallback

    // Matching ignores case and one leading dot. "jpeg" and "tiff" fail because only the
    // registered suffixes jpg and tif count, and "..pdf" fails because a second dot is not
    // stripped.
    QTest::newRow("jpg") << "jpg" << "image/jpeg";
    QTest::newRow(".JPG") << ".JPG" << "image/jpeg";
    QTest::newRow("Jpg") << "Jpg" << "image/jpeg";
    QTest::newRow(".PDF") << ".PDF" << "text/pdf";
    QTest::newRow("png") << "png" << "image/Png";
    QTest::newRow("bmp") << "bmp" << "image/bmp";
    QTest::newRow("tif") << "tif" << "image/tiff";
    QTest::newRow("jpeg") << "jpeg" << "";
    QTest::newRow("tiff") << "tiff" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("dot only") << "." << "";
    QTest::newRow("two dots") << "..pdf" << "";
}

void TestImageFormats::fromSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(QString, expectedId);

    // An id that is not registered, used only as the value handed back on failure.
    const ImageFormat fallback(QStringLiteral("fallback"));
    const ImageFormat& found = ImageFormat::fromSuffix(suffix, fallback);
    if (expectedId.isEmpty()) {
        // fromSuffix returns the fallback by reference, so the caller's fallback must outlive the
        // result.
        QCOMPARE(&found, &fallback);
    } else {
        QCOMPARE(found.id(), expectedId);
        // On success the result is the registry's own object.
        QCOMPARE(&found, &RuntimeEnum<ImageFormat>::fromId(expectedId));
    }
}

void TestImageFormats::fileDialogFilter_data()
{
    QTest::addColumn<QStringList>("formatIds");
    QTest::addColumn<QString>("filter");

    QStringList all;
    for (const ImageFormat& format : allImageFormats())
        all << format.id();
    // Entries are "name (*.suffix)" joined by ";;", with no trailing separator.
    QTest::newRow("all") << all << "Jpeg (*.jpg);;Bmp (*.bmp);;Png (*.png);;Tiff (*.tif);;Pdf (*.pdf)";
    QTest::newRow("tiff alone") << QStringList {ImageFormat::Tiff.id()} << "Tiff (*.tif)";
    QTest::newRow("list order") << QStringList {ImageFormat::Pdf.id(), ImageFormat::Jpg.id()} << "Pdf (*.pdf);;Jpeg (*.jpg)";
    // The given order is kept, and an empty list gives an empty string.
    QTest::newRow("empty") << QStringList() << "";
}

void TestImageFormats::fileDialogFilter()
{
    QFETCH(QStringList, formatIds);
    QFETCH(QString, filter);

    QList<ImageFormat> formats;
    // Each id string goes through imageFormatFromVariant, as a stored setting would.
    for (const QString& id : formatIds)
        formats << imageFormatFromVariant(id);
    QCOMPARE(ImageFormat::createFileDialogFilterFor(formats), filter);
}

void TestImageFormats::undefinedFormat()
{
    const ImageFormat& undefined = RuntimeEnum<ImageFormat>::undefined();
    // The undefined id is one fixed string, and the undefined quality below carries the same one.
    QCOMPARE(undefined.id(), QStringLiteral("{A582439F-E5EF-45E5-BB79-4B26C50F5E6B}"));
    QVERIFY(undefined.name().isEmpty() && undefined.suffix().isEmpty() && undefined.writerFormat().isEmpty());
    QVERIFY(undefined.isUndefined());

    // An invalid QVariant, as an absent setting gives, yields the undefined format.
    const ImageFormat absent = imageFormatFromVariant(QVariant());
    QVERIFY(absent.isUndefined());
    // Equal to the registry's undefined value, since equality compares ids.
    QVERIFY(absent == undefined);
    for (const ImageFormat& format : allImageFormats()) {
        QVERIFY(absent != format);
        QVERIFY(!format.isUndefined());
    }
    // Anything carrying the undefined id is undefined, whatever its other strings say.
    QVERIFY(ImageFormat(RuntimeEnum<ImageFormat>::undefinedId(), QStringLiteral("Jpeg"), QStringLiteral("jpg")).isUndefined());
    QVERIFY(RuntimeEnum<ImageQuality>::undefined().isUndefined());
    QCOMPARE(RuntimeEnum<ImageQuality>::undefined().id(), RuntimeEnum<ImageFormat>::undefinedId());
}

void TestImageFormats::equalityComparesIdsOnly()
{
    // Same id with another name is equal. A format carrying all of Jpg's strings still differs
    // from Png, since only ids count.
    QVERIFY(ImageFormat(QStringLiteral("image/jpeg"), QStringLiteral("Other")) == ImageFormat::Jpg);
    QVERIFY(ImageFormat(QStringLiteral("image/jpeg"), QStringLiteral("Jpeg"), QStringLiteral("jpg"), QStringLiteral("JPG"))
        != ImageFormat::Png);
    QVERIFY(ImageQuality(QStringLiteral("high"), QStringLiteral("Best")) == ImageQuality::High);
    QVERIFY(ImageQuality::Low != ImageQuality::High);
}

void TestImageFormats::settingsRoundTrip_data()
{
    QTest::addColumn<QVariant>("stored");  // invalid: the key is absent
    QTest::addColumn<QString>("formatId");  // expected; the undefined id when not registered
    QTest::addColumn<QString>("qualityId");

    // Each registered id is stored under both keys. A format id must then read back as an
    // undefined quality, and a quality id as an undefined format: the two registries share no ids.
    const QString undefined = RuntimeEnum<ImageFormat>::undefinedId();
    for (const ImageFormat& format : allImageFormats())
        QTest::newRow(qPrintable(format.id())) << QVariant(format.id()) << format.id() << undefined;
    for (const ImageQuality* quality : {&ImageQuality::Low, &ImageQuality::Medium, &ImageQuality::High})
        QTest::newRow(qPrintable(quality->id())) << QVariant(quality->id()) << undefined << quality->id();
    // Case variants of registered ids are not recognised.
    QTest::newRow("png in lower case") << QVariant(QStringLiteral("image/png")) << undefined << undefined;
    QTest::newRow("quality in upper case") << QVariant(QStringLiteral("HIGH")) << undefined << undefined;
    QTest::newRow("absent") << QVariant() << undefined << undefined;
    // The number goes through the INI file and comes back as a value that matches no id.
    QTest::newRow("a number") << QVariant(2) << undefined << undefined;
}

void TestImageFormats::settingsRoundTrip()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, formatId);
    QFETCH(QString, qualityId);

    // QTemporaryDir removes the folder and the INI file when the slot ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config2.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(SGroup::Snapshots);
        // With an invalid stored value neither key is written, so value() returns an invalid
        // QVariant.
        if (stored.isValid()) {
            settings.setValue(SKey::ImageFormat, stored);
            settings.setValue(SKey::ImageQuality, stored);
        }
        settings.endGroup();
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(SGroup::Snapshots);
    const ImageFormat format = imageFormatFromVariant(settings.value(SKey::ImageFormat));
    const ImageQuality quality = imageQualityFromVariant(settings.value(SKey::ImageQuality));
    QCOMPARE(format.id(), formatId);
    QCOMPARE(quality.id(), qualityId);
    if (format.isUndefined())
        QVERIFY(format.suffix().isEmpty());

    // Writing the id back stores it as text, exactly as read.
    if (!format.isUndefined()) {
        settings.setValue(SKey::ImageFormat, format.id());
        // Right after setValue, the value read back is a QString equal to the id.
        QCOMPARE(settings.value(SKey::ImageFormat).type(), QVariant::String);
        QCOMPARE(settings.value(SKey::ImageFormat).toString(), formatId);
    }
}

void TestImageFormats::unregisteredStoredFormatFallsBackToTheGroupDefault_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expectedId");

    // Snapshots default to Jpeg and both snap-set groups to Pdf; a registered stored id wins over
    // the default.
    QTest::newRow("snapshots, unknown id") << SGroup::Snapshots << QVariant(QStringLiteral("image/png")) << ImageFormat::Jpg.id();
    QTest::newRow("snapshots, absent") << SGroup::Snapshots << QVariant() << ImageFormat::Jpg.id();
    QTest::newRow("snapshots, registered") << SGroup::Snapshots << QVariant(ImageFormat::Bmp.id()) << ImageFormat::Bmp.id();
    QTest::newRow("snap-set file") << SGroup::SnapSetFile << QVariant(QStringLiteral("x")) << ImageFormat::Pdf.id();
    QTest::newRow("snap-set folder") << SGroup::SnapSetFolder << QVariant(QStringLiteral("x")) << ImageFormat::Pdf.id();
    QTest::newRow("snap-set folder, registered") << SGroup::SnapSetFolder << QVariant(ImageFormat::Png.id()) << ImageFormat::Png.id();
}

void TestImageFormats::unregisteredStoredFormatFallsBackToTheGroupDefault()
{
    QFETCH(QString, group);
    QFETCH(QVariant, stored);
    QFETCH(QString, expectedId);

    // The group's default is passed as the fallback for unregistered or absent values.
    const ImageFormat format = imageFormatFromVariant(stored, ImageFormat::defaultFor(group));
    QCOMPARE(format.id(), expectedId);
    // The result is a usable format with a suffix in every row, never undefined.
    QVERIFY(!format.suffix().isEmpty());
}

void TestImageFormats::registeringAgainKeepsReferencesValid()
{
    // Colour has its own registry, so this slot leaves the format and quality registries
    // untouched.
    const Colour& red = RuntimeEnum<Colour>::registerValue(Colour(QStringLiteral("red"), QStringLiteral("Red")));
    const Colour& again = RuntimeEnum<Colour>::registerValue(Colour(QStringLiteral("red"), QStringLiteral("Crimson")));
    QCOMPARE(&again, &red);
    // The reference taken before the second registration sees the new name. The entry is updated
    // in place, not replaced, so earlier references stay valid.
    QCOMPARE(red.name(), QStringLiteral("Crimson"));
    // Still one entry after registering "red" twice.
    QCOMPARE(RuntimeEnum<Colour>::values().size(), size_t(1));
    QCOMPARE(&RuntimeEnum<Colour>::fromId(QStringLiteral("red")), &red);
    // An unknown id gives the undefined Colour, recognised through RuntimeEnum's static
    // isUndefined.
    QVERIFY(RuntimeEnum<Colour>::isUndefined(RuntimeEnum<Colour>::fromId(QStringLiteral("blue"))));
}

void TestImageFormats::pluginsAreAvailable()
{
    QVERIFY(ImageFormat::checkPluginsAvailable());
}

LUMORA_TEST_MAIN(TestImageFormats)
#include "tst_imageformats.moc"
