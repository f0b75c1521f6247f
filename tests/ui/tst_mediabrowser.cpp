/*
 * Tests the media browser panel through Qt Test. Each test gets a fresh temporary folder with
 * "shots" and "outside" subfolders, a MediaLibrary watching "shots", and a panel named "snapshots"
 * that uses the application's settings and records the images passed to its snapshot-saving
 * callback. Tests write small blue PNGs, tell the library about them, select rows by file name and
 * then press keys or trigger the panel's named actions. They check the listed texts, the files on
 * disk, the stored settings and the text of any dialog that opened. A modal dialog blocks the call
 * that opens it, so its answer is set up beforehand as a timer poll that runs inside the dialog's
 * event loop.
 */
#include "ui/mediabrowserwidget.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "snapshots/media.h"
#include "snapshots/medialibrary.h"
#include "snapshots/medialibrarymodule.h"
#include "ui/folderbrowser.h"
#include "ui/medialistwidget.h"
#include "ui/medialistwidgetitem.h"
#include "ui/renamemediadialog.h"

#include "support/applicationtestmain.h"
#include "support/largepng.h"
#include "support/messageboxanswer.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Gives the running application object, whose settings and media library module the panels under
// test share.
CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

QSettings* settings()
{
    // Returns the QSettings behind the application's settings object, so tests can read or clear
    // the panels' keys directly.
    return app()->_settings->settings();
}

// Writes a 64x48 solid blue PNG. A failed check records the failure and returns from this helper
// only.
void writePicture(const QString& path, const QDateTime& modified = QDateTime())
{
    QImage image(QSize(64, 48), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY2(image.save(path), qPrintable(path));
    // The modification time is set after saving, so the later write does not replace it. The date
    // sort tests depend on these times.
    if (modified.isValid()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// Runs `act` on the next modal dialog of type T that opens (polling, as message boxes are
// answered). The poll goes with the returned object, for a test that expects no dialog.
template <typename T>
std::unique_ptr<QTimer> onNextModal(std::function<void(T*)> act)
{
    // The returned pointer owns the timer. Dropping it, for example at the end of a scope, stops
    // the poll, so it cannot answer a dialog that a later call opens.
    auto poll = std::make_unique<QTimer>();
    QTimer* timer = poll.get();
    // The raw timer pointer in the lambda stays valid for as long as the returned unique_ptr keeps
    // the timer alive.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopping before acting means `act` runs once, even if `act` itself runs nested events
        // while the same dialog is still the active modal widget.
        timer->stop();
        act(dialog);
    });
    // The 10 ms timeouts are delivered by the nested event loop of whichever modal dialog the
    // tested call opens.
    timer->start(10);
    return poll;
}

}  // namespace

class TestMediaBrowser : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void viewModesAreKeptPerPanel();
    void selectedItemsDrawInEveryViewMode_data();
    void selectedItemsDrawInEveryViewMode();
    void sortOrders_data();
    void sortOrders();
    void storedSortModeIsKeptOrCompleted_data();
    void storedSortModeIsKeptOrCompleted();
    void newFilesAppearWithThumbnails();
    void actionsFollowSelectionAndClipboard();
    void f2RenamesOneSelectedFile();
    void renameFailureIsReported();
    void renameFollowsTheChosenFile_data();
    void renameFollowsTheChosenFile();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteNamesTheFilesItCouldNotDelete();
    void copyAndPasteKeys();
    void pasteKeepsThePictureCap_data();
    void pasteKeepsThePictureCap();
    void copyOffersTheFileAndOnlyASmallPicture();
    void saveToOpensInAnExistingFolder_data();
    void saveToOpensInAnExistingFolder();
    void unmatchedKeysFallThrough();
    void dragOutOffersTheFilesAsUrls();
    void dropCopiesIntoSnapshotsFolderOnce();
    void dropErrorLeavesTheCopiedFilesListed();
    void capturedFilesWindowFlowsInRows();
    void renameDialogValidation_data();
    void renameDialogValidation();

private:
    // Joins a relative name onto the temporary folder. For example, "shots/a.png" becomes a path
    // inside "shots".
    QString path(const QString& name) const { return _dir->filePath(name); }
    MediaBrowserWidget* makePanel(const QString& name);
    // Returns the first row whose text equals fileName under Qt::MatchExactly, or nullptr when
    // there is none.
    MediaListWidgetItem* item(const QString& fileName) const;
    QStringList texts() const;
    // Looks up one of the panel's actions by object name. A missing name gives nullptr.
    QAction* action(const char* name) const { return _panel->findChild<QAction*>(QString::fromLatin1(name)); }
    void select(const QStringList& fileNames);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Owns the temporary folder. Resetting it removes the folder and everything the test wrote.
    std::unique_ptr<QTemporaryDir> _dir;
    // Created in init and deleted in cleanup after the panel that points to it.
    MediaLibrary* _library = nullptr;
    MediaBrowserWidget* _panel = nullptr;
    // Collects every image the panel hands to the saveSingleSnapshot service, in call order.
    QList<QImage> _savedSnapshots;
};

void TestMediaBrowser::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    QVERIFY(QDir(_dir->path()).mkpath(QStringLiteral("shots")));
    QVERIFY(QDir(_dir->path()).mkpath(QStringLiteral("outside")));
    // Both panel groups are cleared so a view or sort mode stored by an earlier test cannot change
    // this one's defaults.
    settings()->remove(QStringLiteral("MediaBrowserWidget_snapshots"));
    settings()->remove(QStringLiteral("MediaBrowserWidget_mediaBrowser"));
    _library = new MediaLibrary(nullptr);
    _library->setDirectories({path("shots")});
    _library->setDefaultDirectory(path("shots"));
    // Tests select rows right after refreshNow, so the listing is expected to be current once it
    // returns.
    _library->refreshNow();
    _savedSnapshots.clear();
    // The panel is built last, so it loads the just-cleared settings and lists the library as set
    // up above.
    _panel = makePanel(QStringLiteral("snapshots"));
}

void TestMediaBrowser::cleanup()
{
    // The panel goes before the library it was given, and the clipboard is cleared so paste and
    // copy state does not carry into the next test.
    delete _panel;
    _panel = nullptr;
    delete _library;
    _library = nullptr;
    QApplication::clipboard()->clear();
    // The folder is removed only after the library watching it is gone.
    _dir.reset();
}

MediaBrowserWidget* TestMediaBrowser::makePanel(const QString& name)
{
    // Creating a second panel with an existing name reads back the same settings group.
    // viewModesAreKeptPerPanel relies on this.
    auto* panel = new MediaBrowserWidget;
    panel->setObjectName(name);
    UiServices services;
    services.settings = app()->_settings.get();
    // The callback captures this, so a panel made here must not outlive the test object.
    services.saveSingleSnapshot = [this](const QImage& image) { _savedSnapshots.append(image); };
    panel->setServices(services);
    panel->loadSettings();
    panel->setMediaLibrary(_library);
    panel->resize(400, 600);
    return panel;
}

MediaListWidgetItem* TestMediaBrowser::item(const QString& fileName) const
{
    const QList<QListWidgetItem*> found = _panel->listWidget()->findItems(fileName, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : static_cast<MediaListWidgetItem*>(found.first());
}

QStringList TestMediaBrowser::texts() const
{
    QStringList result;
    // Texts come in row order, which is what the sort tests compare.
    for (int row = 0; row < _panel->listWidget()->count(); ++row)
        result.append(_panel->listWidget()->item(row)->text());
    return result;
}

void TestMediaBrowser::select(const QStringList& fileNames)
{
    // The old selection is cleared first, so afterwards exactly the named rows are selected. An
    // empty list leaves nothing selected.
    _panel->listWidget()->clearSelection();
    for (const QString& name : fileNames) {
        // A name with no row fails the test with that name as the message, before it is
        // dereferenced.
        QVERIFY2(item(name), qPrintable(name));
        item(name)->setSelected(true);
    }
}

void TestMediaBrowser::press(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the list widget, where the panel's shortcuts and key handling are expected to see
    // them.
    QTest::keyClick(_panel->listWidget(), Qt::Key(key), modifiers);
}

void TestMediaBrowser::viewModesAreKeptPerPanel()
{
    // A fresh panel starts in thumbnail mode with 96x96 icons and has already written its view and
    // sort values. These are compared as stored, not interpreted.
    QCOMPARE(_panel->viewMode(), MediaBrowserWidget::Thumbnail);
    QCOMPARE(_panel->listWidget()->viewMode(), QListView::IconMode);
    QCOMPARE(_panel->listWidget()->iconSize(), QSize(96, 96));
    QCOMPARE(settings()->value("MediaBrowserWidget_snapshots/viewMode").toInt(), 2);
    QCOMPARE(settings()->value("MediaBrowserWidget_snapshots/sortMode").toInt(), 65538);

    // Switching to the list view removes the icon size and writes the new mode at once, before any
    // panel is destroyed.
    action("actionList")->trigger();
    QCOMPARE(_panel->listWidget()->viewMode(), QListView::ListMode);
    QCOMPARE(_panel->listWidget()->iconSize(), QSize(0, 0));
    QCOMPARE(settings()->value("MediaBrowserWidget_snapshots/viewMode").toInt(), 1);

    // A panel named "mediaBrowser" reads its own group, so it keeps the default. A second
    // "snapshots" panel comes back in list mode with its action checked.
    std::unique_ptr<MediaBrowserWidget> other(makePanel(QStringLiteral("mediaBrowser")));
    QCOMPARE(other->viewMode(), MediaBrowserWidget::Thumbnail);
    std::unique_ptr<MediaBrowserWidget> again(makePanel(QStringLiteral("snapshots")));
    QCOMPARE(again->viewMode(), MediaBrowserWidget::List);
    QVERIFY(again->findChild<QAction*>("actionList")->isChecked());
}

void TestMediaBrowser::selectedItemsDrawInEveryViewMode_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("list") << QByteArray("actionList");
    QTest::newRow("thumbnails") << QByteArray("actionThumbnail");
}

void TestMediaBrowser::selectedItemsDrawInEveryViewMode()
{
    // A painter misuse while drawing fails the test (see the test main).
    QFETCH(QByteArray, mode);
    writePicture(path("shots/a.png"));
    writePicture(path("shots/b.png"));
    // filesAdded tells the library about the two files directly, instead of rescanning the folder.
    _library->filesAdded({path("shots/a.png"), path("shots/b.png")});
    // Thumbnails can appear after filesAdded returns, so this polls until a.png has one.
    QTRY_VERIFY(item("a.png") && item("a.png")->media()->hasThumbnail());
    action(mode.constData())->trigger();
    select({"a.png"});
    _panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(_panel));
    QListWidget* list = _panel->listWidget();
    // Grabbing the viewport forces a paint with a.png selected. This is the step the test main is
    // expected to watch for painter misuse.
    const QImage drawn = list->viewport()->grab().toImage();
    QVERIFY(!drawn.isNull());
    QVERIFY(list->visualItemRect(item("a.png")).isValid());
    // The thumbnails show their pictures; the list rows none.
    QCOMPARE(item("a.png")->data(Qt::DecorationRole).isNull(), mode == "actionList");
}

void TestMediaBrowser::sortOrders_data()
{
    QTest::addColumn<QByteArray>("actionName");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("order");
    // b.png is oldest, A.png is 60 s newer, and c.png and e.png share the newest time. Newest
    // first puts e before c and oldest first puts c before e, so equal times are ordered by name,
    // reversed together with the dates.
    QTest::newRow("newest first") << QByteArray("actionSortNewestFirst") << 65538
                                  << QStringList{"e.png", "c.png", "A.png", "b.png"};
    QTest::newRow("oldest first") << QByteArray("actionSortOldestFirst") << 2
                                  << QStringList{"b.png", "A.png", "c.png", "e.png"};
    QTest::newRow("A-Z") << QByteArray("actionSortFilenameAZ") << 1 << QStringList{"A.png", "b.png", "c.png", "e.png"};
    QTest::newRow("Z-A") << QByteArray("actionSortFilenameZA") << 65537
                         << QStringList{"e.png", "c.png", "b.png", "A.png"};
}

void TestMediaBrowser::sortOrders()
{
    QFETCH(QByteArray, actionName);
    QFETCH(int, stored);
    QFETCH(QStringList, order);
    // The base time is a day back, so every file time lies in the past.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    writePicture(path("shots/b.png"), base);
    writePicture(path("shots/A.png"), base.addSecs(60));
    writePicture(path("shots/c.png"), base.addSecs(120));
    writePicture(path("shots/e.png"), base.addSecs(120));
    _library->refreshNow();

    // A-Z is set first, so each row's action starts from the same order whatever an earlier
    // trigger left.
    action("actionSortFilenameAZ")->trigger();
    action(actionName.constData())->trigger();
    QCOMPARE(texts(), order);
    QVERIFY(action(actionName.constData())->isChecked());
    // The stored number is compared as the data row gives it, without decoding it.
    QCOMPARE(settings()->value("MediaBrowserWidget_snapshots/sortMode").toInt(), stored);
}

void TestMediaBrowser::storedSortModeIsKeptOrCompleted_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("newestChecked");
    // With stored 0 nothing is written, and the panel is expected to choose and write the
    // newest-first value and check its action. An unknown value is kept as is, and no newest-first
    // check is shown.
    QTest::newRow("none stored") << 0 << 65538 << true;
    QTest::newRow("unknown value") << 5 << 5 << false;
}

void TestMediaBrowser::storedSortModeIsKeptOrCompleted()
{
    QFETCH(int, stored);
    QFETCH(int, kept);
    QFETCH(bool, newestChecked);
    // Written only for non-zero rows, so the "none stored" row starts from the key removed in
    // init.
    if (stored)
        settings()->setValue("MediaBrowserWidget_mediaBrowser/sortMode", stored);
    std::unique_ptr<MediaBrowserWidget> panel(makePanel(QStringLiteral("mediaBrowser")));
    QCOMPARE(int(panel->sortMode()), kept);
    QCOMPARE(settings()->value("MediaBrowserWidget_mediaBrowser/sortMode").toInt(), kept);
    QCOMPARE(panel->findChild<QAction*>("actionSortNewestFirst")->isChecked(), newestChecked);
}

void TestMediaBrowser::newFilesAppearWithThumbnails()
{
    writePicture(path("shots/new.png"));
    _library->filesAdded({path("shots/new.png")});
    // The row exists as soon as filesAdded returns, but the thumbnail arrives later, hence the
    // polled checks.
    MediaListWidgetItem* added = item(QStringLiteral("new.png"));
    QVERIFY(added);
    QTRY_VERIFY(added->media()->hasThumbnail());
    // The icon is the fitted thumbnail: blue in the middle, transparent above the picture.
    QTRY_COMPARE(added->icon().pixmap(QSize(96, 96)).toImage().pixelColor(48, 48), QColor(Qt::blue));
    QCOMPARE(added->icon().pixmap(QSize(96, 96)).toImage().pixelColor(48, 2).alpha(), 0);
}

void TestMediaBrowser::actionsFollowSelectionAndClipboard()
{
    writePicture(path("shots/a.png"));
    writePicture(path("shots/b.png"));
    // An empty .mp4 gives a non-picture entry, for which copy must stay disabled.
    QFile video(path("shots/c.mp4"));
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.close();
    _library->refreshNow();

    select({});
    QVERIFY(!action("actionDelete_Item")->isEnabled());
    QVERIFY(!action("actionRename_Item")->isEnabled());
    QVERIFY(action("actionSelect_All_Items")->isEnabled());
    select({"a.png"});
    QVERIFY(action("actionRename_Item")->isEnabled());
    QVERIFY(action("actionCopy_Item")->isEnabled());
    QVERIFY(action("actionOpen_File")->isEnabled());
    select({"c.mp4"});
    QVERIFY(!action("actionCopy_Item")->isEnabled());
    // With two rows selected, copy and rename are expected off and delete on. This shows that the
    // first two need exactly one picture.
    select({"a.png", "b.png"});
    QVERIFY(!action("actionCopy_Item")->isEnabled());
    QVERIFY(!action("actionRename_Item")->isEnabled());
    QVERIFY(action("actionDelete_Item")->isEnabled());

    // Plain text on the clipboard does not enable paste.
    QApplication::clipboard()->setText(QStringLiteral("text"));
    QVERIFY(!action("actionPaste_Item")->isEnabled());
    // The panel is hidden before the image arrives, so paste is expected to follow the clipboard
    // change without being shown.
    _panel->hide();
    QApplication::clipboard()->setImage(QImage(QSize(8, 8), QImage::Format_RGB32));
    QVERIFY(action("actionPaste_Item")->isEnabled());
}

void TestMediaBrowser::f2RenamesOneSelectedFile()
{
    writePicture(path("shots/a.png"));
    writePicture(path("shots/b.png"));
    _library->refreshNow();
    action("actionSortFilenameAZ")->trigger();

    bool opened = false;
    select({"a.png", "b.png"});
    {
        auto poll = onNextModal<RenameMediaDialog>([&opened](RenameMediaDialog* dialog) {
            opened = true;
            dialog->reject();
        });
        press(Qt::Key_F2);
        // Gives the poll a chance to fire. With two rows selected, F2 must open no dialog at all.
        QCoreApplication::processEvents();
    }
    QVERIFY(!opened);

    select({"a.png"});
    QString title;
    auto poll = onNextModal<RenameMediaDialog>([&title](RenameMediaDialog* dialog) {
        // The dialog offers the name without its extension: "a" for a.png. The renamed file keeps
        // ".png", giving zeta.png.
        title = dialog->newName();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("zeta"));
        dialog->accept();
    });
    press(Qt::Key_F2);
    QCOMPARE(title, QStringLiteral("a"));
    QVERIFY(QFileInfo::exists(path("shots/zeta.png")));
    QVERIFY(!QFileInfo::exists(path("shots/a.png")));
    // The A-Z order set above now lists b.png before zeta.png.
    QCOMPARE(texts(), (QStringList{"b.png", "zeta.png"}));
}

void TestMediaBrowser::renameFailureIsReported()
{
    writePicture(path("shots/a.png"));
    writePicture(path("shots/b.png"));
    _library->refreshNow();
    select({"a.png"});
    QString report;
    auto poll = onNextModal<RenameMediaDialog>([&report](RenameMediaDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("b"));
        // Armed inside the dialog callback so it answers the box that reports the failed rename
        // after the dialog closes. That box is expected because renaming to "b" collides with
        // b.png.
        testsupport::answerNextMessageBox(QMessageBox::Ok, &report);
        dialog->accept();
    });
    press(Qt::Key_F2);
    QCOMPARE(report, QStringLiteral("Can not rename original file"));
    QVERIFY(QFileInfo::exists(path("shots/a.png")));
    QVERIFY(item(QStringLiteral("a.png")));
}

void TestMediaBrowser::renameFollowsTheChosenFile_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("files");  // in the folder afterwards
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("report");
    const QString gone =
        QStringLiteral("\"a.png\" was not renamed: the file was deleted or moved while the Rename dialog was open.");
    // In the refresh and added-again rows, the rename still reaches the chosen a.png. When the
    // file is deleted meanwhile, the report is shown instead. If the library is not told, the
    // stale "a.png" row stays listed.
    QTest::newRow("library rebuilt") << "refresh" << QStringList{"b.png", "zeta.png"}
                                     << QStringList{"b.png", "zeta.png"} << QString();
    QTest::newRow("same file added again") << "added again" << QStringList{"b.png", "zeta.png"}
                                           << QStringList{"b.png", "zeta.png"} << QString();
    QTest::newRow("file deleted, library rebuilt") << "deleted, refresh" << QStringList{"b.png"}
                                                   << QStringList{"b.png"} << gone;
    QTest::newRow("file deleted, library not told") << "deleted" << QStringList{"b.png"}
                                                    << QStringList{"a.png", "b.png"} << gone;
}

void TestMediaBrowser::renameFollowsTheChosenFile()
{
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    QFETCH(QString, report);
    writePicture(path("shots/a.png"));
    writePicture(path("shots/b.png"));
    _library->refreshNow();
    action("actionSortFilenameAZ")->trigger();
    select({"a.png"});
    // While the dialog waits for the user, a debounced refresh, a recording stopping on its
    // time limit or a saved snapshot may replace every entry.
    auto poll = onNextModal<RenameMediaDialog>([this, &meanwhile](RenameMediaDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("zeta"));
        if (meanwhile.startsWith(QLatin1String("deleted")))
            QVERIFY(QFile::remove(path("shots/a.png")));
        if (meanwhile.endsWith(QLatin1String("refresh")))
            _library->refreshNow();
        else if (meanwhile == QLatin1String("added again"))
            _library->filesAdded({path("shots/a.png")});
        dialog->accept();
    });
    QString shown;
    // A second poll catches any report box. Rows that expect none leave `shown` empty, matching
    // their empty report.
    auto boxPoll = onNextModal<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->text();
        box->accept();
    });
    action("actionRename_Item")->trigger();
    QCOMPARE(shown, report);
    // Name order from QDir makes the comparison independent of the panel's sort.
    QCOMPARE(QDir(path("shots")).entryList(QDir::Files, QDir::Name), files);
    QCOMPARE(texts(), listed);
}

void TestMediaBrowser::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestMediaBrowser::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    writePicture(path("shots/a.png"));
    _library->refreshNow();
    select({"a.png"});
    QString question;
    // The confirmation text is captured and the chosen button pressed. On No, both the file and
    // its row must remain.
    testsupport::answerNextMessageBox(QMessageBox::StandardButton(answer), &question);
    press(Qt::Key_Delete);
    QCOMPARE(question, QStringLiteral("Delete File?"));
    QCOMPARE(QFileInfo::exists(path("shots/a.png")), !deleted);
    QCOMPARE(item(QStringLiteral("a.png")) == nullptr, deleted);
}

void TestMediaBrowser::deleteNamesTheFilesItCouldNotDelete()
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        writePicture(path("shots/") + QString::fromLatin1(name));
    _library->refreshNow();
    select({"a.png", "b.png", "c.png"});
    // Gone behind the library's back, so its removal fails.
    QVERIFY(QFile::remove(path("shots/b.png")));
    // QTest fails the test if this warning is never printed, so it also checks that the failure is
    // logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not delete media"));
    QString report;
    // This one timer handles both boxes: it answers the confirmation Yes, then records and closes
    // the report. It keeps running until the function returns.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&report] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->text() == QStringLiteral("Delete File?")) {
            box->button(QMessageBox::Yes)->click();
        } else if (box) {
            report = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(10);
    action("actionDelete_Item")->trigger();
    // The report names each failed file on its own line under the heading.
    QCOMPARE(report, QStringLiteral("Cannot delete file:\n\nb.png\n"));
    // Only the file that could not be deleted stays listed.
    QCOMPARE(texts(), QStringList{"b.png"});
    QVERIFY(!QFileInfo::exists(path("shots/a.png")));
    QVERIFY(!QFileInfo::exists(path("shots/c.png")));
}

void TestMediaBrowser::copyAndPasteKeys()
{
    writePicture(path("shots/a.png"));
    _library->refreshNow();
    select({"a.png"});
    // Ctrl+C puts the decoded picture itself on the clipboard, with its 64x48 size and blue
    // pixels.
    press(Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(64, 48));
    QCOMPARE(copied.pixelColor(10, 10), QColor(Qt::blue));

    // Ctrl+V passes the clipboard image to the saveSingleSnapshot service once.
    press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(_savedSnapshots.size(), 1);
    QCOMPARE(_savedSnapshots.first().size(), QSize(64, 48));
}

void TestMediaBrowser::pasteKeepsThePictureCap_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QSize>("saved");  // invalid: nothing saved
    QTest::addColumn<QString>("message");
    // Just above the cap: saved at the capped size, without a word.
    QTest::newRow("capped") << testsupport::largePng(8200, 8000, true) << QSize(8099, 7901) << QString();
    QTest::newRow("refused") << testsupport::largePng(20000, 20000, false) << QSize() << QStringLiteral(
        "The pasted picture was not inserted: the picture is too large (20000 × 20000 pixels).");
}

void TestMediaBrowser::pasteKeepsThePictureCap()
{
    QFETCH(QByteArray, png);
    QFETCH(QSize, saved);
    QFETCH(QString, message);
    // As another program offers a picture: encoded bytes, which Qt would also decode whole.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("application/x-qt-image"), png);
    QApplication::clipboard()->setMimeData(data);
    QVERIFY(action("actionPaste_Item")->isEnabled());
    action("actionPaste_Item")->trigger();
    // A refused picture must reach no save call. A capped one reaches exactly one, with the row's
    // size.
    QCOMPARE(_savedSnapshots.size(), saved.isValid() ? 1 : 0);
    if (saved.isValid())
        QCOMPARE(_savedSnapshots.first().size(), saved);
    // The refusal box is looked up by object name on the panel, not answered from a poll, and the
    // test deletes it itself.
    auto* box = _panel->findChild<QMessageBox*>(QStringLiteral("refusedPicturesMessage"));
    QCOMPARE(box ? box->text() : QString(), message);
    delete box;
}

void TestMediaBrowser::copyOffersTheFileAndOnlyASmallPicture()
{
    writePicture(path("shots/small.png"));
    {
        // Its header says 8200 x 8000, above the cap; there are no pixels to decode.
        QFile huge(path("shots/huge.png"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.write(testsupport::largePng(8200, 8000, false)) > 0);
    }
    _library->refreshNow();
    // Both files are offered as their file URL. Only the small one also carries the picture, so
    // the huge header is never decoded.
    for (const QString& name : {QStringLiteral("small.png"), QStringLiteral("huge.png")}) {
        select({name});
        action("actionCopy_Item")->trigger();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path("shots/" + name))});
        const bool small = name == QLatin1String("small.png");
        QCOMPARE(data->hasImage(), small);
        if (small)
            QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(64, 48));
    }
}

void TestMediaBrowser::saveToOpensInAnExistingFolder_data()
{
    // "<pictures>" stands for the system pictures location. Other values are folders under the
    // temporary folder.
    QTest::addColumn<QString>("stored");   // relative to the temporary folder, or "<pictures>"
    QTest::addColumn<QString>("opened");
    QTest::newRow("existing") << "shots" << "shots";
    // Both "gone" and "deeper" are missing, so the dialog is expected to open at the nearest
    // existing ancestor, "outside".
    QTest::newRow("removed, with its parent") << "outside/gone/deeper" << "outside";
    QTest::newRow("own default, not made yet") << "<pictures>" << "<pictures>";
}

void TestMediaBrowser::saveToOpensInAnExistingFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(!pictures.isEmpty());
    // Only the row that wants it missing removes it; the folder rules bring it back.
    if (stored == "<pictures>")
        QVERIFY(QDir(pictures).removeRecursively());
    // Maps a data row name to an absolute path, treating "<pictures>" specially.
    const auto place = [&](const QString& name) { return name == "<pictures>" ? pictures : path(name); };
    MediaLibraryModule* module = app()->_mediaLibraryModule.get();
    QVERIFY(module);
    const QString before = module->snapshotsDir();
    module->setSnapshotsDir(place(stored));
    UiServices services;
    services.settings = app()->_settings.get();
    services.mediaLibraryModule = module;
    // The services are replaced without saveSingleSnapshot, which this test does not use.
    _panel->setServices(services);

    QString shown;
    auto poll = onNextModal<QFileDialog>([&shown](QFileDialog* dialog) {
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    action("actionSave_To")->trigger();
    // The module's folder is restored before the comparisons, so a failing check does not leave it
    // changed for later tests.
    module->setSnapshotsDir(before);
    QCOMPARE(shown, QDir(place(opened)).absolutePath());
    // For the "<pictures>" row, the folder removed above must exist again when the dialog opens.
    QVERIFY(QFileInfo(shown).isDir());
}

void TestMediaBrowser::unmatchedKeysFallThrough()
{
    writePicture(path("shots/a.png"));
    _library->refreshNow();
    // With nothing selected, neither Ctrl+Backspace nor Delete may open a box or remove the file.
    select({});
    bool opened = false;
    {
        auto poll = onNextModal<QMessageBox>([&opened](QMessageBox* box) {
            opened = true;
            box->reject();
        });
        press(Qt::Key_Backspace, Qt::ControlModifier);
        press(Qt::Key_Delete);
        QCoreApplication::processEvents();
    }
    QVERIFY(!opened);
    QVERIFY(QFileInfo::exists(path("shots/a.png")));
}

void TestMediaBrowser::dragOutOffersTheFilesAsUrls()
{
    writePicture(path("shots/a.png"));
    writePicture(path("shots/b.png"));
    _library->refreshNow();
    MediaListWidget* list = _panel->listWidget();
    QCOMPARE(list->mimeTypes(), QStringList{"text/uri-list"});
    // The returned QMimeData belongs to the caller. It holds one file URL per item, in the order
    // given.
    std::unique_ptr<QMimeData> data(list->mimeData({item("a.png"), item("b.png")}));
    QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(path("shots/a.png")), QUrl::fromLocalFile(path("shots/b.png"))}));
    QCOMPARE(list->defaultDropAction(), Qt::CopyAction);
}

void TestMediaBrowser::dropCopiesIntoSnapshotsFolderOnce()
{
    writePicture(path("outside/dropped.png"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("outside/dropped.png")), QUrl(QStringLiteral("https://example.com/x.png"))});
    MediaListWidget* list = _panel->listWidget();

    // A link drop is refused. A copy drop succeeds even with a remote URL mixed in; the local file
    // is copied into "shots" and its original stays.
    QVERIFY(!list->dropMimeData(0, &data, Qt::LinkAction));
    QVERIFY(list->dropMimeData(0, &data, Qt::CopyAction));
    QVERIFY(item(QStringLiteral("dropped.png")));
    QVERIFY(QFileInfo::exists(path("shots/dropped.png")));
    QVERIFY(QFileInfo::exists(path("outside/dropped.png")));

    QString error;
    // Dropping the same file again is reported in a box, but the call still returns true and no
    // second row appears.
    testsupport::answerNextMessageBox(QMessageBox::Ok, &error);
    QVERIFY(list->dropMimeData(0, &data, Qt::CopyAction));
    QCOMPARE(error, "File\n" + path("outside/dropped.png") + "\n can't be copied to watched directory.\n");
    QCOMPARE(list->count(), 1);

    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/x.png"))});
    // A drop with only remote URLs copies nothing and returns false.
    QVERIFY(!list->dropMimeData(0, &remote, Qt::CopyAction));
}

void TestMediaBrowser::dropErrorLeavesTheCopiedFilesListed()
{
    writePicture(path("outside/new.png"));
    writePicture(path("outside/taken.png"));
    writePicture(path("shots/taken.png"));
    _library->refreshNow();
    action("actionSortFilenameAZ")->trigger();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("outside/new.png")), QUrl::fromLocalFile(path("outside/taken.png"))});
    QString error;
    // The box runs events; here the library's refresh, as when its debounce fires meanwhile.
    auto poll = onNextModal<QMessageBox>([this, &error](QMessageBox* box) {
        error = box->text();
        _library->refreshNow();
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(_panel->listWidget()->dropMimeData(0, &data, Qt::CopyAction));
    QCOMPARE(error, "File\n" + path("outside/taken.png") + "\n can't be copied to watched directory.\n");
    // new.png was copied and taken.png already existed, so both are listed under A-Z.
    QCOMPARE(texts(), (QStringList{"new.png", "taken.png"}));
}

void TestMediaBrowser::capturedFilesWindowFlowsInRows()
{
    FolderBrowser window;
    MediaBrowserWidget* browser = window.mediaBrowser();
    // The captured-files window hosts its own "mediaBrowser" panel in browser mode, laid out in
    // wrapping rows, with the open-folder action hidden.
    QCOMPARE(window.windowTitle(), QStringLiteral("View Captured Files"));
    QCOMPARE(browser->objectName(), QStringLiteral("mediaBrowser"));
    QVERIFY(browser->browserMode());
    QVERIFY(!browser->findChild<QAction*>("actionOpen_Folder")->isVisible());
    QCOMPARE(browser->listWidget()->flow(), QListView::LeftToRight);
    QVERIFY(browser->listWidget()->isWrapping());
    // The test's "snapshots" panel, by contrast, is a single non-wrapping column.
    QCOMPARE(_panel->listWidget()->flow(), QListView::TopToBottom);
    QVERIFY(!_panel->listWidget()->isWrapping());
}

void TestMediaBrowser::renameDialogValidation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("okEnabled");
    // Accepted names are plain text, possibly with one inner dot. Rejected ones contain path
    // separators, a colon, "..", "?", a quote or a leading dot, or are empty or only blanks.
    QTest::newRow("plain") << "lesson 3" << true;
    QTest::newRow("dot inside") << "version 1.2" << true;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("two dots") << "a..b" << false;
    QTest::newRow("question mark") << "why?" << false;
    QTest::newRow("quote") << "say \"hi\"" << false;
    QTest::newRow("only blanks") << "   " << false;
    QTest::newRow("one dot") << "." << false;
    QTest::newRow("leading dot") << ".hidden" << false;
    QTest::newRow("cleared") << "" << false;
}

void TestMediaBrowser::renameDialogValidation()
{
    QFETCH(QString, typed);
    QFETCH(bool, okEnabled);
    RenameMediaDialog dialog;
    dialog.setOriginalName(QStringLiteral("snap"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Rename 'snap'"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    // The whole original name starts selected, so one Backspace clears it before the row's text is
    // typed.
    QCOMPARE(edit->selectedText(), QStringLiteral("snap"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QCOMPARE(dialog.newName(), typed);
    QCOMPARE(ok->isEnabled(), okEnabled);
    // Removing the offending text makes the name acceptable again.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("fine"));
    QVERIFY(ok->isEnabled());
}

LUMORA_APPLICATION_TEST_MAIN(TestMediaBrowser)
#include "tst_mediabrowser.moc"
