#include "support/applicationfixture.h"
#include "support/applicationtestmain.h"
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
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using testsupport::appSettings;

namespace {

CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

SnapshotManager* manager()
{
    return app()->_snapshotManager;
}

// The real control windows; the wizard's choices are in the settings already.
struct StartingDialogs : DesktopSnapSetDialogs {
    using DesktopSnapSetDialogs::DesktopSnapSetDialogs;
    bool runWizard(QWidget*) override { return true; }
};

int pdfPages(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {path});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
        QRegularExpression::MultilineOption).match(QString::fromUtf8(tool.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QAbstractButton* visibleButton(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && button->objectName() == QLatin1String(name) && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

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

    QTemporaryDir m_dir;
    std::unique_ptr<StartingDialogs> m_dialogs;
    testsupport::ScriptedPrompts m_prompts;
};

void TestSnapSetPages::initTestCase()
{
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    QSettings* settings = appSettings();
    settings->setValue(SGroup::SnapSetSession + QLatin1Char('/') + SKey::SnapToSingleFile, true);
    settings->setValue(SGroup::SnapSetSession + QLatin1Char('/') + SKey::ManualMode, true);
    settings->setValue(SGroup::SnapSetFile + QLatin1Char('/') + SKey::PromptName, false);
    settings->setValue(SGroup::SnapSets + QLatin1Char('/') + SKey::EnableFlash, false);
    m_dialogs = std::make_unique<StartingDialogs>(settings);
    app()->createMainWindow();
    // After the window: connecting it to the manager installs the desktop dialogs.
    manager()->setSnapSetDialogs(m_dialogs.get());
    manager()->setPrompts(&m_prompts);
    MainWindow* window = app()->_mainWindow.get();
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Until the camera's first frame is there to be scanned.
    QTRY_VERIFY_WITH_TIMEOUT(!app()->_acceptor->cameraManager()->lastMainCameraFrame().isNull(), 20000);
}

void TestSnapSetPages::cleanupTestCase()
{
    manager()->setSnapSetDialogs(app()->_snapSetDialogs.get());
    manager()->setPrompts(nullptr);
}

void TestSnapSetPages::click(const char* name)
{
    QAbstractButton* button = nullptr;
    QTRY_VERIFY((button = visibleButton(name)) != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestSnapSetPages::addedAndScannedPagesFormOneFile_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::newRow("pdf") << "text/pdf";
    QTest::newRow("tiff") << "image/tiff";
}

void TestSnapSetPages::addedAndScannedPagesFormOneFile()
{
    QFETCH(QString, formatId);
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    appSettings()->setValue(SGroup::SnapSetFile + QLatin1Char('/') + SKey::ImageFormat, formatId);
    appSettings()->setValue(SGroup::SnapSetFile + QLatin1Char('/') + SKey::SaveToDir, folder);
    QSignalSpy added(manager(), &SnapshotManager::snapshotsAdded);
    QSignalSpy completed(manager(), &SnapshotManager::snapshotCompleted);
    manager()->takeSnapSet();
    QVERIFY(manager()->isSnapSetRunning());
    for (int page = 1; page <= 3; ++page) {
        click("addButton");
        QTRY_COMPARE(completed.count(), page);
    }
    click("scanButton");
    // The page outline is shown with the share bar, which offers Accept in a snap set.
    click("acceptButton");
    QTRY_COMPARE(completed.count(), 4);
    click("createButton");
    QTRY_COMPARE(added.count(), 1);
    QVERIFY(!manager()->isSnapSetRunning());
    QCOMPARE(m_prompts.warnings, QStringList());

    const QStringList files = added.first().first().toStringList();
    QCOMPARE(files.size(), 1);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(files.first()).fileName()});
    if (formatId == QLatin1String("text/pdf")) {
        QCOMPARE(pdfPages(files.first()), 4);
        return;
    }
    const auto pages = testsupport::readTiffPages(files.first());
    QCOMPARE(pages.size(), 4);
    // Three pictures of the landscape view, then the upright sheet the camera shows.
    const QSize view = pages.first().size;
    QVERIFY(view.width() > view.height());
    QCOMPARE(pages[2].size, view);
    QVERIFY2(pages[3].size.height() > pages[3].size.width(),
        qPrintable(QStringLiteral("%1x%2").arg(pages[3].size.width()).arg(pages[3].size.height())));
}

LUMORA_APPLICATION_TEST_MAIN(TestSnapSetPages)
#include "tst_snapsetpages.moc"
