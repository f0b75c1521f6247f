/*
 * Exercises the snapshot flyout against the application's shared snapshot manager, record manager
 * and engine client. init builds a fresh flyout and hands it both managers before any click.
 * cleanup deletes it, stops recording and ends snapshot activity, so state set by one row does not
 * reach the next. Clicks are observed through signal spies on the engine client, and button states
 * are read back after driving the managers directly.
 */
#include "ui/snapshotflyout.h"

#include "core/engineclient.h"
#include "recording/recordmanager.h"
#include "snapshots/snapshotmanager.h"

#include "support/applicationtestmain.h"

#include <QSignalSpy>
#include <QToolButton>

namespace {

// One application instance serves every test, so its managers keep their state between rows until
// cleanup resets them.
CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

}  // namespace

class TestSnapshotFlyout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choicesReachTheBus_data();
    void choicesReachTheBus();
    void buttonsFollowSnapshotAndRecording_data();
    void buttonsFollowSnapshotAndRecording();
    void documentScanWaitsForRecordingEnd();

private:
    QToolButton* button(const char* name) const
    {
        return m_flyout->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // Calls the record manager's status slot directly, as if the recorder had reported a change,
    // so no real recording is needed.
    void setRecording(bool on)
    {
        app()->_recordManager->on_recordStatusChange(on ? record::RecordStatus::Recording : record::RecordStatus::Stopped);
    }

    SnapshotFlyout* m_flyout = nullptr;
};

void TestSnapshotFlyout::init()
{
    m_flyout = new SnapshotFlyout;
    m_flyout->setManagers(app()->_snapshotManager, app()->_recordManager);
}

void TestSnapshotFlyout::cleanup()
{
    delete m_flyout;
    m_flyout = nullptr;
    // Reset after the flyout is gone; the loop ends snapshot activity however many times it was
    // begun.
    setRecording(false);
    while (app()->_snapshotManager->isActive())
        app()->_snapshotManager->endActivity();
}

void TestSnapshotFlyout::choicesReachTheBus_data()
{
    QTest::addColumn<QString>("buttonName");
    // Area rows store the SnapShotProperties value as an int, so one column can also hold -1.
    QTest::addColumn<int>("area");  // -1: the whole view

    QTest::newRow("entire screen") << "captureAllButton" << -1;
    QTest::newRow("rectangle") << "captureRectButton" << int(SnapShotProperties::Rectangle);
    QTest::newRow("freehand") << "captureFreeButton" << int(SnapShotProperties::FreeShape);
    QTest::newRow("document") << "captureDocumentButton" << int(SnapShotProperties::Document);
}

void TestSnapshotFlyout::choicesReachTheBus()
{
    QFETCH(QString, buttonName);
    QFETCH(int, area);

    QSignalSpy whole(app()->_engineClient, &EngineInterface::getSnapshot);
    QSignalSpy region(app()->_engineClient, &EngineInterface::beginSnapShotDraw);

    QTest::mouseClick(button(qPrintable(buttonName)), Qt::LeftButton);

    // Whichever button was clicked, the manager is left in Ask mode.
    QCOMPARE(app()->_snapshotManager->mode(), SnapshotManager::Ask);
    if (area < 0) {
        QCOMPARE(whole.count(), 1);
        // The first argument of either signal is the request id, which must be set.
        QVERIFY(!whole.at(0).at(0).value<QUuid>().isNull());
        QCOMPARE(region.count(), 0);
    } else {
        QCOMPARE(whole.count(), 0);
        QCOMPARE(region.count(), 1);
        QVERIFY(!region.at(0).at(0).value<QUuid>().isNull());
        // beginSnapShotDraw's second argument carries the chosen area, which must match the row's
        // button.
        QCOMPARE(int(region.at(0).at(1).value<SnapShotProperties>()), area);
    }
}

void TestSnapshotFlyout::buttonsFollowSnapshotAndRecording_data()
{
    QTest::addColumn<bool>("snapshotActive");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("areasEnabled");
    QTest::addColumn<bool>("documentEnabled");

    // Recording disables only the document scan; a snapshot under way disables all four buttons,
    // recording or not.
    QTest::newRow("idle") << false << false << true << true;
    QTest::newRow("recording keeps area snapshots, not the scan") << false << true << true << false;
    QTest::newRow("snapshot under way") << true << false << false << false;
    QTest::newRow("snapshot during recording") << true << true << false << false;
}

void TestSnapshotFlyout::buttonsFollowSnapshotAndRecording()
{
    QFETCH(bool, snapshotActive);
    QFETCH(bool, recording);
    QFETCH(bool, areasEnabled);
    QFETCH(bool, documentEnabled);

    setRecording(recording);
    if (snapshotActive)
        app()->_snapshotManager->beginActivity();

    for (const char* name : {"captureAllButton", "captureRectButton", "captureFreeButton"})
        QCOMPARE(button(name)->isEnabled(), areasEnabled);
    QCOMPARE(button("captureDocumentButton")->isEnabled(), documentEnabled);
}

void TestSnapshotFlyout::documentScanWaitsForRecordingEnd()
{
    // A snapshot begun and ended during recording gives the area buttons back but not the scan,
    // which returns only when recording stops.
    setRecording(true);
    app()->_snapshotManager->beginActivity();
    app()->_snapshotManager->endActivity();
    QVERIFY(button("captureAllButton")->isEnabled());
    QVERIFY(!button("captureDocumentButton")->isEnabled());

    setRecording(false);
    QVERIFY(button("captureDocumentButton")->isEnabled());
}

LUMORA_APPLICATION_TEST_MAIN(TestSnapshotFlyout)
#include "tst_snapshotflyout.moc"
