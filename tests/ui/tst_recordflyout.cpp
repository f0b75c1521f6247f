/*
 * Tests RecordFlyout, the panel of four recording-size buttons, against a real RecordManager and
 * EngineClient with settings kept in an INI file inside a temporary folder. init builds fresh
 * objects for each test and cleanup destroys them. The tests check that the stored size is shown
 * bold and that a size click stores the size in settings and manager options. The click also
 * closes the flyout and sends one startRecord, or a not-writable warning instead. The "don't ask"
 * box toggles the ShowFlyout setting.
 */
#include "support/testmain.h"

#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "recording/recordmanager.h"
#include "ui/recordflyout.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
QString key(const QString& name)
{
    return SGroup::Recording + QLatin1Char('/') + name;
}

// Button index i matches stored resolution value i + 2: 720 is 2, 1080 is 3, 1440 is 4 and 2160 is
// 5, as the data rows show.
const char* const Buttons[] = {"resolution720btn", "resolution1080btn", "resolution1440btn", "resolution2160btn"};
}  // namespace

class TestRecordFlyout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storedSizeIsBold_data();
    void storedSizeIsBold();
    void sizeButtonStoresAndStarts_data();
    void sizeButtonStoresAndStarts();
    void dontAskIsStored();

private:
    QPushButton* button(const char* name) const { return m_flyout->findChild<QPushButton*>(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<EngineClient> m_client;
    std::unique_ptr<RecordManager> m_recorder;
    std::unique_ptr<RecordFlyout> m_flyout;
    // Counts calls to the not-writable prompt; init sets it back to zero for each test.
    int m_warnings = 0;
};

void TestRecordFlyout::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QSettings>(m_dir->filePath("config2.ini"), QSettings::IniFormat);
    m_settings->setValue(key(SKey::SaveToDir), m_dir->filePath("videos"));
    m_client = std::make_unique<EngineClient>();
    // Only the engine client is given on the message bus; the other members are null.
    m_recorder = std::make_unique<RecordManager>(MessageBus{m_client.get(), nullptr, nullptr, nullptr},
                                                 m_settings.get(), nullptr);
    RecordPrompts prompts;
    m_warnings = 0;
    // The prompt is set before the flyout gets the manager, so a click can only reach this
    // counter.
    prompts.warnNotWritable = [this] { ++m_warnings; };
    m_recorder->setPrompts(prompts);
    m_flyout = std::make_unique<RecordFlyout>();
    m_flyout->setServices(m_recorder.get(), m_settings.get());
    m_flyout->show();
}

void TestRecordFlyout::cleanup()
{
    // Destroys in reverse order of dependency: the flyout holds the manager and settings; the
    // manager was built from the client and settings; the INI file lives in the folder, which goes
    // last.
    m_flyout.reset();
    m_recorder.reset();
    m_client.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestRecordFlyout::storedSizeIsBold_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("boldButton");  // index into Buttons; -1 none
    // Value 1 has no button, so no button may be bold.
    QTest::newRow("480 lines") << 1 << -1;
    QTest::newRow("720 lines") << 2 << 0;
    QTest::newRow("1080 lines") << 3 << 1;
    QTest::newRow("2160 lines") << 5 << 3;
}

void TestRecordFlyout::storedSizeIsBold()
{
    QFETCH(int, stored);
    QFETCH(int, boldButton);
    m_settings->setValue(key(SKey::Resolution), stored);
    m_flyout->showData();
    // Every button is checked, so exactly the expected one is bold and the rest normal.
    for (int i = 0; i < 4; ++i) {
        const QString sheet = button(Buttons[i])->styleSheet();
        QCOMPARE(sheet, i == boldButton ? QStringLiteral("font-weight:bold") : QStringLiteral("font-weight:normal"));
    }
}

void TestRecordFlyout::sizeButtonStoresAndStarts_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("writable");
    QTest::newRow("720") << 0 << 2 << true;
    QTest::newRow("1080") << 1 << 3 << true;
    QTest::newRow("1440") << 2 << 4 << true;
    QTest::newRow("2160") << 3 << 5 << true;
    QTest::newRow("1080, folder not writable") << 1 << 3 << false;
}

void TestRecordFlyout::sizeButtonStoresAndStarts()
{
    QFETCH(int, button);
    QFETCH(int, resolution);
    QFETCH(bool, writable);
    // A plain file is made and set as the save folder, so the folder path cannot be written into.
    if (!writable) {
        QFile blocker(m_dir->filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        m_settings->setValue(key(SKey::SaveToDir), m_dir->filePath("blocked"));
    }
    QSignalSpy closed(m_flyout.get(), &RecordFlyout::close);
    QSignalSpy requests(m_client.get(), &EngineInterface::startRecord);
    m_flyout->showData();
    // One click stores the size, bolds its button, closes the flyout and, if the folder is
    // writable, sends the start request.
    QTest::mouseClick(this->button(Buttons[button]), Qt::LeftButton);
    QCOMPARE(m_settings->value(key(SKey::Resolution)).toInt(), resolution);
    QCOMPARE(m_recorder->recordOptions().resolution, resolution);
    QCOMPARE(this->button(Buttons[button])->styleSheet(), QStringLiteral("font-weight:bold"));
    QCOMPARE(closed.count(), 1);
    // A writable folder gives one request and no warning; an unwritable one gives no request and
    // one warning.
    QCOMPARE(requests.count(), writable ? 1 : 0);
    QCOMPARE(m_warnings, writable ? 0 : 1);
    if (writable)
        QCOMPARE(requests.first().first().value<record::RecordOptions>().resolution, resolution);
}

void TestRecordFlyout::dontAskIsStored()
{
    m_settings->setValue(key(SKey::ShowFlyout), true);
    m_flyout->showData();
    auto* check = m_flyout->findChild<QCheckBox*>("dontAskCheck");
    QVERIFY(!check->isChecked());
    QCOMPARE(check->text(), QString::fromUtf8("Don\u2019t ask me again (you can turn prompt back on under recording options)"));
    // Clicks 5 px in from the left at mid height rather than at the widget's centre.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    QCOMPARE(m_settings->value(key(SKey::ShowFlyout)).toBool(), false);
    // The second click undoes the first: the setting is true again and the box unchecked.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    QCOMPARE(m_settings->value(key(SKey::ShowFlyout)).toBool(), true);
    QVERIFY(!check->isChecked());
}

LUMORA_TEST_MAIN(TestRecordFlyout)
#include "tst_recordflyout.moc"
