#include "capture/virtualdevices.h"
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/objectposition.h"
#include "core/settingskeys.h"
#include "engine/drawenginescene.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/historymanager.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannottext.h"
#include "engine/undomanager.h"
#include "support/applicationfixture.h"
#include "support/picturechecks.h"
#include "support/scalefactorrun.h"
#include "ui/mainwindow.h"
#include "view/sceneviewport.h"
#include "view/textblockeditor.h"
#include "view/textblocktool.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using testsupport::nearSize;
using testsupport::sizeText;

CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

EngineClient* engine()
{
    return app()->_engineClient;
}

// An id no item on the scene has: the editor tests open editors the scene knows nothing of.
constexpr int kLooseEditorId = 900001;

// Opens the editor for kLooseEditorId at `position` (logical view pixels), as the scene asks for it.
TextBlockEditor* openLooseEditor(const QRectF& position, const QString& text = QString(), double scale = 1.0,
                                 const QString& font = QFont(QStringLiteral("DejaVu Sans"), 12).toString())
{
    AnnotationTextProperties props;
    props.color = QColor(10, 20, 30);
    props.font = font;
    emit app()->_guiServer->showEditText(kLooseEditorId, position, scale, props, text);
    return app()->_textBlockTool->editor(kLooseEditorId);
}

}  // namespace

// Text and picture items made in the running window, at a device pixel ratio of 1 and again
// at 2 (the same test program run with QT_SCALE_FACTOR=2).
class TextAndPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickedPictureFitsTheViewInDevicePixels_data();
    void clickedPictureFitsTheViewInDevicePixels();
    void pastedPictureIsCentredInDevicePixels();
    void typedTextWrapsTheSameAtEveryRatio();
    void undoAndRedoCommitAnOpenEditorFirst_data();
    void undoAndRedoCommitAnOpenEditorFirst();
    void editorWithoutAFontReadsTheTextSettings();
    void editorLiesOverItsText_data();
    void editorLiesOverItsText();
    void editorButtonsHideWhenNarrow_data();
    void editorButtonsHideWhenNarrow();
    void wheelOverTheEditorStaysThere();
    void scrollBarWidensTheEditor();
    void oneEditorPerIdKeepsWhatWasTyped();
    void cancelRemovesANewBlock();
    void deviceRatioTwo();

private:
    QPoint inWindow(const QPoint& p) const { return m_view->mapTo(m_window, p); }
    void click(const QPoint& p)
    {
        QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(p));
        QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(p));
    }
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(from));
        QTest::mouseMove(m_window->windowHandle(), inWindow((from + to) / 2));
        QTest::mouseMove(m_window->windowHandle(), inWindow(to));
        QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow(to));
    }
    int ratio() const { return qRound(qApp->devicePixelRatio()); }
    DrawEngineScene* scene() const { return m_view->scene(); }
    // Where an item shows, in logical view pixels.
    QRectF shownRect(const ItemInterface& item) const
    {
        const QRectF device = scene()->viewToAnnotationTransform().inverted().mapRect(item.boundingRect());
        return QRectF(device.topLeft() / ratio(), device.size() / ratio());
    }
    // A point on the first letter of a text, in logical view pixels: a press there hits the text.
    QPoint onLetters(const ItemInterface& text) const
    {
        const QPointF device = scene()->viewToAnnotationTransform().inverted().map(text.drawPath().pointAtPercent(0));
        return (device / ratio()).toPoint();
    }
    // Drags a text frame with the text tool, types `text` into the editor and commits it.
    SimpleAnnotText* typeText(const QRect& frame, const QString& text);
    TextBlockEditor* openEditor() const;
    // The text of the item `id` on the scene, or "(none)".
    QString textOf(int id) const
    {
        for (const ItemInterface* item : scene()->sceneItems()) {
            if (item->id() == id)
                return item->typeItem() == ItemInterface::TextKind ? static_cast<const SimpleAnnotText*>(item)->text()
                                                                   : QStringLiteral("(not a text)");
        }
        return QStringLiteral("(none)");
    }

    MainWindow* m_window = nullptr;
    SceneViewport* m_view = nullptr;
    QTemporaryDir m_folder;
};

void TextAndPicturesTest::initTestCase()
{
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    app()->createMainWindow();
    m_window = app()->_mainWindow.get();
    m_view = m_window->sceneViewport();
    m_window->resize(1000, 760);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_VERIFY(scene());
    QTRY_COMPARE(scene()->viewSize(), m_view->size() * ratio());
}

void TextAndPicturesTest::init()
{
    emit engine()->noneSelected(0);
    m_view->setFocus();
    QApplication::setActiveWindow(m_window);
}

void TextAndPicturesTest::cleanup()
{
    emit app()->_guiServer->hideEditText(kLooseEditorId, false);
    emit engine()->eraseallSelectedTEST(0);
    QTRY_VERIFY(scene()->sceneItems().empty());
}

SimpleAnnotText* TextAndPicturesTest::typeText(const QRect& frame, const QString& text)
{
    emit engine()->textSelected(0);
    drag(frame.topLeft(), frame.bottomRight());
    TextBlockEditor* editor = openEditor();
    if (!editor)
        return nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor->textArea(), Qt::Key_Return);
        QTest::keyClicks(editor->textArea(), lines.at(i));
    }
    QTest::keyClick(editor->textArea(), Qt::Key_Return, Qt::ControlModifier);
    if (openEditor() || scene()->sceneItems().empty())
        return nullptr;
    return dynamic_cast<SimpleAnnotText*>(scene()->sceneItems().back());
}

TextBlockEditor* TextAndPicturesTest::openEditor() const
{
    const QList<TextBlockEditor*> editors = m_view->findChildren<TextBlockEditor*>();
    for (TextBlockEditor* editor : editors) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

void TextAndPicturesTest::clickedPictureFitsTheViewInDevicePixels_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("small") << QSize(300, 200);
    QTest::newRow("wider than the view in logical pixels") << QSize(1100, 600);
    QTest::newRow("larger than the view") << QSize(4000, 3000);
}

void TextAndPicturesTest::clickedPictureFitsTheViewInDevicePixels()
{
    QFETCH(QSize, picture);
    const QSize view = scene()->viewSize();
    QCOMPARE(view, m_view->size() * ratio());
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_folder.filePath(QStringLiteral("%1x%2.png").arg(picture.width()).arg(picture.height()));
    QVERIFY(image.save(path));
    emit engine()->imageSelected(path, 0);
    const QPoint at(100, 80);
    click(at);
    QTRY_COMPARE(scene()->sceneItems().size(), size_t(1));

    // In device pixels the picture keeps its size where it fits right and below the click,
    // else it fills that room.
    const QSizeF room = view - QSize(at.x(), at.y()) * ratio();
    QSizeF wanted = picture;
    if (picture.width() > room.width() || picture.height() > room.height())
        wanted = wanted.scaled(room, Qt::KeepAspectRatio);
    const QRectF shown = shownRect(*scene()->sceneItems().front());
    QVERIFY2(nearSize(shown.size() * ratio(), wanted), qPrintable(sizeText(shown.size() * ratio())));
}

void TextAndPicturesTest::pastedPictureIsCentredInDevicePixels()
{
    QMimeData data;
    QImage image(QSize(4000, 3000), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    data.setImageData(image);
    emit engine()->addObject(data, ObjectPosition::ViewCenter, QRectF());
    QCOMPARE(scene()->sceneItems().size(), size_t(1));
    const QRectF shown = shownRect(*scene()->sceneItems().front());
    const QSizeF view = m_view->size();
    QVERIFY2(nearSize(shown.size(), QSizeF(4000, 3000).scaled(view, Qt::KeepAspectRatio)), qPrintable(sizeText(shown.size())));
    const QPointF offCentre = shown.center() - QPointF(view.width() / 2, view.height() / 2);
    QVERIFY2(nearSize(QSizeF(offCentre.x(), offCentre.y()), QSizeF()), qPrintable(sizeText(QSizeF(offCentre.x(), offCentre.y()))));
}

void TextAndPicturesTest::typedTextWrapsTheSameAtEveryRatio()
{
    // At both ratios the same frame in logical pixels takes the same lines at the same size:
    // the run at ratio 2 prints its layout, which must be this one.
    SimpleAnnotText* text = typeText(QRect(20, 20, 160, 150), QStringLiteral("Wrapping the same words\nat every ratio"));
    QVERIFY(text);
    // The glyphs' extent in logical pixels: another wrap or another letter size changes it.
    const QRectF device = scene()->viewToAnnotationTransform().inverted().mapRect(text->drawPath().controlPointRect());
    // The editor opened on it again shows the letters at their size on the view.
    emit engine()->textSelected(0);
    click(onLetters(*text));
    TextBlockEditor* editor = openEditor();
    QVERIFY(editor);
    editor->textArea()->ensurePolished();
    const QString layout = QStringLiteral("glyphs over %1 x %2 logical pixels, editor at %3 pt")
                               .arg(qRound(device.width() / ratio()))
                               .arg(qRound(device.height() / ratio()))
                               .arg(editor->textArea()->font().pointSizeF(), 0, 'f', 1);
    QTest::keyClick(editor->textArea(), Qt::Key_Escape);
    QVERIFY(!openEditor());
    if (ratio() != 1) {
        qInfo("text layout at ratio %d: %s", ratio(), qPrintable(layout));
        return;
    }
    QString output;
    const int result = testsupport::runAtScaleFactor(2, {QStringLiteral("typedTextWrapsTheSameAtEveryRatio")}, &output);
    QVERIFY2(result == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("text layout at ratio 2: ") + layout),
             qPrintable(QStringLiteral("at ratio 1: %1\n%2").arg(layout, output)));
}

void TextAndPicturesTest::undoAndRedoCommitAnOpenEditorFirst_data()
{
    QTest::addColumn<bool>("redo");
    QTest::newRow("undo") << false;
    QTest::newRow("redo") << true;
}

void TextAndPicturesTest::undoAndRedoCommitAnOpenEditorFirst()
{
    QFETCH(bool, redo);
    SimpleAnnotText* text = typeText(QRect(60, 60, 300, 120), QStringLiteral("Hello"));
    QVERIFY(text);
    const int id = text->id();
    if (redo) {
        // Something to redo: the text is changed, and the change undone.
        emit engine()->textSelected(0);
        click(onLetters(*text));
        QVERIFY(openEditor());
        openEditor()->textArea()->setPlainText(QStringLiteral("Hi"));
        QTest::keyClick(openEditor()->textArea(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(text->text(), QStringLiteral("Hi"));
        app()->_undoManager->undoCommand(0);
        QCOMPARE(textOf(id), QStringLiteral("Hello"));
    }

    // The editor is opened again and typed into, then the focus leaves it.
    emit engine()->textSelected(0);
    click(onLetters(*scene()->sceneItems().back()));
    TextBlockEditor* editor = openEditor();
    QVERIFY(editor);
    editor->textArea()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textArea(), QStringLiteral(" world"));
    m_view->setFocus();
    QVERIFY(!app()->_undoManager->focusedEditor());

    // The typing is kept as a step of its own; then the history moves from there: a redo finds
    // nothing left to redo, an undo takes the typing back.
    if (redo)
        app()->_undoManager->redoCommand(0);
    else
        app()->_undoManager->undoCommand(0);
    QVERIFY(!openEditor());
    QCOMPARE(textOf(id), redo ? QStringLiteral("Hello world") : QStringLiteral("Hello"));
    app()->_undoManager->undoCommand(0);
    QCOMPARE(textOf(id), redo ? QStringLiteral("Hello") : QStringLiteral("(none)"));
    // Redone to the end (earlier tests' steps lie below), the typing is the last step.
    const HistoryManager* history = app()->_acceptor->historyManager();
    for (int step = 0; step < HistoryManager::MaxEntries && history->position() < history->entryCount(); ++step)
        app()->_undoManager->redoCommand(0);
    QCOMPARE(textOf(id), QStringLiteral("Hello world"));
}

void TextAndPicturesTest::editorWithoutAFontReadsTheTextSettings()
{
    QSettings* settings = app()->_settings->settings();
    settings->beginGroup(SGroup::Text);
    const QStringList keys{SKey::FontFamily, SKey::Size, SKey::Italic, SKey::Bold, SKey::Underline};
    QVariantList saved;
    for (const QString& key : keys)
        saved << settings->value(key);
    const QVariantList chosen{QStringLiteral("DejaVu Serif"), 14, true, true, true};
    for (int i = 0; i < keys.size(); ++i)
        settings->setValue(keys.at(i), chosen.at(i));
    settings->endGroup();

    // A text item always carries its font; the settings stand in when the properties have none.
    TextBlockEditor* editor = openLooseEditor(QRectF(100, 100, 200, 60), QString(), 2.0, QString());
    QVERIFY(editor);
    editor->textArea()->ensurePolished();
    const QFont shown = editor->textArea()->font();
    settings->beginGroup(SGroup::Text);
    for (int i = 0; i < keys.size(); ++i)
        settings->setValue(keys.at(i), saved.at(i));
    settings->endGroup();
    QCOMPARE(shown.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(shown.pointSizeF(), 28.0);
    QVERIFY(shown.italic());
    QVERIFY(shown.bold());
    QVERIFY(shown.underline());
}

void TextAndPicturesTest::editorLiesOverItsText_data()
{
    QTest::addColumn<QRectF>("position");
    QTest::addColumn<QRect>("textArea");
    // The text area covers the item's rectangle, 6 pixels wider to the left, 9 above, 5 to the
    // right and below (right and bottom as QRect counts them, inclusive).
    QTest::newRow("whole pixels") << QRectF(100, 120, 300, 80) << QRect(QPoint(94, 111), QPoint(405, 205));
    QTest::newRow("rounded") << QRectF(50.4, 60.6, 150.2, 40.3) << QRect(QPoint(44, 52), QPoint(206, 106));
}

void TextAndPicturesTest::editorLiesOverItsText()
{
    QFETCH(QRectF, position);
    QFETCH(QRect, textArea);
    TextBlockEditor* editor = openLooseEditor(position);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->parentWidget(), static_cast<QWidget*>(m_view));
    const QRect area(editor->textArea()->mapTo(m_view, QPoint(0, 0)), editor->textArea()->size());
    QCOMPARE(area, textArea);
    QVERIFY(editor->textArea()->hasFocus());
}

void TextAndPicturesTest::editorButtonsHideWhenNarrow_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("buttons");
    QTest::newRow("wide") << 300.0 << true;
    QTest::newRow("narrower than the buttons") << 60.0 << false;
}

void TextAndPicturesTest::editorButtonsHideWhenNarrow()
{
    QFETCH(double, width);
    QFETCH(bool, buttons);
    TextBlockEditor* editor = openLooseEditor(QRectF(100, 100, width, 80));
    QVERIFY(editor);
    auto* ok = editor->findChild<QPushButton*>(QStringLiteral("okButton"));
    auto* cancel = editor->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    QVERIFY(ok && cancel);
    QCOMPARE(ok->isVisible(), buttons);
    QCOMPARE(cancel->isVisible(), buttons);
}

void TextAndPicturesTest::wheelOverTheEditorStaysThere()
{
    TextBlockEditor* editor = openLooseEditor(QRectF(100, 100, 300, 80));
    QVERIFY(editor);
    QSignalSpy viewWheeled(m_view, &SceneViewport::wheeled);
    auto* ok = editor->findChild<QPushButton*>(QStringLiteral("okButton"));
    QVERIFY(ok && ok->isVisible());
    // Over the buttons the wheel reaches the editor itself (Qt passes a sent wheel event to its
    // receiver only, so it is sent to the editor at the button's place).
    const QPointF at = ok->mapTo(editor, ok->rect().center());
    QWheelEvent wheel(at, editor->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.ignore();
    QApplication::sendEvent(editor, &wheel);
    QVERIFY(wheel.isAccepted());
    QCOMPARE(viewWheeled.count(), 0);
}

void TextAndPicturesTest::scrollBarWidensTheEditor()
{
    TextBlockEditor* editor = openLooseEditor(QRectF(100, 100, 300, 40));
    QVERIFY(editor);
    const QRect base = editor->geometry();
    QScrollBar* bar = editor->textArea()->verticalScrollBar();
    QVERIFY(!bar->isVisible());
    for (int i = 0; i < 12; ++i) {
        QTest::keyClicks(editor->textArea(), QStringLiteral("line"));
        QTest::keyClick(editor->textArea(), Qt::Key_Return);
    }
    QTRY_VERIFY(bar->isVisible());
    // The text keeps its width: the editor grows by the bar, to the right only.
    QTRY_COMPARE(editor->geometry(), base.adjusted(0, 0, bar->width(), 0));
    editor->textArea()->clear();
    QTRY_VERIFY(!bar->isVisible());
    QTRY_COMPARE(editor->geometry(), base);
}

void TextAndPicturesTest::oneEditorPerIdKeepsWhatWasTyped()
{
    TextBlockEditor* editor = openLooseEditor(QRectF(100, 100, 300, 80), QStringLiteral("first"));
    QVERIFY(editor);
    editor->textArea()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textArea(), QStringLiteral(" typed"));
    // The scene asks again (after a zoom, say): the same editor, at the new place, with the typing.
    QCOMPARE(openLooseEditor(QRectF(200, 150, 300, 80), QStringLiteral("second")), editor);
    QCOMPARE(editor->text(), QStringLiteral("first typed"));
    QCOMPARE(editor->initialText(), QStringLiteral("first"));
    QCOMPARE(editor->textArea()->mapTo(m_view, QPoint(0, 0)), QPoint(194, 141));
    QCOMPARE(m_view->findChildren<TextBlockEditor*>().count(), 1);
    // Reverted, the text it was opened with goes back.
    QSignalSpy sent(engine(), &EngineInterface::updateText);
    emit app()->_guiServer->hideEditText(kLooseEditorId, false);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(1).toString(), QStringLiteral("first"));
    QVERIFY(!app()->_textBlockTool->editor(kLooseEditorId));
}

void TextAndPicturesTest::cancelRemovesANewBlock()
{
    const HistoryManager* history = app()->_acceptor->historyManager();
    const int entries = history->entryCount();
    emit engine()->textSelected(0);
    drag(QPoint(60, 60), QPoint(300, 160));
    TextBlockEditor* editor = openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor->textArea(), QStringLiteral("Typed, then cancelled"));
    auto* cancel = editor->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    QVERIFY(cancel && cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!openEditor());
    QVERIFY(scene()->sceneItems().empty());
    QCOMPARE(history->entryCount(), entries);
}

void TextAndPicturesTest::deviceRatioTwo()
{
    if (ratio() != 1)
        QSKIP("already running at another ratio");
    QString output;
    const int result = testsupport::runAtScaleFactor(
        2,
        {QStringLiteral("clickedPictureFitsTheViewInDevicePixels"), QStringLiteral("pastedPictureIsCentredInDevicePixels"),
         QStringLiteral("undoAndRedoCommitAnOpenEditorFirst")},
        &output);
    QVERIFY2(result == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Totals: ")), qPrintable(output));
}

LUMORA_APPLICATION_TEST_MAIN(TextAndPicturesTest)
#include "tst_textandpictures.moc"
