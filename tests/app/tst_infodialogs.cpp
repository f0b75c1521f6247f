/*
 * Checks the About dialog, the HelpDialog what's-new page, the ScreencastOMatic launcher with its
 * AboutSomDialog, and the UfDebug console switch by building each widget directly, finding
 * children by object name and driving them with clicks or emitted signals. init sends every https
 * URL that QDesktopServices would open to recordUrl, so m_opened collects links instead of a
 * browser starting. It also empties the list before each test so counts start at zero, and cleanup
 * removes the handler again.
 */
#include "support/messageboxanswer.h"
#include "support/testmain.h"

#include "app/aboutdialog.h"
#include "app/helpdialog.h"
#include "app/ufdebug.h"
#include "app/ufdebugconsole.h"
#include "ui/aboutsomdialog.h"
#include "ui/screencastomatic.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

class TestInfoDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aboutOpensOnAboutTabWithVersionAndLicences();
    void aboutLinkOpensOrWarns();
    void whatsNewLearnMoreKeepsItOpen();
    void whatsNewOpensAtItsTop();
    void recorderButtonExplainsAndStartsNothing();
    void debugConsoleIsOneReusedWindow();

public slots:
    // setUrlHandler calls this by name as a slot taking a QUrl, so it has to stay a public slot
    // with exactly this signature.
    void recordUrl(const QUrl& url) { m_opened << url; }

private:
    // The https URLs handed to QDesktopServices during the current test, in the order they were
    // opened.
    QList<QUrl> m_opened;
};

void TestInfoDialogs::init()
{
    m_opened.clear();
    // Registered per test rather than once, because cleanup unregisters it after every test.
    QDesktopServices::setUrlHandler("https", this, "recordUrl");
}

void TestInfoDialogs::cleanup()
{
    QDesktopServices::unsetUrlHandler("https");
}

void TestInfoDialogs::aboutOpensOnAboutTabWithVersionAndLicences()
{
    AboutDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("About Lumora HD"));
    auto* tabs = dialog.findChild<QTabWidget*>("tabWidget");
    // The dialog has to open on the About page, not on one of the licence tabs.
    QCOMPARE(tabs->currentWidget()->objectName(), QString("tabAbout"));
    QCOMPARE(tabs->count(), 3);
    // The tab text is compared with its padding spaces, so the padding is part of what is checked.
    QCOMPARE(tabs->tabText(2), QString("   Third-Party Licenses   "));
    const QString about = dialog.findChild<QLabel*>("lblLmText")->text();
    // The text has to carry the full build number and the year; on failure the whole text is
    // printed.
    QVERIFY2(about.contains("2.9.4.20907") && about.contains("2022"), qPrintable(about));
    // No '%' may remain, so no %1-style marker is left unreplaced in the text.
    QVERIFY(!about.contains('%'));
    QVERIFY(!dialog.styleSheet().isEmpty());

    const QString licence = dialog.findChild<QTextBrowser*>("lumoraLicenseTextBrowser")->toPlainText();
    QVERIFY(licence.contains("License Agreement"));
    const QString thirdParty = dialog.findChild<QTextBrowser*>("thirdPartyLicenseTextBrowser")->toPlainText();
    for (const char* notice : {"FFmpeg", "x264", "GNU General Public License", "Qt", "OpenCV", "LibTIFF", "libusb"})
        QVERIFY2(thirdParty.contains(notice), notice);
    // Every text browser in the dialog, both licence views included, needs the dynamic property
    // licenseText set to true and has to open links externally.
    for (auto* browser : dialog.findChildren<QTextBrowser*>()) {
        QVERIFY(browser->property("licenseText").toBool());
        QVERIFY(browser->openExternalLinks());
    }

    auto* close = dialog.findChild<QPushButton*>("btnClose");
    dialog.show();
    close->click();
    // btnClose has to accept the dialog, not reject it.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestInfoDialogs::aboutLinkOpensOrWarns()
{
    AboutDialog dialog;
    auto* label = dialog.findChild<QLabel*>("lblSomText");
    // The label's rich text has to hold an https anchor, which is what the emit below stands in
    // for.
    QVERIFY(label->text().contains("href=\"https://"));
    // Emitting linkActivated runs the dialog's link handler without a mouse click; the URL then
    // reaches recordUrl through the https handler set in init.
    emit label->linkActivated("https://screencast-o-matic.com");
    QCOMPARE(m_opened, QList<QUrl>{QUrl("https://screencast-o-matic.com")});

    // Nothing takes this kind of link: the user is told.
    QString text;
    // Armed before the emit, since the warning appears while the link is handled; afterwards text
    // holds what the box said.
    testsupport::answerNextMessageBox(QMessageBox::Ok, &text);
    // No handler is registered for this scheme, unlike https in init.
    emit label->linkActivated("lumora-none://page");
    QCOMPARE(text, QString("No application is associated with this type of media."));
}

void TestInfoDialogs::whatsNewLearnMoreKeepsItOpen()
{
    HelpDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("What's News"));
    QCOMPARE(dialog.findChild<QLabel*>("titleLabel")->text(), QString("New Features in Lumora version 2.9"));
    dialog.show();
    // Learn more has to open exactly one https link to the release-notes path while the dialog
    // stays visible.
    dialog.findChild<QPushButton*>("learnMoreButton")->click();
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().scheme(), QString("https"));
    QCOMPARE(m_opened.first().path(), QString("/lumora-2-9-release-notes"));
    QVERIFY(dialog.isVisible());

    // The spy is attached before the click, so a count of 1 shows that Got it accepts rather than
    // rejects, and the dialog hides.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.findChild<QPushButton*>("gotItButton")->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestInfoDialogs::whatsNewOpensAtItsTop()
{
    // as the application opens it at the first start: modeless over the main window, raised, focused
    QWidget window;
    // A shown parent gives the dialog a real window to open over.
    window.resize(1024, 768);
    window.show();
    // Parented to window, so it is destroyed together with window at the end of the test.
    auto* dialog = new HelpDialog(&window);
    dialog->show();
    dialog->raise();
    dialog->setFocus();
    // Activation means the window system has mapped and focused the dialog, so its geometry and
    // scroll range are real.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // what showing and activating left queued (layouts, focus, deferred calls) runs first
    QCoreApplication::processEvents();

    auto* page = dialog->findChild<QScrollArea*>("scrollArea");
    const QScrollBar* bar = page->verticalScrollBar();
    // Without overflow the top-of-page checks below would pass for any scroll handling.
    QVERIFY2(bar->maximum() > bar->minimum(), "the page is taller than its view");
    QCOMPARE(bar->value(), bar->minimum());
    const auto* firstHeading = dialog->findChild<QLabel*>("titleThemeLabel");
    // Mapping to the viewport gives the heading's offset inside the visible area; 0 means its top
    // edge sits at the viewport's top, beyond the scrollbar merely reading its minimum.
    QCOMPARE(firstHeading->mapTo(page->viewport(), QPoint(0, 0)).y(), 0);

    // Read to its end, hidden and shown again: at its top once more.
    page->verticalScrollBar()->setValue(bar->maximum());
    dialog->hide();
    dialog->show();
    dialog->raise();
    dialog->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    // After scrolling to the end and showing again, the scrollbar and the heading have to be back
    // at the top.
    QCOMPARE(bar->value(), bar->minimum());
    QCOMPARE(firstHeading->mapTo(page->viewport(), QPoint(0, 0)).y(), 0);
}

void TestInfoDialogs::recorderButtonExplainsAndStartsNothing()
{
    QWidget toolbar;
    ScreencastOMatic launcher(&toolbar);
    // isSupported is static and must be false here; the rest of the test depends on that.
    QVERIFY(!ScreencastOMatic::isSupported());
    // Sentinel values show that somApplication leaves both output parameters untouched when it
    // returns false.
    QString program = "untouched";
    QStringList arguments{"untouched"};
    QVERIFY(!launcher.somApplication(&program, &arguments));
    QCOMPARE(program, QString("untouched"));
    QCOMPARE(arguments, QStringList{"untouched"});

    // The first round reaches AboutSomDialog through run, which must return false, and the second
    // through showAboutDialog; both must give the same title and parent.
    for (int shown = 0; shown < 2; ++shown) {
        QString title;
        QWidget* parent = nullptr;
        // The zero-time shot fires inside the modal dialog's event loop, so the test relies on the
        // call below not returning until the dialog is closed; it records title and parent, then
        // closes the dialog.
        QTimer::singleShot(0, [&title, &parent] {
            auto* dialog = qobject_cast<AboutSomDialog*>(QApplication::activeModalWidget());
            // QVERIFY inside the lambda returns only from the lambda, so a missing dialog leaves
            // title empty and the comparisons below fail.
            QVERIFY(dialog);
            title = dialog->windowTitle();
            parent = dialog->parentWidget();
            dialog->findChild<QPushButton*>("closeButton")->click();
        });
        if (shown == 0)
            QVERIFY(!launcher.run());
        else
            launcher.showAboutDialog();
        QCOMPARE(title, QString("About Screencast-O-Matic"));
        // The dialog has to be parented to the widget given to the launcher's constructor.
        QCOMPARE(parent, &toolbar);
    }
}

void TestInfoDialogs::debugConsoleIsOneReusedWindow()
{
    UfDebug debug(nullptr);
    QSignalSpy changed(&debug, &UfDebug::isConsoleVisibleChanged);
    // Switching off while already off has to emit nothing.
    debug.setIsConsoleVisible(false);
    QCOMPARE(changed.count(), 0);

    debug.setIsConsoleVisible(true);
    // The pointer is kept to show that later toggles reuse the same window instead of creating a
    // new one.
    UfDebugConsole* console = debug.console();
    QVERIFY(console->isVisible());
    QCOMPARE(console->windowTitle(), QString("Dialog"));
    QCOMPARE(console->size(), QSize(750, 564));
    QCOMPARE(console->objectName(), QString("UfDebugConsole"));
    // The console is a top-level window with no QObject parent.
    QVERIFY(!console->parent());
    QCOMPARE(changed.count(), 1);

    debug.setIsConsoleVisible(false);
    QVERIFY(!console->isVisible());
    debug.setIsConsoleVisible(true);
    QCOMPARE(debug.console(), console);
    QVERIFY(console->isVisible());
    // Three emissions so far, on, off and on: each real change emits once.
    QCOMPARE(changed.count(), 3);

    // Closed with its window button: the property stays on, so switching on again does nothing
    // until it has been switched off.
    console->close();
    debug.setIsConsoleVisible(true);
    QVERIFY(!console->isVisible());
    QVERIFY(debug.property("isConsoleVisible").toBool());
    // Set by name, this reaches the setter only if UfDebug declares isConsoleVisible as a
    // Q_PROPERTY; otherwise a dynamic property would be created and the console would stay hidden.
    debug.setProperty("isConsoleVisible", false);
    debug.setProperty("isConsoleVisible", true);
    QVERIFY(console->isVisible());
}

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
LUMORA_TEST_MAIN(TestInfoDialogs)
#include "tst_infodialogs.moc"
