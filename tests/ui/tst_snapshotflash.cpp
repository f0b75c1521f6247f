/*
 * Tests the snapshot flash and the snapshot action menu as plain widgets against a temporary INI
 * settings file. The flash tests check that it is an inactive, frameless top-level cover over the
 * parent's screen and that it hides after SnapshotFlashTime each time it is shown. The menu tests
 * check the four actions in order and that ask returns the index of the chosen entry, with 0 for
 * Escape. The choice is made by a zero-delay timer that fires inside ask's event loop and sends
 * keys to the active popup.
 */
#include "ui/askuserforsnapshotaction.h"
#include "ui/snapshotflash.h"

#include "core/settingskeys.h"

#include "support/coarsetimer.h"
#include "support/testmain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestSnapshotFlash : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void flashIsAQuietTranslucentCover();
    void flashHidesAfterItsTime_data();
    void flashHidesAfterItsTime();
    void samePictureIsNotReloaded();
    void menuOffersFourActions();
    void askReturnsTheChoice_data();
    void askReturnsTheChoice();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

// Each test gets a new QSettings on the same file in the one temporary folder, so values written
// by earlier tests remain.
void TestSnapshotFlash::init()
{
    m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
}

// Although it has a parent, the flash is a top-level window, disabled, and shown without taking
// focus. It is sized to the whole screen of the parent window.
void TestSnapshotFlash::flashIsAQuietTranslucentCover()
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    SnapshotFlash flash(m_settings.get(), &window);

    QCOMPARE(flash.objectName(), QStringLiteral("SnapshotFlash"));
    QVERIFY(flash.isWindow());
    const Qt::WindowFlags flags = flash.windowFlags();
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
             Qt::BypassWindowManagerHint})
        QVERIFY(flags.testFlag(flag));
    QVERIFY(flash.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!flash.isEnabled());
    // From the theme's style sheet, before the first show.
    QCOMPARE(qRound(flash.windowOpacity() * 100), 50);  // kept in 8 bits
    QCOMPARE(flash.pixmap(), QStringLiteral(":/themeMetro/icons/snapshotSplash.png"));
    const QLabel* icon = flash.findChild<QLabel*>(QStringLiteral("centerIcon"));
    QVERIFY(icon);
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(256, 256));
    QCOMPARE(flash.geometry(), window.screen()->geometry());
}

void TestSnapshotFlash::flashHidesAfterItsTime_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("milliseconds");

    // This row relies on running first: rows run in order and the file persists, so no earlier
    // test has stored the key.
    QTest::newRow("absent: at once") << QVariant() << 0;
    QTest::newRow("zero: at once") << QVariant(0) << 0;
    QTest::newRow("300 ms") << QVariant(300) << 300;
}

void TestSnapshotFlash::flashHidesAfterItsTime()
{
    QFETCH(QVariant, stored);
    QFETCH(int, milliseconds);

    // The key is written only for valid values, so the absent row leaves it unset.
    if (stored.isValid())
        m_settings->setValue(SGroup::Snapshots + QLatin1Char('/') + SKey::SnapshotFlashTime, stored);
    QWidget window;
    window.show();
    SnapshotFlash flash(m_settings.get(), &window);
    QSignalSpy hidden(&flash, &SnapshotFlash::hidden);

    // Twice: each show starts the time again.
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer clock;
        clock.start();
        flash.show();
        QVERIFY(flash.isVisible());
        QCOMPARE(flash.geometry(), window.screen()->geometry());
        QTRY_VERIFY(!flash.isVisible());
        // The elapsed time from show to hide must reach the lower bound that coarseTimerEarliestMs
        // gives for the stored time.
        QVERIFY2(clock.elapsed() >= testsupport::coarseTimerEarliestMs(milliseconds),
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(hidden.count(), round + 1);
    }
}

// Setting the path the flash already holds does not reload it: the cleared label stays empty. A
// different path does reload.
void TestSnapshotFlash::samePictureIsNotReloaded()
{
    SnapshotFlash flash(m_settings.get(), nullptr);
    QLabel* icon = flash.findChild<QLabel*>(QStringLiteral("centerIcon"));
    icon->clear();
    flash.setPixmap(flash.pixmap());
    QVERIFY(icon->pixmap(Qt::ReturnByValue).isNull());

    flash.setPixmap(QStringLiteral(":/themeMetro/icons/lumoraHD.svg"));
    QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
}

void TestSnapshotFlash::menuOffersFourActions()
{
    AskUserForSnapshotAction bar;
    QCOMPARE(bar.objectName(), QStringLiteral("AskUserForSnapshotAction"));
    // Kept as a widget menu bar, so the menu below stays a QMenu child.
    QVERIFY(!bar.isNativeMenuBar());
    const QMenu* menu = bar.findChild<QMenu*>(QStringLiteral("contextMenuHolder"));
    QVERIFY(menu);
    QVERIFY(menu->windowFlags().testFlag(Qt::FramelessWindowHint));
    QStringList names;
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        names.append(action->objectName());
        texts.append(action->text());
    }
    // The order matters: ask returns the position of the chosen entry.
    QCOMPARE(names, (QStringList{"actionSave_as_snapshot", "actionOpen_as_PDF", "actionPrint", "actionCopy_to_clipboard"}));
    QCOMPARE(texts, (QStringList{"Save as snapshot", "Open as PDF", "Print", "Copy to clipboard"}));
}

void TestSnapshotFlash::askReturnsTheChoice_data()
{
    QTest::addColumn<int>("entry");  // 0: Escape
    // Entry 0 presses Escape; entry n presses Down n times and then Return.
    for (int entry = 0; entry <= 4; ++entry)
        QTest::addRow("entry %d", entry) << entry;
}

void TestSnapshotFlash::askReturnsTheChoice()
{
    QFETCH(int, entry);

    AskUserForSnapshotAction bar;
    // A QPointer reads as null once the menu is deleted, so the check after ask is safe to make.
    QPointer<QMenu> shown;
    // ask blocks in the menu's event loop, so this zero-delay timer fires while the popup is
    // active. If no popup is found, shown stays null and the check below fails.
    QTimer::singleShot(0, this, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown)
            return;
        if (entry == 0) {
            QTest::keyClick(shown, Qt::Key_Escape);
            return;
        }
        for (int step = 0; step < entry; ++step)
            QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    const int answer = bar.ask(QPoint(40, 30));
    QVERIFY(shown);
    // The first Down press selects the first action, so for entry 2 the menu picks "Open as PDF"
    // and ask returns 2.
    QCOMPARE(answer, entry);
}

LUMORA_TEST_MAIN(TestSnapshotFlash)
#include "tst_snapshotflash.moc"
