/*
 * Drives single snapshots end to end through the running application, with the virtual document
 * camera as the main camera and the window shown at 800x600. The manager's prompts are scripted,
 * and each test watches the GUI server's takeSnapshot signal, the manager's snapshotsAdded signal,
 * the clipboard and the desktop file URL handler. initTestCase must finish first, because it waits
 * until a copied snapshot shows a real camera picture. init then gives every test fresh prompts,
 * the default reply timeout and an empty clipboard. Most tests go through takeAndWait: it starts a
 * snapshot, waits for the manager to go idle and returns the picture carried by the last reply.
 */
#include "support/applicationfixture.h"
#include "support/commandlinetool.h"
#include "support/medialisting.h"
#include "support/scriptedprompts.h"
#include "support/urlrecorder.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "snapshots/medialibrary.h"
#include "snapshots/medialibrarymodule.h"
#include "snapshots/snapshotmanager.h"
#include "ui/mainwindow.h"
#include "ui/maintoolbarwidget.h"
#include "ui/snapshotflash.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QMenu>
#include <QToolButton>
#include <QUrl>

#include <memory>

using testsupport::appSettings;

namespace {

// The helpers below reach the application's members directly through this singleton.
CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

// Shorthand for the application's snapshot manager, which every test drives.
SnapshotManager* manager()
{
    return app()->_snapshotManager;
}

using testsupport::runTool;

// Samples every seventh pixel in both directions and counts the distinct values. For example, an
// 800x600 picture gives 115 by 86 samples. A null image has height 0, so the count is 0, which
// tells a blank or failed snapshot from a camera picture.
int distinctColours(const QImage& picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7) {
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, y));
    }
    return colours.size();
}

using testsupport::UrlRecorder;

}  // namespace

// A whole-view snapshot through the real engine, the virtual document camera and the window.
class TestSingleSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void snapshotFromTheToolBarIsSavedAndListed();
    // Rows carry the mode as an int; otherModesEndToEnd casts it back to SingleSnapshotMode.
    void otherModesEndToEnd_data();
    void otherModesEndToEnd();
    void unansweredSnapshotGivesTheButtonsBack();

private:
    // Takes a snapshot in `mode` without the flash and returns the engine's picture.
    QImage takeAndWait(SnapshotManager::SingleSnapshotMode mode);
    // Joins the Snapshots group and the key with a slash, so values land in the section the
    // snapshot code reads.
    void setSnapshotSetting(const QString& key, const QVariant& value)
    {
        appSettings()->setValue(SGroup::Snapshots + QLatin1Char('/') + key, value);
    }
    // Looked up by object name on every call, so it always reflects the current tool bar; it
    // returns null if there is no such child.
    QToolButton* snapshotButton() const
    {
        return app()->_mainWindow->mainToolBar()->findChild<QToolButton*>(QStringLiteral("snapshotButton"));
    }

    // Holds saved snapshots and the printed PDF; it is removed with the test object.
    QTemporaryDir m_dir;
    // Stands in for real menus and dialogs. init replaces it before each test, so counters and
    // callbacks never carry over.
    std::unique_ptr<testsupport::ScriptedPrompts> m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
};

void TestSingleSnapshot::initTestCase()
{
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    // The same folder goes into the settings and into the media library module, so saved files can
    // be found in the library listing.
    setSnapshotSetting(SKey::SaveToDir, m_dir.filePath(QStringLiteral("snapshots")));
    app()->_mediaLibraryModule->setSnapshotsDir(m_dir.filePath(QStringLiteral("snapshots")));
    app()->_mediaLibraryModule->updateDirectories();
    // The window is created only after the camera and folders are set.
    app()->createMainWindow();
    MainWindow* window = app()->_mainWindow.get();
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Without this the manager would show its real action menu.
    manager()->setPrompts(m_prompts.get());

    // Until the camera's picture is in the view.
    QTRY_VERIFY_WITH_TIMEOUT(distinctColours(takeAndWait(SnapshotManager::Copy)) > 16, 20000);
}

// The reply timeout is reset because unansweredSnapshotGivesTheButtonsBack lowers it to 300 ms.
// The clipboard is cleared because the non-Copy modes expect it empty.
void TestSingleSnapshot::init()
{
    m_prompts = std::make_unique<testsupport::ScriptedPrompts>();
    manager()->setPrompts(m_prompts.get());
    manager()->setReplyTimeout(SnapshotManager::DefaultReplyTimeoutMs);
    QGuiApplication::clipboard()->clear();
}

// Detaches the prompts before m_prompts is destroyed and removes the file URL handler installed by
// otherModesEndToEnd.
void TestSingleSnapshot::cleanupTestCase()
{
    manager()->setPrompts(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QImage TestSingleSnapshot::takeAndWait(SnapshotManager::SingleSnapshotMode mode)
{
    // The spy exists before the call, so a reply emitted during takeSingleSnapshot is still
    // caught.
    QSignalSpy replies(app()->_guiServer, &GuiInterface::takeSnapshot);
    manager()->takeSingleSnapshot(mode, true);
    // Waits up to 10 s for the manager to go idle. A timeout, or no reply, gives a null image,
    // which callers check with isNull or distinctColours.
    if (!QTest::qWaitFor([] { return !manager()->isActive(); }, 10000) || replies.isEmpty())
        return QImage();
    // The picture is the second argument of the latest takeSnapshot emission.
    return replies.last().at(1).value<QImage>();
}

void TestSingleSnapshot::snapshotFromTheToolBarIsSavedAndListed()
{
    setSnapshotSetting(SKey::EnableFlash, true);
    setSnapshotSetting(SKey::SnapshotFlashTime, 200);
    setSnapshotSetting(SKey::ImageFormat, QStringLiteral("image/jpeg"));
    setSnapshotSetting(SKey::ImageQuality, QStringLiteral("high"));
    // With an empty prefix, the file name consists only of the digit pattern checked below.
    setSnapshotSetting(SKey::FileNamePrefix, QString());
    auto* flash = app()->_mainWindow->findChild<SnapshotFlash*>();
    QVERIFY(flash);
    QSignalSpy flashHidden(flash, &SnapshotFlash::hidden);
    QSignalSpy replies(app()->_guiServer, &GuiInterface::takeSnapshot);
    QSignalSpy added(manager(), &SnapshotManager::snapshotsAdded);
    // Both flags start true, so if onAsk never runs, the checks on them fail.
    bool flashShownAtMenu = true;
    bool buttonEnabledAtMenu = true;
    m_prompts->action = SnapshotManager::Save;
    m_prompts->onAsk = [&] {
        flashShownAtMenu = flash->isVisible();
        buttonEnabledAtMenu = snapshotButton()->isEnabled();
    };

    // The flyout lives in the snapshot button's own popup menu, a window without a Qt parent.
    QToolButton* entireScreen = nullptr;
    // The popup has no Qt parent, so only a scan of all widgets finds it; the last match wins.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("captureAllButton"))
            entireScreen = qobject_cast<QToolButton*>(widget);
    }
    QVERIFY(entireScreen);
    QVERIFY(snapshotButton()->isEnabled());
    // The click runs synchronously, so the next three checks see the state before the engine
    // replies: flash up, manager busy, button disabled.
    entireScreen->click();
    QVERIFY(flash->isVisible());
    QVERIFY(manager()->isActive());
    QVERIFY(!snapshotButton()->isEnabled());
    QTRY_VERIFY(!manager()->isActive());
    QVERIFY(snapshotButton()->isEnabled());

    QCOMPARE(m_prompts->actionsAsked, 1);
    // When the action is asked, the flash is already gone but the button stays disabled until the
    // whole snapshot ends.
    QVERIFY(!flashShownAtMenu);
    QVERIFY(!buttonEnabledAtMenu);
    QCOMPARE(flashHidden.count(), 1);
    QCOMPARE(replies.count(), 1);
    const QImage picture = replies.at(0).at(1).value<QImage>();
    QCOMPARE(added.count(), 1);
    const QString path = added.at(0).at(0).toStringList().value(0);
    QTRY_VERIFY(testsupport::listedFiles(*app()->_mediaLibraryModule->library()).contains(path));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(m_dir.filePath(QStringLiteral("snapshots"))).absolutePath());
    // Eight digits, an underscore, six digits, an optional underscore plus a number, then .jpg.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}(_\\d+)?\\.jpg$")).match(QFileInfo(path).fileName()).hasMatch(),
        qPrintable(path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), picture.size());
    // identify's %Q prints the JPEG quality; the "high" setting is expected to give 95.
    QCOMPARE(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), path}).toInt(), 95);
}

void TestSingleSnapshot::otherModesEndToEnd_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("open as pdf") << int(SnapshotManager::OpenAsPdf);
    QTest::newRow("print") << int(SnapshotManager::Print);
    QTest::newRow("copy") << int(SnapshotManager::Copy);
}

// Only OpenAsPdf adds a file to the library and opens it through QDesktopServices. Print writes a
// PDF through the scripted print callback, and only Copy fills the clipboard.
void TestSingleSnapshot::otherModesEndToEnd()
{
    QFETCH(int, mode);

    UrlRecorder urls;
    // Captures file URLs opened through QDesktopServices instead of launching a viewer;
    // cleanupTestCase removes the handler.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    const QString printed = m_dir.filePath(QStringLiteral("printed.pdf"));
    // Redirects the printer to a PDF in the temporary folder, so the Print output can be checked
    // with pdfinfo.
    m_prompts->print = [printed](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
    };
    QSignalSpy added(manager(), &SnapshotManager::snapshotsAdded);
    const QImage picture = takeAndWait(SnapshotManager::SingleSnapshotMode(mode));
    QVERIFY(!picture.isNull());

    QString pdf;
    if (mode == SnapshotManager::OpenAsPdf) {
        QCOMPARE(added.count(), 1);
        pdf = added.at(0).at(0).toStringList().value(0);
        QTRY_VERIFY(testsupport::listedFiles(*app()->_mediaLibraryModule->library()).contains(pdf));
        QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    } else {
        QCOMPARE(added.count(), 0);
        QVERIFY(urls.opened.isEmpty());
    }
    // For Copy, pdf stays empty and the pdfinfo checks are skipped.
    if (mode == SnapshotManager::Print)
        pdf = printed;
    if (!pdf.isEmpty()) {
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        if (mode == SnapshotManager::OpenAsPdf)
            QVERIFY2(info.contains(QStringLiteral("(letter)")), qPrintable(info));
    }
    // Both sides are converted to RGB32, because the clipboard may hand back a different pixel
    // format.
    const QImage clipboard = QGuiApplication::clipboard()->image();
    if (mode == SnapshotManager::Copy)
        QCOMPARE(clipboard.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    else
        QVERIFY(clipboard.isNull());
}

// With the GUI client gone, the reply never arrives, so only the 300 ms timeout ends the snapshot.
// ignoreMessage also makes the test fail if that exact warning is not printed.
void TestSingleSnapshot::unansweredSnapshotGivesTheButtonsBack()
{
    // An engine that does not answer: its notifications go nowhere.
    app()->_acceptor->setGuiClient(nullptr);
    manager()->setReplyTimeout(300);
    QTest::ignoreMessage(QtWarningMsg, "No picture came from the engine within 300 ms; the snapshot is dropped");
    manager()->takeSingleSnapshot(SnapshotManager::Copy, true);
    QVERIFY(manager()->isActive());
    QVERIFY(!snapshotButton()->isEnabled());
    QTRY_VERIFY(!manager()->isActive());
    QVERIFY(snapshotButton()->isEnabled());
    // Restored before the next snapshot. The timeout stays at 300 ms for the rest of this test and
    // returns to the default in the next init.
    app()->_acceptor->setGuiClient(app()->_guiClient);
    QVERIFY(QGuiApplication::clipboard()->image().isNull());

    // The next snapshot works again.
    QVERIFY(!takeAndWait(SnapshotManager::Copy).isNull());
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());
}

LUMORA_APPLICATION_TEST_MAIN(TestSingleSnapshot)
#include "tst_singlesnapshot.moc"
