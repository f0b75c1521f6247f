/*
 * Checks the quit protocol of ApplicaionManagerBase. The base class on its own agrees to quit, and
 * askAllForQuit over an empty list agrees too. With several managers, askAllForQuit asks each one
 * in list order and keeps asking after a refusal, returning true only when all agreed. quitAll
 * then calls quit on each in the same order. The Manager double writes every ask and quit into a
 * shared log so the order can be compared.
 */
#include "core/applicaionmanagerbase.h"

#include "support/testmain.h"

namespace {

// Writes "ask <name>" and "quit <name>" into the caller's log, so the log must outlive the
// manager.
class Manager : public ApplicaionManagerBase {
public:
    Manager(QStringList* log, const QString& name, bool agrees)
        : m_log(log)
        , m_name(name)
        , m_agrees(agrees)
    {
    }
    bool askForQuit() override
    {
        *m_log << "ask " + m_name;
        return m_agrees;
    }
    void quit() override { *m_log << "quit " + m_name; }

private:
    QStringList* m_log;
    QString m_name;
    bool m_agrees;
};

}  // namespace

class TestManagers : public QObject {
    Q_OBJECT

private slots:
    void baseAgreesAndQuitsQuietly();
    void closeProtocol_data();
    void closeProtocol();
};

void TestManagers::baseAgreesAndQuitsQuietly()
{
    ApplicaionManagerBase base;
    QVERIFY(base.askForQuit());
    base.quit();
    QVERIFY(ApplicaionManagerBase::askAllForQuit({}));
}

void TestManagers::closeProtocol_data()
{
    QTest::addColumn<QList<bool>>("answers");  // snapshots, recording, undo, cursor
    QTest::addColumn<bool>("closes");

    QTest::newRow("all agree") << QList<bool>{true, true, true, true} << true;
    // Refusals in first, middle and last position each still expect all four asks in the log, so
    // stopping at the first refusal would fail.
    QTest::newRow("recording refuses; the rest are still asked") << QList<bool>{true, false, true, true} << false;
    QTest::newRow("first refuses") << QList<bool>{false, true, true, true} << false;
    QTest::newRow("last refuses") << QList<bool>{true, true, true, false} << false;
}

void TestManagers::closeProtocol()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, closes);

    QStringList log;
    const QStringList names{"snapshots", "recording", "undo", "cursor"};
    // owned keeps each Manager alive for the test; managers holds the same objects as raw base
    // pointers, the form the static calls take.
    std::vector<std::unique_ptr<Manager>> owned;
    QList<ApplicaionManagerBase*> managers;
    for (int i = 0; i < names.size(); ++i) {
        owned.push_back(std::make_unique<Manager>(&log, names[i], answers[i]));
        managers << owned.back().get();
    }

    QCOMPARE(ApplicaionManagerBase::askAllForQuit(managers), closes);
    QCOMPARE(log, QStringList({"ask snapshots", "ask recording", "ask undo", "ask cursor"}));
    log.clear();
    ApplicaionManagerBase::quitAll(managers);
    QCOMPARE(log, QStringList({"quit snapshots", "quit recording", "quit undo", "quit cursor"}));
}

LUMORA_TEST_MAIN(TestManagers)
#include "tst_managers.moc"
