/*
 * Exercises the snap set wizard and the manual and timer control windows as standalone dialogs.
 * Each test gets its own INI file in a fresh temporary folder, which init seeds with session
 * values. The wizard reads the session keys when it is built and writes them back only when Start
 * is clicked, so a Cancel leaves the file as it was. The control window tests check which buttons
 * are enabled or visible, the count and time labels, and the signals the buttons emit. The child
 * helper ends the whole run with qFatal when a named widget is missing, so a renamed object shows
 * up as a message instead of a null dereference.
 */
#include "ui/manualsnapsetcontroldialog.h"
#include "ui/snapsetwizard2.h"
#include "ui/timersnapsetcontroldialog.h"

#include "core/settingskeys.h"
#include "snapshots/intervalunit.h"

#include "support/testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

namespace {

// findChild searches all descendants and returns the first object with that name and type.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

}  // namespace

class TestSnapSetDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wizardStartsFromDefaults();
    void wizardButtonsFollowModeAndPage();
    void wizardEnablesDependentControls();
    void startWritesEverySessionKey();
    void quitWritesNothing();

    void manualWindowButtons();
    void timerWindowLabels_data();
    void timerWindowLabels();
    void timerWindowPauseAndEnd();

private:
    // Reads a key from the SnapSetSession group. An absent key gives an invalid QVariant, so toInt
    // gives 0 and toBool gives false.
    QVariant session(const QString& key) const
    {
        return m_settings->value(SGroup::SnapSetSession + QLatin1Char('/') + key);
    }

    // Both are pointers so that init can rebuild them for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
};

void TestSnapSetDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A throwaway INI file, so the tests never touch the user's real settings.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
    const QString group = SGroup::SnapSetSession + QLatin1Char('/');
    // What start-up writes where the keys are absent.
    m_settings->setValue(group + SKey::SnapToSingleFile, true);
    m_settings->setValue(group + SKey::ManualMode, true);
    m_settings->setValue(group + SKey::Interval, 1);
    m_settings->setValue(group + SKey::IntervalUnit, QStringLiteral("seconds"));
    m_settings->setValue(group + SKey::UseCounter, true);
    m_settings->setValue(group + SKey::Duration, 1);
    m_settings->setValue(group + SKey::DurationUnit, QStringLiteral("seconds"));
}

void TestSnapSetDialogs::cleanup()
{
    // The settings go first, so the file is written and released before its folder is deleted.
    m_settings.reset();
    m_dir.reset();
}

// Quantity is not seeded, so the 1 in quantityEdit comes from the wizard itself. show() is needed
// because isVisible is false for widgets that have never been shown.
void TestSnapSetDialogs::wizardStartsFromDefaults()
{
    SnapSetWizard2 wizard(m_settings.get(), nullptr);
    wizard.show();
    QVERIFY(child<QRadioButton>(&wizard, "snapSetFileRadio")->isChecked());
    QVERIFY(child<QRadioButton>(&wizard, "manualModeRadio")->isChecked());
    QCOMPARE(child<QSpinBox>(&wizard, "intervalEdit")->value(), 1);
    QCOMPARE(child<QSpinBox>(&wizard, "quantityEdit")->value(), 1);
    QCOMPARE(child<QSpinBox>(&wizard, "durationEdit")->value(), 1);
    QCOMPARE(child<QComboBox>(&wizard, "intervalUnitCombo")->currentData().toString(), QStringLiteral("seconds"));
    QCOMPARE(child<QComboBox>(&wizard, "durationUnitCombo")->count(), 2);
    QVERIFY(child<QPushButton>(&wizard, "startButton")->isVisible());
    QVERIFY(child<QPushButton>(&wizard, "cancelButton")->isVisible());
    QVERIFY(!child<QPushButton>(&wizard, "nextButton")->isVisible());
    QVERIFY(!child<QPushButton>(&wizard, "backButton")->isVisible());
}

// In auto mode the first page offers Next as the default button instead of Start. The configure
// page brings back Start and Back, and Back returns to startPage.
void TestSnapSetDialogs::wizardButtonsFollowModeAndPage()
{
    SnapSetWizard2 wizard(m_settings.get(), nullptr);
    wizard.show();
    auto* start = child<QPushButton>(&wizard, "startButton");
    auto* next = child<QPushButton>(&wizard, "nextButton");
    auto* back = child<QPushButton>(&wizard, "backButton");
    child<QRadioButton>(&wizard, "autoModeRadio")->click();
    QVERIFY(!start->isVisible());
    QVERIFY(next->isVisible());
    QVERIFY(next->isDefault());
    next->click();
    QVERIFY(child<QWidget>(&wizard, "configureAutoModePage")->isVisible());
    QVERIFY(start->isVisible());
    QVERIFY(back->isVisible());
    QVERIFY(!next->isVisible());
    back->click();
    QVERIFY(child<QWidget>(&wizard, "startPage")->isVisible());
    QVERIFY(next->isVisible());
}

// No show() here, since isEnabled does not depend on visibility. Switching back to the single file
// disables the name edit but keeps its text. Timer mode enables the duration controls and disables
// the quantity, and counter mode reverses the duration while enabling the quantity label.
void TestSnapSetDialogs::wizardEnablesDependentControls()
{
    SnapSetWizard2 wizard(m_settings.get(), nullptr);
    auto* name = child<QLineEdit>(&wizard, "snapsetFolderNameEdit");
    QVERIFY(!name->isEnabled());
    child<QRadioButton>(&wizard, "snapSetFolderRadio")->click();
    QVERIFY(name->isEnabled());
    name->setText(QStringLiteral("Lab 3"));
    child<QRadioButton>(&wizard, "snapSetFileRadio")->click();
    QVERIFY(!name->isEnabled());
    QCOMPARE(name->text(), QStringLiteral("Lab 3"));

    child<QRadioButton>(&wizard, "timerModeRadio")->click();
    QVERIFY(child<QSpinBox>(&wizard, "durationEdit")->isEnabled());
    QVERIFY(child<QComboBox>(&wizard, "durationUnitCombo")->isEnabled());
    QVERIFY(!child<QSpinBox>(&wizard, "quantityEdit")->isEnabled());
    child<QRadioButton>(&wizard, "counterModeRadio")->click();
    QVERIFY(!child<QSpinBox>(&wizard, "durationEdit")->isEnabled());
    QVERIFY(child<QLabel>(&wizard, "quantityLabel")->isEnabled());
}

// The wizard is still in manual mode on its first page, so Start is the visible button. Every
// session key is then expected in the file, including FilesFolderName and Quantity, which init did
// not seed.
void TestSnapSetDialogs::startWritesEverySessionKey()
{
    SnapSetWizard2 wizard(m_settings.get(), nullptr);
    child<QRadioButton>(&wizard, "snapSetFolderRadio")->click();
    child<QLineEdit>(&wizard, "snapsetFolderNameEdit")->setText(QStringLiteral("Lab 3"));
    child<QSpinBox>(&wizard, "intervalEdit")->setValue(5);
    // Index 1 of the interval unit list is stored as "minutes", as the check below shows.
    child<QComboBox>(&wizard, "intervalUnitCombo")->setCurrentIndex(1);
    child<QSpinBox>(&wizard, "quantityEdit")->setValue(12);
    child<QRadioButton>(&wizard, "timerModeRadio")->click();
    child<QSpinBox>(&wizard, "durationEdit")->setValue(30);
    // Manual mode still stores the timer values shown on the second page.
    child<QPushButton>(&wizard, "startButton")->click();
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QCOMPARE(session(SKey::SnapToSingleFile).toBool(), false);
    QCOMPARE(session(SKey::ManualMode).toBool(), true);
    QCOMPARE(session(SKey::FilesFolderName).toString(), QStringLiteral("Lab 3"));
    QCOMPARE(session(SKey::Interval).toInt(), 5);
    QCOMPARE(session(SKey::IntervalUnit).toString(), QStringLiteral("minutes"));
    // False because timer mode, not counter mode, was chosen.
    QCOMPARE(session(SKey::UseCounter).toBool(), false);
    QCOMPARE(session(SKey::Quantity).toInt(), 12);
    QCOMPARE(session(SKey::Duration).toInt(), 30);
    QCOMPARE(session(SKey::DurationUnit).toString(), QStringLiteral("seconds"));

    // A second wizard on the same settings shows the stored choices again.
    SnapSetWizard2 again(m_settings.get(), nullptr);
    QVERIFY(child<QRadioButton>(&again, "snapSetFolderRadio")->isChecked());
    QVERIFY(child<QRadioButton>(&again, "timerModeRadio")->isChecked());
    QCOMPARE(child<QComboBox>(&again, "intervalUnitCombo")->currentData().toString(), QStringLiteral("minutes"));
}

// An unknown stored unit is shown as seconds but is not rewritten on Cancel. The edited interval
// of 9 is not saved, and Quantity stays absent.
void TestSnapSetDialogs::quitWritesNothing()
{
    m_settings->setValue(SGroup::SnapSetSession + QLatin1Char('/') + SKey::IntervalUnit, QStringLiteral("fortnights"));
    SnapSetWizard2 wizard(m_settings.get(), nullptr);
    QCOMPARE(child<QComboBox>(&wizard, "intervalUnitCombo")->currentData().toString(), QStringLiteral("seconds"));
    child<QSpinBox>(&wizard, "intervalEdit")->setValue(9);
    child<QPushButton>(&wizard, "cancelButton")->click();
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    QCOMPARE(session(SKey::Interval).toInt(), 1);
    QCOMPARE(session(SKey::IntervalUnit).toString(), QStringLiteral("fortnights"));
    QVERIFY(!m_settings->contains(SGroup::SnapSetSession + QLatin1Char('/') + SKey::Quantity));
}

// With zero snapshots, Create is disabled while Add and Scan start enabled.
void TestSnapSetDialogs::manualWindowButtons()
{
    ManualSnapSetControlDialog window(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Manual SnapSet"));
    auto* add = child<QPushButton>(&window, "addButton");
    auto* scan = child<QPushButton>(&window, "scanButton");
    auto* done = child<QPushButton>(&window, "createButton");
    QCOMPARE(child<QLabel>(&window, "snapshotsCountLabel")->text(), QStringLiteral("0"));
    QVERIFY(!done->isEnabled());
    QVERIFY(add->isEnabled() && scan->isEnabled());

    // Scan needs both permissions: action allowed plus scan allowed. Each of the two combinations
    // here leaves it disabled.
    window.setActionAllowed(false);
    window.setScanDocumentAllowed(true);
    QVERIFY(!add->isEnabled() && !scan->isEnabled());
    window.setScanDocumentAllowed(false);
    window.setActionAllowed(true);
    QVERIFY(add->isEnabled() && !scan->isEnabled());

    // Any nonzero count enables Create.
    window.setSnapshotsCount(3);
    QCOMPARE(child<QLabel>(&window, "snapshotsCountLabel")->text(), QStringLiteral("3"));
    QVERIFY(done->isEnabled());

    QSignalSpy snapshot(&window, &ManualSnapSetControl::snapshot);
    QSignalSpy accepted(&window, &QDialog::accepted);
    // Add emits snapshot even before the window is shown. The window is shown next, so that hiding
    // on Create can be observed.
    add->click();
    window.show();
    done->click();
    QCOMPARE(snapshot.count(), 1);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!window.isVisible());
}

// Each row gives milliseconds, a unit id, the number the labels should show and the unit text.
// 90000 ms in minutes shows "1", so the half minute is dropped. 10020 ms in seconds shows "10",
// and an unknown unit id is shown in seconds.
void TestSnapSetDialogs::timerWindowLabels_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unitText");
    QTest::newRow("90 s in seconds") << 90000 << "seconds" << "90" << "seconds";
    QTest::newRow("2 min in minutes") << 120000 << "minutes" << "2" << "minutes";
    QTest::newRow("90 s in minutes") << 90000 << "minutes" << "1" << "minutes";
    QTest::newRow("limit with its margin") << 10020 << "seconds" << "10" << "seconds";
    QTest::newRow("unknown unit as seconds") << 4000 << "fortnights" << "4" << "seconds";
}

// The same time is passed as delay and as duration, so both label pairs must format it the same
// way.
void TestSnapSetDialogs::timerWindowLabels()
{
    QFETCH(int, ms);
    QFETCH(QString, unit);
    QFETCH(QString, value);
    QFETCH(QString, unitText);
    TimerSnapSetControlDialog window(nullptr);
    window.setDelay(ms, intervalUnitFromId(unit));
    window.setDuration(ms, intervalUnitFromId(unit));
    QCOMPARE(child<QLabel>(&window, "delayLabel")->text(), value);
    QCOMPARE(child<QLabel>(&window, "delayUnitsLabel")->text(), unitText);
    QCOMPARE(child<QLabel>(&window, "durationLabel")->text(), value);
    QCOMPARE(child<QLabel>(&window, "durationUnitsLabel")->text(), unitText);
}

// Pause and Resume swap visibility and each emits its own signal once. Create emits accepted and
// Cancel emits rejected.
void TestSnapSetDialogs::timerWindowPauseAndEnd()
{
    TimerSnapSetControlDialog window(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Auto SnapSet"));
    auto* pause = child<QPushButton>(&window, "pauseButton");
    auto* resume = child<QPushButton>(&window, "resumeButton");
    // The object name is spelled "accepButton" in the window itself.
    auto* create = child<QPushButton>(&window, "accepButton");
    // Sets the button state explicitly before the visibility checks.
    window.setPaused(false);
    window.show();
    QVERIFY(pause->isVisible() && !resume->isVisible());
    QVERIFY(!create->isEnabled());
    // A count of one is enough to enable creating the set.
    window.setSnapshotsCount(1);
    QVERIFY(create->isEnabled());

    QSignalSpy paused(&window, &TimerSnapSetControl::paused);
    QSignalSpy resumed(&window, &TimerSnapSetControl::resumed);
    QSignalSpy accepted(&window, &QDialog::accepted);
    QSignalSpy rejected(&window, &QDialog::rejected);
    pause->click();
    QVERIFY(!pause->isVisible() && resume->isVisible());
    resume->click();
    QVERIFY(pause->isVisible());
    QCOMPARE(paused.count(), 1);
    QCOMPARE(resumed.count(), 1);
    create->click();
    child<QPushButton>(&window, "cancelButton")->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(rejected.count(), 1);
    // The controller closes the window, not its buttons.
    QVERIFY(window.isVisible());
}

LUMORA_TEST_MAIN(TestSnapSetDialogs)
#include "tst_snapsetdialogs.moc"
