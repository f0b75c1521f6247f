/*
 * Checks that lumoraPlaceholder returns 1 and that HOME contains lumora-test.
 */
#include "support/testmain.h"
int lumoraPlaceholder();
class TestPlaceholder : public QObject {
    Q_OBJECT
private slots:
    void works() { QCOMPARE(lumoraPlaceholder(), 1); QVERIFY(qgetenv("HOME").contains("lumora-test")); }
};
LUMORA_TEST_MAIN(TestPlaceholder)
#include "tst_placeholder.moc"
