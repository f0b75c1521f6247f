/*
 * Tests three things about recording in the main window. Closing it during a recording asks first.
 * A recording that stops while that question is open has its warning held back until the question
 * is gone, or dropped if the program ends. Choosing a file that another program holds locked is
 * refused. Each test builds a MainWindow over testsupport::uiServices, writes recording settings
 * through appSettings and drives the record button. Clicks and close calls block in modal loops,
 * so boxes and dialogs are answered from 10 ms timers or the testsupport answer helpers.
 */
#include "support/applicationfixture.h"
#include "support/encodingfixture.h"
#include "support/filedialoganswer.h"
#include "support/messageboxanswer.h"

#include "capture/virtualdevices.h"
#include "core/engineclient.h"
#include "core/fileflock.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "recording/recordmanager.h"
#include "ui/mainwindow.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <cerrno>

using testsupport::appSettings;

namespace {
// Puts the name inside the recording settings group by joining group and name with a slash, the
// same form every setting below is written in.
QString key(const QString& name)
{
    return SGroup::Recording + QLatin1Char('/') + name;
}

// Returns the first live widget with the record button's idle object name, or null if none exists;
// the name is looked up only before recording starts.
QAbstractButton* recordButton()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("startRecordButton"))
            return qobject_cast<QAbstractButton*>(widget);
    }
    return nullptr;
}
}  // namespace

// QtTest runs the private slots in declaration order, calling initTestCase once before the tests.
class TestRecordClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::prepareApplication(); }
    void closingWhileRecordingAsksFirst();
    void recordingStoppedDuringTheQuestionIsToldAfterIt_data();
    void recordingStoppedDuringTheQuestionIsToldAfterIt();
    void fileAnotherProgramRecordsIsRefusedWithAMessage();
};

// Records into `folder`, unnamed and without a countdown, from `window`'s record button.
void startRecordingFromTheButton(const UiServices& services, MainWindow& window, const QString& folder)
{
    // The settings are written before the window is built and the button clicked, so the click
    // sees an unnamed recording into the given folder with no flyout.
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    appSettings()->setValue(key(SKey::SaveToDir), folder);
    appSettings()->setValue(key(SKey::ShowFlyout), false);
    appSettings()->setValue(key(SKey::PromptName), false);
    appSettings()->setValue(key(SKey::VideoCodecID), 12);  // MPEG-4 part 2: quick to open
    RecordManager* recorder = services.recordManager;
    QVERIFY(recorder);
    // Countdown and codec are also set on the manager's live options; with a zero countdown the
    // click creates the file before it returns, which the file count below relies on.
    recorder->recordOptions().countdown = std::chrono::seconds(0);
    recorder->recordOptions().videoCodecId = 12;

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The record button (named for what it does next), with the size question turned off,
    // starts at once.
    QAbstractButton* button = recordButton();
    QVERIFY(button);
    QTest::qWait(500);  // the camera starts after its debounce
    button->click();
    // The temporary folder starts empty, so exactly one file proves the click opened the output
    // file.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    // This window has no live view attached to the engine, so no frame reaches the encoder; the
    // engine's report that the recording runs is given here.
    emit services.bus.guiServer->recordStatusChange(record::RecordStatus(2));
    // isRecording turns true only after the status report above, which is why it is checked after
    // the emit.
    QVERIFY(recorder->isRecording());
}

// The warning boxes that are open, by their text.
QStringList openWarnings()
{
    // Collects texts of visible top-level warning-icon boxes only, so the question box (another
    // icon) is never counted.
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->icon() == QMessageBox::Warning)
            texts << box->text();
    }
    return texts;
}

void TestRecordClose::closingWhileRecordingAsksFirst()
{
    QTemporaryDir folder;
    const UiServices services = testsupport::uiServices();
    RecordManager* recorder = services.recordManager;
    QSignalSpy added(recorder, &RecordManager::videoAdded);
    MainWindow window(services);
    startRecordingFromTheButton(services, window, folder.path());
    // A QVERIFY failing inside the helper returns only from the helper, so the test reads the
    // failed flag and stops here.
    if (QTest::currentTestFailed())
        return;

    QString question;
    // The No answer must cancel the close: close returns false, the window stays shown and the
    // recording keeps running.
    testsupport::answerNextMessageBox(QMessageBox::No, &question);
    QVERIFY(!window.close());
    QCOMPARE(question, QStringLiteral("Do you want to stop recording?"));
    QVERIFY(window.isVisible());
    QVERIFY(recorder->isRecording());

    // With Yes, the same close stops the recording and succeeds, and videoAdded fires exactly once
    // for the finished file.
    testsupport::answerNextMessageBox(QMessageBox::Yes, &question);
    QVERIFY(window.close());
    QVERIFY(!recorder->isRecording());
    QCOMPARE(added.count(), 1);
    // The first argument of videoAdded is a string list whose first entry is the file path;
    // value(0) yields an empty string if the list is empty.
    const QString file = added.first().first().toStringList().value(0);
    QVERIFY(file.startsWith(folder.path()));
    // A whole file, though without frames.
    QCOMPARE(testsupport::probeMedia(file).value("format").toObject().value("format_name").toString().left(3),
             QStringLiteral("mov"));
}

void TestRecordClose::recordingStoppedDuringTheQuestionIsToldAfterIt_data()
{
    // Each row runs the test once; stopRecording chooses the answer given to the question.
    QTest::addColumn<bool>("stopRecording");
    // The close is called off: the warning comes once the question is gone.
    QTest::newRow("answered No") << false;
    // The program ends: the warning is only in the log.
    QTest::newRow("answered Yes") << true;
}

void TestRecordClose::recordingStoppedDuringTheQuestionIsToldAfterIt()
{
    QFETCH(bool, stopRecording);

    QTemporaryDir folder;
    const UiServices services = testsupport::uiServices();
    MainWindow window(services);
    startRecordingFromTheButton(services, window, folder.path());
    if (QTest::currentTestFailed())
        return;

    // While "Do you want to stop recording?" is open, the disk fills and the recording stops.
    QStringList warningsWhileAsked;
    // Set inside the timer callback while the question is still open, then checked after close
    // returns.
    bool questionStillInFront = false;
    QTimer whileAsked;
    // window.close() blocks in the question's modal loop, so this timer runs inside that loop and
    // acts only once a message box is the active modal widget.
    QObject::connect(&whileAsked, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question)
            return;
        // Stopped first so the events processed below cannot run this callback a second time.
        whileAsked.stop();
        // ENOSPC is the standard no-space-left error, followed by the stop status.
        emit services.bus.guiServer->recordWriteFailed(ENOSPC);
        emit services.bus.guiServer->recordStatusChange(record::RecordStatus(3));
        // Lets any queued handling of the failure run now, so a warning opened too early would be
        // caught by openWarnings below.
        QCoreApplication::processEvents();
        warningsWhileAsked = openWarnings();
        // True only if no new modal widget took the question's place.
        questionStillInFront = QApplication::activeModalWidget() == question;
        // Clicking ends the question's modal loop, which makes close return.
        question->button(stopRecording ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    whileAsked.start(10);
    // close succeeds only for Yes, so it returns stopRecording.
    QCOMPARE(window.close(), stopRecording);
    QVERIFY(!services.recordManager->isRecording());
    // Empty means no warning appeared while the question was open.
    QCOMPARE(warningsWhileAsked, QStringList());
    QVERIFY(questionStillInFront);

    if (!stopRecording) {
        // Once the question is gone the held warning must appear; QTRY polls for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(openWarnings().size(), 1, 10000);
        QVERIFY2(openWarnings().first().startsWith(QStringLiteral("The recording stopped: no space left")),
                 qPrintable(openWarnings().first()));
        // Closes every message box so no modal box remains before the final close.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(openWarnings().isEmpty(), 10000);
        // The recording already stopped, so this close succeeds.
        QVERIFY(window.close());
    } else {
        QVERIFY(window.isShutDown());
        // A box let through would open one event-loop turn later.
        QCoreApplication::processEvents();
        // After Yes the window is shut down and no warning may appear, even after one more
        // event-loop turn.
        QCOMPARE(openWarnings(), QStringList());
    }
}

void TestRecordClose::fileAnotherProgramRecordsIsRefusedWithAMessage()
{
    QTemporaryDir folder;
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    appSettings()->setValue(key(SKey::SaveToDir), folder.path());
    appSettings()->setValue(key(SKey::ShowFlyout), false);
    // PromptName true makes the click open the name dialog instead of starting at once.
    appSettings()->setValue(key(SKey::PromptName), true);
    const QString file = QDir(folder.path()).filePath(QStringLiteral("lesson.mp4"));
    // Known contents let the end of the test prove the file was neither replaced nor truncated.
    const QByteArray fragments("first fragments");
    {
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(fragments), qint64(fragments.size()));
    }
    // Held as the other program's recording holds it: through an open file of its own.
    const FileFlock otherProgram(file);
    // If the lock could not be taken, the refusal path would not be exercised, so the test stops
    // here.
    QVERIFY(otherProgram.held());
    const UiServices services = testsupport::uiServices();
    // No startRecord request may reach the engine.
    QSignalSpy requests(services.bus.engineClient, &EngineInterface::startRecord);

    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAbstractButton* button = recordButton();
    QVERIFY(button);
    // The user picks that file in the name dialog and confirms its replacement.
    QString replaceQuestion;
    QString warning;
    // button->click() blocks in the file dialog's loop. Once the dialog is modal, this callback
    // queues Yes for the replace question that picking an existing file brings, then answers the
    // dialog with the file.
    QTimer pickFile;
    QObject::connect(&pickFile, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        pickFile.stop();
        testsupport::answerNextMessageBox(QMessageBox::Yes, &replaceQuestion);
        testsupport::answerFileDialog(dialog, file);
    });
    pickFile.start(10);
    // Each answer is set up only after the box before it was answered. Once the replace question's
    // text is captured, Ok is queued for the next box, the refusal warning.
    QTimer awaitReplaceQuestion;
    QObject::connect(&awaitReplaceQuestion, &QTimer::timeout, [&] {
        if (replaceQuestion.isEmpty())
            return;
        awaitReplaceQuestion.stop();
        testsupport::answerNextMessageBox(QMessageBox::Ok, &warning);
    });
    awaitReplaceQuestion.start(10);
    // Returns only after the dialog, the replace question and the warning have all closed.
    button->click();
    QVERIFY2(replaceQuestion.contains(QStringLiteral("replace")), qPrintable(replaceQuestion));
    QCOMPARE(warning, QStringLiteral("The file is being recorded by another program. Choose another name."));
    QCOMPARE(requests.count(), 0);
    QVERIFY(!services.recordManager->isRecording());
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Same bytes as written means agreeing to the replacement left the other program's file
    // untouched.
    QCOMPARE(kept.readAll(), fragments);
    QVERIFY(window.close());
}

LUMORA_APPLICATION_TEST_MAIN(TestRecordClose)
#include "tst_recordclose.moc"
