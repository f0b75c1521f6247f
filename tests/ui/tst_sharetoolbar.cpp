/*
 * Tests ShareToolBarWidget, the floating bar the GUI server opens for a snapshot request. init
 * builds a window with a view nested inside two margined layouts and gives the bar the
 * application's UI services, that window and that view; cleanup deletes the window and ends any
 * snapshot activity left open. Each test emits GUI server signals and checks which buttons show
 * per mode, and that each button sends its command with the pending id and hides the bar. Only a
 * matching or null reject may hide the bar, and so must the end of snapshot activity. The bar must
 * sit at the top centre of the view, also at scale factor 2 in a child run.
 */
#include "ui/sharetoolbarwidget.h"

#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "snapshots/snapshotmanager.h"

#include "support/applicationfixture.h"
#include "support/scalefactorrun.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

// shownButtons reports names in kAllButtons order, so these expected lists follow it; shareButton
// is in neither list and so must stay hidden in both modes.
const QStringList kNormalButtons{"saveAsSnapshotButton", "openAsPdfButton", "printButton", "copyToClipboardButton",
    "discardButton"};
const QStringList kSnapSetButtons{"acceptButton", "discardButton"};
const QStringList kAllButtons{"saveAsSnapshotButton", "openAsPdfButton", "printButton", "copyToClipboardButton",
    "shareButton", "acceptButton", "discardButton"};

}  // namespace

class TestShareToolBar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modeChoosesButtons_data();
    void modeChoosesButtons();
    void buttonSendsCommandUnderPendingIdAndHides_data();
    void buttonSendsCommandUnderPendingIdAndHides();
    void onlyOwnOrNullRejectHides();
    void inactiveSnapshotManagerHides();
    void placedOverTopCentreOfView();
    void placedOverViewAtRatioTwo();

private:
    QToolButton* button(const QString& name) const { return m_bar->findChild<QToolButton*>(name); }
    QStringList shownButtons() const
    {
        QStringList shown;
        for (const QString& name : kAllButtons)
            if (!button(name)->isHidden())
                shown << name;
        return shown;
    }

    // The view and the bar are children of m_window, so deleting the window in cleanup frees all
    // three.
    QWidget* m_window = nullptr;
    QWidget* m_view = nullptr;
    ShareToolBarWidget* m_bar = nullptr;
};

void TestShareToolBar::init()
{
    // The view sits inside nested layouts, as in the main window, not at the window's origin.
    m_window = new QWidget;
    m_window->resize(900, 600);
    auto* outer = new QVBoxLayout(m_window);
    // With these margins the view's top-left is 30 + 50 = 80 px right and 40 + 20 = 60 px down
    // from the window's contents, so placement cannot pass by matching the window origin.
    outer->setContentsMargins(30, 40, 10, 10);
    auto* inner = new QWidget(m_window);
    outer->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(50, 20, 0, 0);
    m_view = new QWidget(inner);
    innerLayout->addWidget(m_view);
    m_bar = new ShareToolBarWidget(m_window);
    m_bar->setServices(testsupport::uiServices());
    m_bar->setMainWindow(m_window);
    m_bar->setLiveView(m_view);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestShareToolBar::cleanup()
{
    delete m_window;
    m_window = nullptr;
    // Activity can be begun more than once, so it is ended until the manager reports inactive,
    // leaving the next test a clean state.
    while (app()->_snapshotManager->isActive())
        app()->_snapshotManager->endActivity();
}

void TestShareToolBar::modeChoosesButtons_data()
{
    QTest::addColumn<bool>("snapSet");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("scan") << false << kNormalButtons;
    QTest::newRow("snap set") << true << kSnapSetButtons;
}

void TestShareToolBar::modeChoosesButtons()
{
    QFETCH(bool, snapSet);
    QFETCH(QStringList, shown);

    QSignalSpy active(m_bar, &ShareToolBarWidget::toolBarActiveChanged);
    QVERIFY(m_bar->isHidden());
    // A second request replaces the first one's mode and id.
    emit app()->_guiServer->requestSnapShotDialog(QUuid::createUuid(), !snapSet);
    const int otherWidth = m_bar->width();
    const QUuid tag = QUuid::createUuid();
    emit app()->_guiServer->requestSnapShotDialog(tag, snapSet);

    QVERIFY(m_bar->isVisible());
    QCOMPARE(m_bar->pendingTag(), tag);
    QCOMPARE(shownButtons(), shown);
    // Both requests report a change; the last must say active.
    QCOMPARE(active.count(), 2);
    QCOMPARE(active.last().at(0).toBool(), true);
    QVERIFY(m_bar->isWindow());
    // The bar is its own top-level window that does not take focus.
    QVERIFY(m_bar->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    if (snapSet)
        QVERIFY(m_bar->width() < otherWidth);
    else
        QVERIFY(m_bar->width() > otherWidth);
}

void TestShareToolBar::buttonSendsCommandUnderPendingIdAndHides_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("snapSet");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("onGuiClient");

    QTest::newRow("save") << "saveAsSnapshotButton" << false << QByteArray(SIGNAL(saveAsSnapShot(QUuid))) << false;
    QTest::newRow("pdf") << "openAsPdfButton" << false << QByteArray(SIGNAL(openAsPdfSnapShot(QUuid))) << false;
    QTest::newRow("print") << "printButton" << false << QByteArray(SIGNAL(printSnapShot(QUuid))) << false;
    QTest::newRow("copy") << "copyToClipboardButton" << false << QByteArray(SIGNAL(copySnapShotToClipboard(QUuid)))
                          << false;
    QTest::newRow("accept") << "acceptButton" << true << QByteArray(SIGNAL(requestSnapShot(QUuid))) << false;
    QTest::newRow("discard") << "discardButton" << false << QByteArray(SIGNAL(rejectSnapShot(QUuid))) << true;
    QTest::newRow("discard in snap set") << "discardButton" << true << QByteArray(SIGNAL(rejectSnapShot(QUuid)))
                                         << true;
}

void TestShareToolBar::buttonSendsCommandUnderPendingIdAndHides()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, snapSet);
    QFETCH(QByteArray, command);
    QFETCH(bool, onGuiClient);

    // Discard goes out on the GUI client; every other command goes on the engine client.
    QObject* bus = onGuiClient ? static_cast<QObject*>(app()->_guiClient) : static_cast<QObject*>(app()->_engineClient);
    // The spy is built from a SIGNAL() signature string, so isValid fails if that signal does not
    // exist on the chosen object.
    QSignalSpy sent(bus, command.constData());
    QVERIFY(sent.isValid());
    const QUuid tag = QUuid::createUuid();
    emit app()->_guiServer->requestSnapShotDialog(tag, snapSet);
    // Made after the request, so it counts only changes caused by the click, and each must say
    // inactive.
    QSignalSpy active(m_bar, &ShareToolBarWidget::toolBarActiveChanged);

    button(buttonName)->click();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toUuid(), tag);
    QVERIFY(m_bar->isHidden());
    QVERIFY(m_bar->pendingTag().isNull());
    QVERIFY(!active.isEmpty());
    for (const QList<QVariant>& change : active)
        QCOMPARE(change.at(0).toBool(), false);
}

void TestShareToolBar::onlyOwnOrNullRejectHides()
{
    const QUuid tag = QUuid::createUuid();
    emit app()->_guiServer->requestSnapShotDialog(tag, false);

    // An answer to another request leaves the running scan its bar.
    emit app()->_guiServer->rejectSnapShot(QUuid::createUuid());
    QVERIFY(m_bar->isVisible());
    QCOMPARE(m_bar->pendingTag(), tag);

    emit app()->_guiServer->rejectSnapShot(tag);
    QVERIFY(m_bar->isHidden());
    QVERIFY(m_bar->pendingTag().isNull());

    emit app()->_guiServer->requestSnapShotDialog(tag, false);
    // A null id also hides the bar, whatever request is pending.
    emit app()->_guiServer->rejectSnapShot(QUuid());
    QVERIFY(m_bar->isHidden());
}

void TestShareToolBar::inactiveSnapshotManagerHides()
{
    SnapshotManager* snapshots = app()->_snapshotManager;
    // Two begins need two ends: after the first end the bar stays up; after the second it hides,
    // with exactly one inactive change.
    snapshots->beginActivity();
    snapshots->beginActivity();
    emit app()->_guiServer->requestSnapShotDialog(QUuid::createUuid(), false);
    QSignalSpy active(m_bar, &ShareToolBarWidget::toolBarActiveChanged);
    snapshots->endActivity();
    QVERIFY(m_bar->isVisible());
    snapshots->endActivity();
    QVERIFY(m_bar->isHidden());
    QVERIFY(m_bar->pendingTag().isNull());
    QCOMPARE(active.count(), 1);
    QCOMPARE(active.at(0).at(0).toBool(), false);
}

void TestShareToolBar::placedOverTopCentreOfView()
{
    // Runs both modes in turn; each pass moves the bar away, so the next request must place it
    // again.
    for (bool snapSet : {false, true}) {
        emit app()->_guiServer->requestSnapShotDialog(QUuid::createUuid(), snapSet);
        const QRect view(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
        const QRect bar = m_bar->frameGeometry();
        QCOMPARE(bar.top(), view.top());
        // Centres are compared within 1 px because half of an odd width is fractional; for example
        // bar 101+99 and view 80+140 have centres 150.5 and 150.
        QVERIFY2(qAbs((bar.left() + bar.width() / 2.0) - (view.left() + view.width() / 2.0)) <= 1,
            qPrintable(QStringLiteral("bar %1+%2, view %3+%4").arg(bar.left()).arg(bar.width()).arg(view.left()).arg(view.width())));
        QVERIFY(view.contains(bar));

        // Dragged away by the user, the next request brings it back over the view.
        m_bar->move(bar.topLeft() + QPoint(200, 150));
    }
}

void TestShareToolBar::placedOverViewAtRatioTwo()
{
    // The child run sets QT_SCALE_FACTOR, so the test skips there and does not start another
    // child.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QSKIP("this is the child run");
    QString output;
    // Reruns only the placement test at scale factor 2 and captures its output; it must pass, and
    // must not have skipped instead of running.
    const int result = testsupport::runAtScaleFactor(2, {"placedOverTopCentreOfView"}, &output);
    QVERIFY2(result == 0, qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("SKIP")), qPrintable(output));
}

LUMORA_APPLICATION_TEST_MAIN(TestShareToolBar)
#include "tst_sharetoolbar.moc"
