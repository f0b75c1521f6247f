/*
 * Exercises the media library against files in a fresh temporary folder for each test. It covers
 * how MediaLibrary lists and classifies the files of its watched folders, takes in added and
 * removed paths, and copies or moves dropped files into its default folder, and how Media entries
 * rename, delete and move their files. Further tests cover MediaLibraryModule, which reads and
 * writes the save folders in QSettings and folds folder changes into one refresh, the thumbnails
 * Media loads on a shared thread pool, and Imaging::scaleAndFitIn. init creates the folders and an
 * owner object for the libraries; cleanup destroys that owner before the folder, so libraries and
 * their entries go before their files do.
 */
#include "support/largepng.h"
#include "support/testmain.h"

#include "core/settingskeys.h"
#include "snapshots/imagefit.h"
#include "snapshots/media.h"
#include "snapshots/medialibrary.h"
#include "snapshots/medialibrarymodule.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

// Fails the current test when the file cannot be opened; QVERIFY2 returns only from this helper,
// so the caller carries on.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// QImage::save picks the file format from the path's suffix.
void writePicture(const QString& path, const QSize& size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY2(image.save(path), qPrintable(path));
}

// Sorted case-insensitively so that comparisons do not depend on the library's order; for example,
// 'B.JPG' sorts between 'a.jpg' and 'c.jpeg'.
QStringList fileNames(const QList<Media*>& medias)
{
    QStringList names;
    for (Media* media : medias)
        names.append(media->fileName());
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Records what a library tells its observers, in order.
struct LibraryLog
{
    // Each signal becomes one string in events. A list signal joins its sorted names, so an empty
    // list gives "added " or "removed " with a trailing space.
    explicit LibraryLog(MediaLibrary* library)
    {
        QObject::connect(library, &MediaLibrary::mediasAdded, &context,
            [this](QList<Media*>& medias) { events.append("added " + fileNames(medias).join(',')); });
        QObject::connect(library, &MediaLibrary::mediasRemoved, &context,
            [this](QList<Media*>& medias) { events.append("removed " + fileNames(medias).join(',')); });
        QObject::connect(library, &MediaLibrary::mediaRenamed, &context,
            [this](Media* media) { events.append("renamed " + media->fileName()); });
        QObject::connect(library, &MediaLibrary::allMediasChanged, &context, [this] { events.append("all"); });
        // Only the latest error report is kept, overwriting the files and the drop action.
        QObject::connect(library, &MediaLibrary::mediasError, &context,
            [this](const QStringList& files, Qt::DropAction& action) {
                errors = files;
                errorAction = action;
            });
    }
    // The lambdas write here through this, so a LibraryLog must stay where it was built while the
    // library can still emit.
    QStringList events;
    QStringList errors;
    Qt::DropAction errorAction = Qt::IgnoreAction;
    QObject context;  // goes first, ending the connections
};

// Keeps both pool threads busy until released, so that jobs queued meanwhile stay queued.
class PoolGate
{
public:
    // Queues one blocking job per pool thread and waits until all of them run, so on return every
    // thread sits in _open.acquire().
    PoolGate()
    {
        for (int i = 0; i < Media::thumbnailLoaderPool()->maxThreadCount(); ++i) {
            Media::thumbnailLoaderPool()->start([this] {
                _started.release();
                _open.acquire();
            });
        }
        // Waiting for maxThreadCount permits means every gate job is running; otherwise a later
        // job could slip onto a thread not yet taken.
        _started.acquire(Media::thumbnailLoaderPool()->maxThreadCount());
    }
    ~PoolGate() { release(); }
    // Releases only once. The destructor calls it too, so a test that fails before releasing still
    // frees the threads.
    void release()
    {
        if (!_released)
            _open.release(Media::thumbnailLoaderPool()->maxThreadCount());
        _released = true;
    }

private:
    QSemaphore _started;
    QSemaphore _open;
    bool _released = false;
};

// Asks an ffmpeg found on PATH for a 0.4 s, 320x240 solid blue clip. Returns false if ffmpeg
// cannot start, takes longer than 60 s, or exits with an error.
bool makeVideo(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                               "color=c=blue:size=320x240:rate=25", "-t", "0.4", "-pix_fmt",
                                               "yuv420p", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

}  // namespace

class TestMediaLibrary : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsOnlyMediaFilesOfTheFolders();
    void sameFolderInTwoFormsIsListedOnce();
    void emptyFoldersGiveAnEmptyLibrary();
    void kindFollowsSuffix_data();
    void kindFollowsSuffix();
    void takesInFilesOfWatchedFolders();
    void pushingAKnownFileReplacesItsEntry();
    void dropCopiesOrMovesIntoSnapshotsFolder_data();
    void dropCopiesOrMovesIntoSnapshotsFolder();
    void dropNeverOverwritesAnExistingFile();
    void addedEntriesOutliveTheErrorReport();
    void renameKeepsSuffixAndRekeys_data();
    void renameKeepsSuffixAndRekeys();
    void renameRefusesBadNames_data();
    void renameRefusesBadNames();
    void renameRefusesAnExistingName();
    void deleteRemovesFileAndEntry();
    void deleteOfVanishedFileKeepsEntry();
    void moveIntoWatchedFolderRegistersIt();
    void moduleReadsAndWritesTheFiveFolders();
    void moduleFoldsFolderChangesIntoOneUpdate();
    void thumbnailIsAScaledPictureLetterBoxed_data();
    void thumbnailIsAScaledPictureLetterBoxed();
    void thumbnailOfAVideoIsItsFirstFrame();
    void undecodableFileKeepsPlaceholder();
    void pictureAboveTheCapKeepsItsPlaceholder();
    void destroyingEntriesDropsQueuedJobs();
    void scaleAndFitInCentres_data();
    void scaleAndFitInCentres();

private:
    // Builds paths under the per-test temporary folder, so folder("shots") is <temp>/shots.
    QString folder(const QString& name) const { return _dir->filePath(name); }
    MediaLibrary* watching(const QStringList& folders, const QString& defaultFolder = QString());

    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<QObject> _owner;
};

void TestMediaLibrary::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    QVERIFY(_dir->isValid());
    for (const char* name : {"shots", "videos", "outside"})
        QVERIFY(QDir(_dir->path()).mkpath(QString::fromLatin1(name)));
    _owner = std::make_unique<QObject>();
}

void TestMediaLibrary::cleanup()
{
    _owner.reset();
    _dir.reset();
}

// Libraries are children of _owner and live until cleanup; refreshNow fills medias() before the
// test reads it.
MediaLibrary* TestMediaLibrary::watching(const QStringList& folders, const QString& defaultFolder)
{
    auto* library = new MediaLibrary(_owner.get());
    library->setDirectories(folders);
    library->setDefaultDirectory(defaultFolder);
    library->refreshNow();
    return library;
}

void TestMediaLibrary::listsOnlyMediaFilesOfTheFolders()
{
    for (const char* name : {"a.jpg", "B.JPG", "c.jpeg", "d.mpg", "e.mp4", "f.txt", "g.Pdf"})
        writeFile(folder("shots/") + QString::fromLatin1(name));
    QVERIFY(QDir(folder("shots")).mkpath(QStringLiteral("folder.jpg")));
    QVERIFY(QDir(folder("shots")).mkpath(QStringLiteral("sub")));
    writeFile(folder("shots/sub/h.png"));
    writeFile(folder("videos/clip.MOV"));

    MediaLibrary* library = watching({folder("shots"), folder("videos"), QString()});
    // d.mpg, f.txt, the directory named folder.jpg and sub/h.png are left out. Capitalised
    // suffixes and .Pdf are kept, and the empty folder string adds nothing.
    QCOMPARE(fileNames(library->medias()), (QStringList{"a.jpg", "B.JPG", "c.jpeg", "clip.MOV", "e.mp4", "g.Pdf"}));
}

void TestMediaLibrary::sameFolderInTwoFormsIsListedOnce()
{
    writeFile(folder("shots/a.png"));
    // The two identical strings collapse into one, but the trailing-slash spelling still counts in
    // directories(), giving 2; a.png is still listed once.
    MediaLibrary* library = watching({folder("shots"), folder("shots"), folder("shots") + '/'});
    QCOMPARE(library->directories().size(), 2);
    QCOMPARE(fileNames(library->medias()), QStringList{"a.png"});
}

void TestMediaLibrary::emptyFoldersGiveAnEmptyLibrary()
{
    MediaLibrary* library = watching({folder("shots")});
    writeFile(folder("shots/a.png"));
    library->refreshNow();
    QCOMPARE(library->medias().size(), 1);

    // The log is attached only after the first listing, so it sees just what emptying the folder
    // list emits: one whole-list change and no removal.
    LibraryLog log(library);
    library->setDirectories({});
    library->refreshNow();
    QVERIFY(library->medias().isEmpty());
    QCOMPARE(log.events, QStringList{"all"});
}

void TestMediaLibrary::kindFollowsSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("JPEG in capitals") << "a.JPEG" << int(Media::Image);
    QTest::newRow("tiff") << "a.tiff" << int(Media::Image);
    QTest::newRow("mpeg") << "a.mpeg" << int(Media::Video);
    QTest::newRow("wmv") << "a.WMV" << int(Media::Video);
    // mpg counts as Unknown even though mpeg is Video.
    QTest::newRow("mpg") << "a.mpg" << int(Media::Unknown);
    QTest::newRow("pdf") << "a.pdf" << int(Media::Pdf);
    // The suffix decides, not the name; "jpg" alone has no suffix.
    QTest::newRow("no suffix") << "jpg" << int(Media::Unknown);
    QTest::newRow("empty") << "" << int(Media::Unknown);
}

void TestMediaLibrary::kindFollowsSuffix()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(Media::kindOfPath(name)), kind);
    // The empty name is not constructed; for the others, kind() answers without any file on disk.
    if (!name.isEmpty())
        QCOMPARE(int(Media(folder("shots/") + name, nullptr).kind()), kind);
}

void TestMediaLibrary::takesInFilesOfWatchedFolders()
{
    MediaLibrary* library = watching({folder("shots")});
    LibraryLog log(library);
    writeFile(folder("shots/new.png"));
    writeFile(folder("shots/new.jpeg"));
    writeFile(folder("outside/elsewhere.png"));
    QVERIFY(QDir(folder("shots")).mkpath(QStringLiteral("dir.png")));

    // Only shots/new.png and shots/new.jpeg are taken. elsewhere.png lies outside the watched
    // folder, the ../ spelling does not add new.png twice, the relative path is not taken, and
    // dir.png is a directory. A single added signal carries both files.
    library->filesAdded({folder("shots/new.png"), folder("shots/new.jpeg"), folder("outside/elsewhere.png"),
        folder("shots/../shots/new.png"), QStringLiteral("shots/new.png"), folder("shots/dir.png")});
    QCOMPARE(log.events, QStringList{"added new.jpeg,new.png"});
    QCOMPARE(fileNames(library->medias()), (QStringList{"new.jpeg", "new.png"}));

    // An empty list still emits mediasAdded, with no entries.
    library->filesAdded({});
    QCOMPARE(log.events.last(), QStringLiteral("added "));
}

void TestMediaLibrary::pushingAKnownFileReplacesItsEntry()
{
    writeFile(folder("shots/a.png"));
    MediaLibrary* library = watching({folder("shots")});
    Media* old = library->medias().value(0);
    QVERIFY(old);
    QPointer<Media> watcher(old);
    LibraryLog log(library);
    // Pushing an already listed path destroys the old Media, so the QPointer goes null, and emits
    // the removal before the addition.
    library->filesAdded({folder("shots/a.png")});
    QCOMPARE(log.events, (QStringList{"removed a.png", "added a.png"}));
    QVERIFY(!watcher);
    QCOMPARE(library->medias().size(), 1);

    // Removing an unknown path still emits mediasRemoved, with an empty list.
    library->filesRemoved({folder("shots/unknown.png")});
    QCOMPARE(log.events.last(), QStringLiteral("removed "));
}

void TestMediaLibrary::dropCopiesOrMovesIntoSnapshotsFolder_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("sourceStays");
    QTest::newRow("copy") << int(Qt::CopyAction) << true;
    QTest::newRow("move") << int(Qt::MoveAction) << false;
}

void TestMediaLibrary::dropCopiesOrMovesIntoSnapshotsFolder()
{
    QFETCH(int, action);
    QFETCH(bool, sourceStays);
    MediaLibrary* library = watching({folder("shots"), folder("videos")}, folder("shots"));
    LibraryLog log(library);
    writeFile(folder("outside/dropped.png"), "picture");
    writeFile(folder("outside/notes.txt"));

    // notes.txt is skipped without an error report. dropped.png lands in the default folder,
    // shots, and becomes the only entry.
    library->grabFiles({folder("outside/dropped.png"), folder("outside/notes.txt")}, Qt::DropAction(action));
    QCOMPARE(log.events, QStringList{"added dropped.png"});
    QVERIFY(log.errors.isEmpty());
    QCOMPARE(library->medias().value(0)->absoluteFilePath(), folder("shots/dropped.png"));
    // A copy leaves the source in place; a move removes it.
    QCOMPARE(QFileInfo::exists(folder("outside/dropped.png")), sourceStays);
    QFile copy(folder("shots/dropped.png"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("picture"));
}

void TestMediaLibrary::dropNeverOverwritesAnExistingFile()
{
    writeFile(folder("shots/same.png"), "kept");
    MediaLibrary* library = watching({folder("shots")}, folder("shots"));
    LibraryLog log(library);
    writeFile(folder("outside/same.png"), "other");

    // The outside file would overwrite shots/same.png, and the second path is the target itself.
    // Both are reported in one error carrying the requested action, and the empty added signal
    // shows that nothing was taken.
    library->grabFiles({folder("outside/same.png"), folder("shots/same.png")}, Qt::CopyAction);
    QCOMPARE(log.errors, (QStringList{folder("outside/same.png"), folder("shots/same.png")}));
    QCOMPARE(log.errorAction, Qt::CopyAction);
    QCOMPARE(log.events, QStringList{"added "});
    QFile kept(folder("shots/same.png"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));

    // With no default folder, a drop does nothing: there is no error, and even a move leaves the
    // source in place.
    library->setDefaultDirectory(QString());
    log.errors.clear();
    library->grabFiles({folder("outside/same.png")}, Qt::MoveAction);
    QVERIFY(log.errors.isEmpty());
    QVERIFY(QFileInfo::exists(folder("outside/same.png")));
}

void TestMediaLibrary::addedEntriesOutliveTheErrorReport()
{
    writeFile(folder("shots/taken.png"));
    writeFile(folder("outside/taken.png"));
    writeFile(folder("outside/new.png"));
    MediaLibrary* library = watching({folder("shots")}, folder("shots"));
    QSet<Media*> destroyed;
    QStringList received;
    QObject context;
    // An observer that shows a box runs events, among them a refresh that rebuilds the library.
    connect(library, &MediaLibrary::mediasError, &context, [library, &destroyed, &context] {
        // Marks every entry present when the error arrives if the refresh below destroys it.
        for (Media* media : library->medias())
            connect(media, &QObject::destroyed, &context, [media, &destroyed] { destroyed.insert(media); });
        library->refreshNow();
    });
    connect(library, &MediaLibrary::mediasAdded, &context, [&destroyed, &received](QList<Media*>& medias) {
        for (Media* media : medias)
            received.append(destroyed.contains(media) ? QStringLiteral("<destroyed>") : media->fileName());
    });
    library->grabFiles({folder("outside/new.png"), folder("outside/taken.png")}, Qt::CopyAction);
    // new.png is copied, and taken.png collides and triggers the error observer's refresh. The
    // entries that mediasAdded hands out must not be among those destroyed by that refresh.
    QCOMPARE(received, QStringList{"new.png"});
}

void TestMediaLibrary::renameKeepsSuffixAndRekeys_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("renamed");
    QTest::newRow("plain") << "snap.png" << "lesson" << "lesson.png";
    // Only the original's last suffix is kept; the whole title, dots included, becomes the base
    // name.
    QTest::newRow("dot inside the title") << "snap.png" << "version 1.2" << "version 1.2.png";
    QTest::newRow("two suffixes keep the last") << "notes.tar.pdf" << "plain" << "plain.pdf";
    // An unchanged title succeeds without emitting a rename signal.
    QTest::newRow("unchanged title") << "snap.png" << "snap" << "snap.png";
}

void TestMediaLibrary::renameKeepsSuffixAndRekeys()
{
    QFETCH(QString, original);
    QFETCH(QString, title);
    QFETCH(QString, renamed);
    writeFile(folder("shots/") + original);
    MediaLibrary* library = watching({folder("shots")});
    Media* media = library->medias().value(0);
    LibraryLog log(library);

    QVERIFY(media->setTitleName(title));
    QCOMPARE(media->fileName(), renamed);
    QVERIFY(QFileInfo::exists(folder("shots/") + renamed));
    QCOMPARE(log.events, original == renamed ? QStringList() : QStringList{"renamed " + renamed});
    // The library finds the entry under its new path.
    library->filesRemoved({folder("shots/") + renamed});
    QVERIFY(library->medias().isEmpty());
}

void TestMediaLibrary::renameRefusesBadNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("slash") << "../outside/escaped";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("colon") << "a:b";
    QTest::newRow("two dots") << "..";
    QTest::newRow("one dot") << ".";
    QTest::newRow("leading dot hides the file") << ".snap";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("empty") << "";
    QTest::newRow("control character") << "a\tb";
    QTest::newRow("star") << "a*";
}

// Each title would leave the folder, hide the file, be blank, or hold a character refused in file
// names. The file and the entry must stay as snap.png.
void TestMediaLibrary::renameRefusesBadNames()
{
    QFETCH(QString, title);
    writeFile(folder("shots/snap.png"));
    MediaLibrary* library = watching({folder("shots")});
    Media* media = library->medias().value(0);
    QVERIFY(!media->setTitleName(title));
    QCOMPARE(QDir(folder("shots")).entryList(QDir::Files), QStringList{"snap.png"});
    // The slash title must not have created anything in outside.
    QVERIFY(QDir(folder("outside")).entryList(QDir::Files).isEmpty());
    QCOMPARE(media->fileName(), QStringLiteral("snap.png"));
}

void TestMediaLibrary::renameRefusesAnExistingName()
{
    writeFile(folder("shots/a.png"), "a");
    writeFile(folder("shots/b.png"), "b");
    MediaLibrary* library = watching({folder("shots")});
    Media* a = nullptr;
    // Picks a.png's entry whatever the listing order.
    for (Media* media : library->medias())
        a = media->fileName() == "a.png" ? media : a;
    // Renaming to b must fail rather than replace b.png, whose content stays "b".
    QVERIFY(!a->setTitleName(QStringLiteral("b")));
    QFile b(folder("shots/b.png"));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), QByteArray("b"));
    QCOMPARE(a->fileName(), QStringLiteral("a.png"));
}

void TestMediaLibrary::deleteRemovesFileAndEntry()
{
    writeFile(folder("shots/a.png"));
    writeFile(folder("shots/b.png"));
    MediaLibrary* library = watching({folder("shots")});
    LibraryLog log(library);
    Media* a = library->medias().value(0)->fileName() == "a.png" ? library->medias().value(0) : library->medias().value(1);
    QVERIFY(a->deleteFile());
    // A successful delete emits one removal, naming only a.png.
    QCOMPARE(log.events, QStringList{"removed a.png"});
    QVERIFY(!QFileInfo::exists(folder("shots/a.png")));
    QCOMPARE(fileNames(library->medias()), QStringList{"b.png"});
}

void TestMediaLibrary::deleteOfVanishedFileKeepsEntry()
{
    writeFile(folder("shots/a.png"));
    MediaLibrary* library = watching({folder("shots")});
    QVERIFY(QFile::remove(folder("shots/a.png")));
    // The file vanished behind the library's back, so deleteFile warns, returns false and leaves
    // the entry listed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not delete media"));
    QVERIFY(!library->medias().value(0)->deleteFile());
    QCOMPARE(library->medias().size(), 1);
}

void TestMediaLibrary::moveIntoWatchedFolderRegistersIt()
{
    writeFile(folder("shots/a.png"));
    MediaLibrary* library = watching({folder("shots"), folder("videos")});
    // Moving between watched folders leaves one entry, now at the new path.
    library->medias().value(0)->moveToDir(QDir(folder("videos")));
    QVERIFY(QFileInfo::exists(folder("videos/a.png")));
    QCOMPARE(library->medias().size(), 1);
    QCOMPARE(library->medias().value(0)->absoluteFilePath(), folder("videos/a.png"));
}

void TestMediaLibrary::moduleReadsAndWritesTheFiveFolders()
{
    // Settings are read from an INI file in the temporary folder.
    QSettings settings(folder("config.ini"), QSettings::IniFormat);
    const QStringList groups{SGroup::AnnotationOptions, SGroup::Snapshots, SGroup::SnapSetFile, SGroup::SnapSetFolder,
        SGroup::Recording};
    // All five groups get shots as their save folder; Recording is then pointed at videos.
    for (const QString& group : groups)
        settings.setValue(group + '/' + SKey::SaveToDir, folder("shots"));
    settings.setValue(SGroup::Recording + '/' + SKey::SaveToDir, folder("videos"));
    writeFile(folder("shots/a.png"));
    writeFile(folder("videos/b.mp4"));

    // The listing arrives after initialize returns, hence QTRY_COMPARE; the Snapshots folder
    // becomes the library's default for drops.
    MediaLibraryModule module(&settings, nullptr);
    module.initialize();
    QCOMPARE(module.snapshotsDir(), folder("shots"));
    QCOMPARE(module.recordingDir(), folder("videos"));
    QTRY_COMPARE(fileNames(module.library()->medias()), (QStringList{"a.png", "b.mp4"}));
    QCOMPARE(module.library()->defaultDirectory(), folder("shots"));

    // The setter changes the getter at once; the settings write follows later and is awaited, and
    // the folder joins the library's directories.
    module.setSnapSetFileDir(folder("outside"));
    QCOMPARE(module.snapSetFileDir(), folder("outside"));
    QTRY_COMPARE(settings.value(SGroup::SnapSetFile + '/' + SKey::SaveToDir).toString(), folder("outside"));
    QVERIFY(module.library()->directories().contains(folder("outside")));

    // The same string again writes nothing.
    settings.setValue(SGroup::SnapSetFile + '/' + SKey::SaveToDir, QStringLiteral("marker"));
    module.setSnapSetFileDir(folder("outside"));
    QCoreApplication::processEvents();
    QCOMPARE(settings.value(SGroup::SnapSetFile + '/' + SKey::SaveToDir).toString(), QStringLiteral("marker"));

    // A folder stored elsewhere meanwhile (the options dialog) survives the next update, which
    // takes it up instead of writing the old one back.
    module.setSnapshotsDir(folder("shots2"));
    QTRY_COMPARE(settings.value(SGroup::Snapshots + '/' + SKey::SaveToDir).toString(), folder("shots2"));
    QCOMPARE(settings.value(SGroup::SnapSetFile + '/' + SKey::SaveToDir).toString(), QStringLiteral("marker"));
    // The update read back "marker", so the getter now returns that string.
    QCOMPARE(module.snapSetFileDir(), QStringLiteral("marker"));
}

void TestMediaLibrary::moduleFoldsFolderChangesIntoOneUpdate()
{
    // Without settings every folder starts empty. The first rebuild comes from initialize. The two
    // setters then give one further rebuild, and the default folder changes only when it runs; the
    // 50 ms wait shows that no second rebuild follows.
    MediaLibraryModule module(nullptr, nullptr);
    module.initialize();
    QCOMPARE(module.snapshotsDir(), QString());
    int rebuilds = 0;
    connect(module.library(), &MediaLibrary::allMediasChanged, this, [&rebuilds] { ++rebuilds; });
    QTRY_COMPARE(rebuilds, 1);
    module.setSnapshotsDir(folder("shots"));
    module.setRecordingDir(folder("videos"));
    QCOMPARE(module.library()->defaultDirectory(), QString());
    QTRY_COMPARE(rebuilds, 2);
    QCOMPARE(module.library()->defaultDirectory(), folder("shots"));
    QTest::qWait(50);
    QCOMPARE(rebuilds, 2);
}

void TestMediaLibrary::thumbnailIsAScaledPictureLetterBoxed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("picture");
    // 1920x1080 fitted into 96x96 gives 96x54, centred at (96 - 54) / 2 = 21 from the top.
    QTest::newRow("large landscape jpeg") << "wide.jpg" << QSize(1920, 1080) << QRect(0, 21, 96, 54);
    // 300x600 gives 48x96, placed 24 from the left.
    QTest::newRow("portrait png") << "tall.png" << QSize(300, 600) << QRect(24, 0, 48, 96);
    QTest::newRow("exact square") << "square.bmp" << QSize(96, 96) << QRect(0, 0, 96, 96);
}

void TestMediaLibrary::thumbnailIsAScaledPictureLetterBoxed()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QRect, picture);
    writePicture(folder("shots/") + name, size, Qt::red);
    MediaLibrary* library = watching({folder("shots")});
    Media* media = library->medias().value(0);
    QSignalSpy delivered(media, &Media::thumbnailChanged);

    // The first call returns the kind's placeholder at once, and thumbnailChanged fires once when
    // the scaled picture is ready.
    const QPixmap first = media->thumbnail();
    QCOMPARE(first.toImage(), Media::placeholder(Media::Image).toImage());
    QTRY_COMPARE(delivered.count(), 1);
    const QImage thumbnail = media->thumbnail().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(thumbnail.size(), QSize(96, 96));
    // Red inside the picture's rectangle, transparent outside it.
    QCOMPARE(qAlpha(thumbnail.pixel(picture.center())), 255);
    QVERIFY(qRed(thumbnail.pixel(picture.center())) > 200);
    // The pixel two steps outside the picture's edge, on the centre line, must be transparent.
    if (picture.top() > 0)
        QCOMPARE(qAlpha(thumbnail.pixel(48, picture.top() - 2)), 0);
    if (picture.left() > 0)
        QCOMPARE(qAlpha(thumbnail.pixel(picture.left() - 2, 48)), 0);
    // Reading the thumbnail again brings no further signal.
    QCOMPARE(delivered.count(), 1);
}

void TestMediaLibrary::thumbnailOfAVideoIsItsFirstFrame()
{
    // Skipped when ffmpeg is missing or fails. The 320x240 frame fits as 96x72, leaving 12-pixel
    // transparent bands at top and bottom, so pixel (48, 2) is clear.
    if (!makeVideo(folder("videos/clip.mp4")))
        QSKIP("ffmpeg could not make the test video");
    MediaLibrary* library = watching({folder("videos")});
    Media* media = library->medias().value(0);
    QCOMPARE(media->kind(), Media::Video);
    QSignalSpy delivered(media, &Media::thumbnailChanged);
    media->thumbnail();
    QTRY_COMPARE(delivered.count(), 1);
    const QImage thumbnail = media->thumbnail().toImage();
    QCOMPARE(thumbnail.size(), QSize(96, 96));
    const QRgb centre = thumbnail.pixel(48, 48);
    QVERIFY2(qBlue(centre) > 200 && qRed(centre) < 60, qPrintable(QString::number(centre, 16)));
    QCOMPARE(qAlpha(thumbnail.pixel(48, 2)), 0);
}

void TestMediaLibrary::undecodableFileKeepsPlaceholder()
{
    // The three files carry media suffixes but hold nothing decodable. waitForDone lets every job
    // end and processEvents lets the results be delivered, after which each file must still show
    // its placeholder.
    writeFile(folder("shots/broken.png"), "not a picture");
    writeFile(folder("shots/clip.mp4"), "not a video");
    writeFile(folder("shots/doc.pdf"), "%PDF-1.4");
    MediaLibrary* library = watching({folder("shots")});
    for (Media* media : library->medias())
        media->thumbnail();
    Media::thumbnailLoaderPool()->waitForDone();
    QCoreApplication::processEvents();
    for (Media* media : library->medias()) {
        QVERIFY(!media->hasThumbnail());
        QCOMPARE(media->thumbnail().toImage(), Media::placeholder(media->kind()).toImage());
    }
}

void TestMediaLibrary::pictureAboveTheCapKeepsItsPlaceholder()
{
    // 8200 x 8000 is just above the cap: PNG decodes it whole before scaling, so it is left
    // undecoded. The same picture within the cap gets its thumbnail.
    writeFile(folder("shots/above.png"), testsupport::largePng(8200, 8000, true));
    writeFile(folder("shots/within.png"), testsupport::largePng(4000, 4000, true));
    MediaLibrary* library = watching({folder("shots")});
    QCOMPARE(library->medias().size(), 2);
    for (Media* media : library->medias())
        media->thumbnail();
    // Decoding the large file can take a while, hence the 30 s bound.
    QVERIFY(Media::thumbnailLoaderPool()->waitForDone(30000));
    QCoreApplication::processEvents();
    for (Media* media : library->medias()) {
        const bool within = media->fileName() == QLatin1String("within.png");
        QCOMPARE(media->hasThumbnail(), within);
        if (!within)
            QCOMPARE(media->thumbnail().toImage(), Media::placeholder(Media::Image).toImage());
    }
}

void TestMediaLibrary::destroyingEntriesDropsQueuedJobs()
{
    for (int i = 0; i < 40; ++i)
        writePicture(folder("shots/%1.png").arg(i), QSize(64, 48));
    MediaLibrary* library = watching({folder("shots")});
    PoolGate gate;
    for (Media* media : library->medias())
        media->thumbnail();
    // With both pool threads held, waiting for the queued jobs would never end.
    library->refreshNow();
    // Forty entries queued jobs while the gate held every thread. refreshNow and clearItems
    // destroy those entries without waiting on their jobs, and after release the pool must drain
    // within 30 s.
    library->clearItems();
    QVERIFY(library->medias().isEmpty());
    gate.release();
    QVERIFY(Media::thumbnailLoaderPool()->waitForDone(30000));
}

void TestMediaLibrary::scaleAndFitInCentres_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("drawn");
    // 200x100 fitted into 96x96 gives 96x48, starting at y = 24.
    QTest::newRow("wide") << QSize(200, 100) << QRect(0, 24, 96, 48);
    QTest::newRow("tall") << QSize(100, 200) << QRect(24, 0, 48, 96);
    // A 10x10 source is scaled up to fill all of 96x96.
    QTest::newRow("square") << QSize(10, 10) << QRect(0, 0, 96, 96);
}

void TestMediaLibrary::scaleAndFitInCentres()
{
    QFETCH(QSize, source);
    QFETCH(QRect, drawn);
    QImage picture(source, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QImage fromImage = Imaging::scaleAndFitIn(picture, QSize(96, 96));
    const QImage fromPixmap = Imaging::scaleAndFitIn(QPixmap::fromImage(picture), QSize(96, 96)).toImage();
    // The QImage and QPixmap overloads must give the same layout.
    for (const QImage& fitted : {fromImage, fromPixmap}) {
        QCOMPARE(fitted.size(), QSize(96, 96));
        // opaque grows to the bounding box of pixels more than half opaque, so it equals drawn
        // only when the scaled picture has that size and position.
        QRect opaque;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                if (qAlpha(fitted.pixel(x, y)) > 128)
                    opaque |= QRect(x, y, 1, 1);
        QCOMPARE(opaque, drawn);
    }
}

LUMORA_TEST_MAIN(TestMediaLibrary)
#include "tst_medialibrary.moc"
