/*
 * Runs a manual snap set through the application with the virtual document camera. Session
 * settings choose a single output file and manual mode, with no name prompt and no flash.
 * StartingDialogs accepts the wizard without showing it, so takeSnapSet goes straight to the real
 * control window. For each output format, the test clicks Add three times, then Scan and Accept,
 * then Create, and checks that one file with four pages is saved. cleanupTestCase puts the
 * application's own dialogs back.
 */
#include "support/applicationfixture.h"
#include "support/applicationtestmain.h"
#include "support/pdfpages.h"
#include "support/scriptedprompts.h"
#include "support/tiffpages.h"

#include "app/corvantaapplication.h"
#include "camera/cameramanager.h"
#include "capture/virtualdevices.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "snapshots/snapsetcontroller.h"
#include "snapshots/snapshotmanager.h"
#include "ui/desktopsnapsetdialogs.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using testsupport::appSettings;

namespace {

// The real control windows; the wizard's choices are in the settings already.
struct StartingDialogs : DesktopSnapSetDialogs {
    using DesktopSnapSetDialogs::DesktopSnapSetDialogs;
    // Reports the wizard as accepted at once, leaving the stored settings unchanged.
    bool runWizard(QWidget*) override { return true; }
};

}  // namespace

// A manual snap set through the real engine and the virtual document camera: whole-view pages
// from "Add Snapshot", a straightened page from "Scan Document" and the share bar's Accept.
class TestSnapSetPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void addedAndScannedPagesFormOneFile_data();
    void addedAndScannedPagesFormOneFile();

private:
    void click(const char* name);

    CorvantaApplication* m_app = nullptr;
    SnapshotManager* m_manager = nullptr;
    QTemporaryDir m_dir;
    // The manager keeps a raw pointer to these dialogs, so they live for the whole run and
    // cleanupTestCase swaps them back before destruction.
    std::unique_ptr<StartingDialogs> m_dialogs;
    // Handed to the manager by address; the warnings it collects must stay empty.
    testsupport::ScriptedPrompts m_prompts;
};

void TestSnapSetPages::initTestCase()
{
    m_app = CorvantaApplication::instance();
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    QSettings* settings = appSettings();
    settings->setValue(SGroup::SnapSetSession + QLatin1Char('/') + SKey::SnapToSingleFile, true);
    settings->setValue(SGroup::SnapSetSession + QLatin1Char('/') + SKey::ManualMode, true);
    settings->setValue(SGroup::SnapSetFile + QLatin1Char('/') + SKey::PromptName, false);
    settings->setValue(SGroup::SnapSets + QLatin1Char('/') + SKey::EnableFlash, false);
    // Built on the same settings object that was just filled, so the dialogs see those choices.
    m_dialogs = std::make_unique<StartingDialogs>(settings);
    m_app->createMainWindow();
    m_manager = m_app->_snapshotManager;
    // After the window: connecting it to the manager installs the desktop dialogs.
    m_manager->setSnapSetDialogs(m_dialogs.get());
    m_manager->setPrompts(&m_prompts);
    MainWindow* window = m_app->_mainWindow.get();
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Until the camera's first frame is there to be scanned.
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->_acceptor->cameraManager()->lastMainCameraFrame().isNull(), 20000);
}

void TestSnapSetPages::cleanupTestCase()
{
    // Puts the application's own dialogs back so that the manager never points at m_dialogs after
    // the test object goes away.
    m_manager->setSnapSetDialogs(m_app->_snapSetDialogs.get());
    m_manager->setPrompts(nullptr);
}

// Polls with QTRY_VERIFY until a visible button with that object name exists, then sends a real
// left click. A failure returns only from this helper, so the caller goes on to its next check.
void TestSnapSetPages::click(const char* name)
{
    QAbstractButton* button = nullptr;
    QTRY_VERIFY((button = testsupport::visibleButton(name)) != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The data tag also names the output folder of the row.
void TestSnapSetPages::addedAndScannedPagesFormOneFile_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::newRow("pdf") << "text/pdf";
    QTest::newRow("tiff") << "image/tiff";
}

void TestSnapSetPages::addedAndScannedPagesFormOneFile()
{
    QFETCH(QString, formatId);
    // A separate folder per row, so the single-file check sees only this row's output.
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    appSettings()->setValue(SGroup::SnapSetFile + QLatin1Char('/') + SKey::ImageFormat, formatId);
    appSettings()->setValue(SGroup::SnapSetFile + QLatin1Char('/') + SKey::SaveToDir, folder);
    QSignalSpy added(m_manager, &SnapshotManager::snapshotsAdded);
    QSignalSpy completed(m_manager, &SnapshotManager::snapshotCompleted);
    m_manager->takeSnapSet();
    QVERIFY(m_manager->isSnapSetRunning());
    // Each page must complete before the next click, so completed reaches 1, 2 and 3 in turn.
    for (int page = 1; page <= 3; ++page) {
        click("addButton");
        QTRY_COMPARE(completed.count(), page);
    }
    click("scanButton");
    // The page outline is shown with the share bar, which offers Accept in a snap set.
    click("acceptButton");
    // The scanned page, once accepted, is the fourth completion.
    QTRY_COMPARE(completed.count(), 4);
    // Create ends the set; exactly one snapshotsAdded emission and no prompt warnings are
    // expected.
    click("createButton");
    QTRY_COMPARE(added.count(), 1);
    QVERIFY(!m_manager->isSnapSetRunning());
    QCOMPARE(m_prompts.warnings, QStringList());

    const QStringList files = added.first().first().toStringList();
    QCOMPARE(files.size(), 1);
    // Hidden files are listed too, so any leftover file beside the result fails the comparison.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(files.first()).fileName()});
    // For PDF only the page count is checked.
    if (formatId == QLatin1String("text/pdf")) {
        QCOMPARE(testsupport::pdfPageCount(files.first()), 4);
        return;
    }
    const auto pages = testsupport::readTiffPages(files.first());
    QCOMPARE(pages.size(), 4);
    // Three pictures of the landscape view, then the upright sheet the camera shows.
    const QSize view = pages.first().size;
    QVERIFY(view.width() > view.height());
    // The third added page must match the first page's size exactly.
    QCOMPARE(pages[2].size, view);
    QVERIFY2(pages[3].size.height() > pages[3].size.width(),
        qPrintable(QStringLiteral("%1x%2").arg(pages[3].size.width()).arg(pages[3].size.height())));
}

LUMORA_APPLICATION_TEST_MAIN(TestSnapSetPages)
#include "tst_snapsetpages.moc"
