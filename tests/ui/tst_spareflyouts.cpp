/*
 * Builds a snapshot render, an annotation options flyout and a colour flyout on their own and
 * drives them as the program would. The render gets engine signals; the options flyout gets a
 * temporary INI settings file and a media library; both flyouts get clicks and injected dialog
 * callbacks. The render is checked for what it stores and that it sends nothing back, the options
 * flyout for reading stored style without writing until a control changes, and the colour flyout
 * for which picks emit colorClicked. The two flyouts share one toolbar and checkable action.
 */
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/settingskeys.h"
#include "snapshots/medialibrarymodule.h"
#include "ui/annotationoptionsflyout.h"
#include "ui/colorflyout.h"
#include "ui/pentab.h"
#include "ui/texttab.h"
#include "view/selectcolorbutton.h"
#include "view/snapshotrender.h"

#include "support/testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

// Classes the program keeps but never builds: each is built here and does what it offers.
class TestSpareFlyouts : public QObject
{
    Q_OBJECT

private slots:
    // One slot runs all three parts in order, so the toolbar, action and settings of the middle
    // part are reused by the last.
    void builtAloneEachKeepsItsPromises();
};

void TestSpareFlyouts::builtAloneEachKeepsItsPromises()
{
    // The snapshot render keeps the mask settings and the requests, and answers none of them.
    EngineClient engine;
    EngineClient otherEngine;
    GuiClient gui;
    SnapshotRender render;
    render.setEngineInterface(&engine);
    render.setGuiInterface(&gui);
    // The spy proves that no request gets an answer through the GUI client.
    QSignalSpy answered(&gui, &GuiInterface::takeSnapshot);
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    emit engine.getSnapshot(first);
    emit engine.getSnapshot(second);
    emit engine.enableMask(true);
    emit engine.maskEdges(Qt::LeftEdge | Qt::BottomEdge);
    emit engine.maskColor(Qt::red);
    emit engine.maskSize(0.25, 12);
    QTest::qWait(20);
    // Requests are kept in the order they arrived, first then second.
    QCOMPARE(render.pendingRequests(), (QList<QUuid>{first, second}));
    QCOMPARE(answered.count(), 0);
    QVERIFY(render.isMaskEnabled());
    QCOMPARE(render.currentMaskEdges(), Qt::LeftEdge | Qt::BottomEdge);
    QCOMPARE(render.currentMaskColor(), QColor(Qt::red));
    QCOMPARE(render.currentMaskSize(), 0.25);
    // A new interface replaces the old one: the old one reaches it no more.
    render.setEngineInterface(&otherEngine);
    // The old engine's signal no longer reaches the render, so the mask stays on; the same signal
    // from the new engine turns it off.
    emit engine.enableMask(false);
    QVERIFY(render.isMaskEnabled());
    emit otherEngine.enableMask(false);
    QVERIFY(!render.isMaskEnabled());

    // The annotation options flyout shows the stored style without writing it back.
    QTemporaryDir home;
    // Settings live in a temporary INI file, so the user's own settings are untouched.
    QSettings settings(home.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
    settings.setValue(SGroup::Text + QStringLiteral("/") + SKey::Size, 20);
    settings.setValue(SGroup::Text + QStringLiteral("/") + SKey::Bold, true);
    settings.setValue(SGroup::Text + QStringLiteral("/") + SKey::Color, QColor(Qt::green));
    settings.setValue(SGroup::Hilighter + QStringLiteral("/") + SKey::Opacity, 40);
    // Written to disk before the flyout reads them.
    settings.sync();
    MediaLibraryModule library(nullptr, nullptr);
    // The Options tab shows this folder as its save-to path.
    library.setAnnotationsDir(home.path());
    QToolBar bar;
    QAction* open = bar.addAction(QStringLiteral("Options"));
    open->setCheckable(true);
    AnnotationOptionsFlyout options(open, &bar, &settings, &library);
    QCOMPARE(options.tabs()->count(), 4);
    QCOMPARE(options.activeTab(), AnnotationOptionsFlyout::PenTabIndex);
    // Keys before the tabs are shown; compared below to prove that showing them wrote nothing.
    const QStringList storedKeys = settings.allKeys();
    options.tabs()->setCurrentIndex(AnnotationOptionsFlyout::FontTabIndex);
    QCOMPARE(options.fontTab()->form().fontSizeSlider->value(), 20);
    QVERIFY(options.fontTab()->form().boldButton->isChecked());
    options.setActiveTab(AnnotationOptionsFlyout::HighlighterTabIndex);
    QCOMPARE(options.highlighterTab()->opacitySlider()->value(), 40);
    QCOMPARE(settings.allKeys(), storedKeys);
    // Moving a control does write: the new opacity is in the settings at once.
    options.highlighterTab()->opacitySlider()->setValue(70);
    QCOMPARE(settings.value(SGroup::Hilighter + QStringLiteral("/") + SKey::Opacity).toInt(), 70);

    options.setActiveTab(AnnotationOptionsFlyout::OptionsTabIndex);
    QCOMPARE(options.saveToEdit()->text(), home.path());
    QString askedAt;
    QString answer;
    // Replaces the folder dialog: the lambda records the folder the dialog would start in and
    // returns `answer`, which starts out as a null QString, as from a cancelled dialog.
    options.setFolderAsker([&](QWidget*, const QString& folder) {
        askedAt = folder;
        return answer;
    });
    auto* browse = options.findChild<QPushButton*>(QStringLiteral("buttonBrowseSaveOnExit"));
    QVERIFY(browse);
    browse->click();
    QCOMPARE(askedAt, home.path());
    // The cancelled answer changes neither the edit nor the library's folder.
    QCOMPARE(options.saveToEdit()->text(), home.path());
    QCOMPARE(library.annotationsDir(), home.path());
    answer = home.filePath(QStringLiteral("annotations"));
    browse->click();
    QCOMPARE(options.saveToEdit()->text(), answer);
    QCOMPARE(library.annotationsDir(), answer);
    // The click flips the box, and the stored value then matches its new state.
    options.saveOnExitCheckBox()->click();
    QCOMPARE(settings.value(SGroup::AnnotationOptions + QStringLiteral("/") + SKey::PromptSaveOnExit).toBool(),
             options.saveOnExitCheckBox()->isChecked());

    // The colour flyout reports every pick, even of the current colour, and no cancelled one.
    ColorFlyout colors(open, &bar);
    QSignalSpy clicked(&colors, &ColorFlyout::colorClicked);
    auto* black = colors.findChild<SelectColorButton*>(QStringLiteral("color5Button"));
    auto* blue = colors.findChild<SelectColorButton*>(QStringLiteral("color1Button"));
    QVERIFY(black && blue);
    QCOMPARE(blue->color(), QColor(0, 0, 255));
    // The flyout starts with black as its colour; clicking black again still emits.
    QCOMPARE(colors.color(), QColor(Qt::black));
    black->click();
    QCOMPARE(clicked.count(), 1);
    blue->click();
    // A preset pick sets both the current colour and the custom button's colour.
    QCOMPARE(colors.color(), QColor(0, 0, 255));
    QCOMPARE(colors.customColorButton()->color(), QColor(0, 0, 255));
    QCOMPARE(clicked.count(), 2);
    QColor dialogAnswer;
    // Replaces the colour dialog; a default QColor is invalid, which the flyout takes as a cancel:
    // no signal, colour unchanged.
    colors.setColorAsker([&](const QColor&, QWidget*) { return dialogAnswer; });
    colors.customColorButton()->click();
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(colors.color(), QColor(0, 0, 255));
    dialogAnswer = QColor(10, 20, 30);
    // A valid answer emits once more and becomes the current colour.
    colors.customColorButton()->click();
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(colors.color(), dialogAnswer);
}

LUMORA_TEST_MAIN(TestSpareFlyouts)
#include "tst_spareflyouts.moc"
