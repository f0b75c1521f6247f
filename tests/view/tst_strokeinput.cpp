/*
 * Checks that the stroke input made for a plain widget does nothing, and that a viewport's stroke
 * input starts off. Each factory call returns its own instance with no parent. That instance
 * claims no point and emits no stroke signal, whether it is active or not. The viewport's enabled
 * state follows its setter both ways.
 */
#include "support/testmain.h"

#include "view/sceneviewport.h"
#include "view/strokeinputbase.h"

#include <QSignalSpy>

class TestStrokeInput : public QObject
{
    Q_OBJECT

private slots:
    void sourceIsInert();
    void viewportStartsWithTheSourceOff();
};

void TestStrokeInput::sourceIsInert()
{
    QWidget view;
    std::unique_ptr<StrokeInputBase> source(StrokeInputBase::getStrokeInputInstance(&view));
    std::unique_ptr<StrokeInputBase> second(StrokeInputBase::getStrokeInputInstance(&view));
    // Both instances are owned by unique_ptr, so the test also needs them to be distinct objects.
    QVERIFY(source && second && source != second);
    QVERIFY(!source->parent());

    QSignalSpy begun(source.get(), &StrokeInputBase::beginStroke);
    QSignalSpy continued(source.get(), &StrokeInputBase::continueStroke);
    QSignalSpy ended(source.get(), &StrokeInputBase::endStroke);
    // Active, inactive and active again: no point is claimed in any state, from the origin to a
    // far, negative one.
    for (const bool on : {true, false, true}) {
        source->setActive(on);
        for (const QPointF& point : {QPointF(0, 0), QPointF(10.5, 20), QPointF(-1, 1e6)})
            QVERIFY(!source->handlesPoint(point));
    }
    // Events are processed first so that any queued stroke signal would reach the spies before
    // they are counted.
    QCoreApplication::processEvents();
    QCOMPARE(begun.count() + continued.count() + ended.count(), 0);
}

void TestStrokeInput::viewportStartsWithTheSourceOff()
{
    SceneViewport view(nullptr);
    QVERIFY(!view.isStrokeInputEnabled());
    view.setEnabledStrokeInput(true);
    QVERIFY(view.isStrokeInputEnabled());
    view.setEnabledStrokeInput(false);
    QVERIFY(!view.isStrokeInputEnabled());
}

LUMORA_TEST_MAIN(TestStrokeInput)
#include "tst_strokeinput.moc"
