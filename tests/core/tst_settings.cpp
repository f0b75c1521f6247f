/*
 * Tests the settings start-up. The checks cover how AppSettings::initialize creates, keeps, copies
 * from the older location and moves aside the user's INI file, and how administrator defaults with
 * revisions are imposed. They also cover how fileProblem and the bounded readers judge odd files
 * and values. Each test builds a throwaway layout in a SettingsFixture, plants text, folders,
 * links, FIFOs, sockets or oversized files, starts the settings, then reads the result through a
 * separate QSettings on the file. Starts that may block or warn go through startGuarded, which
 * runs them on a worker thread under a timeout and captures warnings through a message handler
 * shared under a mutex.
 */
#include "core/appsettings.h"
#include "core/settingskeys.h"

#include "support/allocationfailure.h"
#include "support/testmain.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDirIterator>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QRect>
#include <QTemporaryDir>
#include <QTextFormat>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Declared ahead because SettingsFixture::put and treeExcept use these helpers before their
// definitions further down.
bool writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

// What stands in the place of config2.ini or defaults.ini.
enum class Put { Text, Folder, LinkToFolder, Oversized, Fifo, Socket, DeviceLink };
// What an earlier start left beside config2.ini.
enum class Earlier { Nothing, LinkToFolder, TwoCopies, DanglingLink };

// The file type bits of path itself (a link is not followed); 0 when nothing is there.
mode_t fileType(const QString& path)
{
    // lstat rather than stat, so a symbolic link reports S_IFLNK instead of the type of whatever
    // it points at; a dangling link still counts as present.
    struct stat status;
    // Masking with S_IFMT keeps only the type bits, so a regular file compares equal to S_IFREG
    // whatever its permissions.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Leaves a Unix-domain socket file at path, or returns false; the file stays on disk after the
// descriptor is closed, since closing a bound socket does not unlink its name.
bool makeSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // sun_path must also hold the terminating NUL; because address is zero-initialized, refusing
    // names of sun_path's size or more leaves that NUL in place.
    if (name.size() >= int(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind is what creates the socket file; a failed socket() short-circuits so bind is never
    // called with a negative descriptor.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // The descriptor is closed whether or not bind succeeded, so no descriptor leaks on failure.
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A start-up in a temporary folder: the user's configuration folder, the older documents
// location and the administrator file beside the executable.
struct SettingsFixture {
    // Every path below lives under this folder, which QTemporaryDir removes with its contents when
    // the fixture is destroyed, so each test starts from nothing.
    QTemporaryDir dir;
    QString configFolder() const { return dir.path() + "/config"; }
    QString legacyFolder() const { return dir.path() + "/Documents/LumoraHD"; }
    QString userFile() const { return configFolder() + "/config2.ini"; }
    QString legacyFile() const { return legacyFolder() + "/config2.ini"; }
    QString defaultsFile() const { return dir.path() + "/bin/defaults.ini"; }

    std::unique_ptr<AppSettings> start() const
    {
        // Each call makes a fresh AppSettings over the same three locations; tests that discard
        // the returned pointer at once rely on the file on disk, not on the object, for what they
        // check.
        return AppSettings::initialize(configFolder(), legacyFolder(), defaultsFile(), nullptr);
    }
    // A new QSettings is built on every call, so the value comes from the file as it is on disk at
    // that moment rather than from any cache held by an earlier start.
    QVariant stored(const QString& key) const { return QSettings(userFile(), QSettings::IniFormat).value(key); }

    // A folder beside the settings, with a file, that links may point at.
    QString outsideFolder() const { return dir.path() + "/outside"; }

    // Values that differ from the built-in defaults (eraser size 33, a prefix of "lesson"), so a
    // later check can tell whether a kept file's own values survived or were replaced by a new
    // file.
    static QByteArray otherUserSettings() { return "[eraser]\nsize=33\n[snapshots]\nfileNamePrefix=lesson\n"; }

    // Plants one kind of odd entry at path; returns false if any step fails so the calling test
    // can QVERIFY it.
    bool put(Put what, const QString& path, const QByteArray& content) const
    {
        // The outside folder and its keep.txt are made for every kind, so link targets exist and
        // the folder is part of each before-and-after tree snapshot.
        if (!QDir().mkpath(QFileInfo(path).path()) || !writeFile(outsideFolder() + "/keep.txt", "keep me\n"))
            return false;
        switch (what) {
        case Put::Text:
            return writeFile(path, content);
        case Put::Folder:
            // A file inside makes the folder non-empty, so a start that removed or replaced it
            // instead of moving it aside would show in the tree comparison.
            return QDir().mkpath(path) && writeFile(path + "/inside.txt", "inside\n");
        case Put::LinkToFolder:
            return QFile::link(outsideFolder(), path);
        case Put::Oversized:
            // An empty file resized one byte past AppSettings::MaxFileSize, so the size check, not
            // the parser, has to reject it.
            return writeFile(path, QByteArray()) && QFile(path).resize(AppSettings::MaxFileSize + 1);
        case Put::Fifo:
            // Opening a FIFO for reading blocks until a writer appears, which is why starts facing
            // one run through startGuarded.
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        case Put::Socket:
            return makeSocket(path);
        case Put::DeviceLink:
            // A link to a character device that never ends, so reading through it would not
            // finish.
            return QFile::link("/dev/zero", path);
        }
        return false;
    }

    // Leaves what an earlier start could have moved aside, so the next free name has to skip it:
    // .bad is taken by every kind but Nothing, and TwoCopies also takes .bad.1, so the expected
    // names are .bad.1, .bad.1 and .bad.2.
    bool leaveEarlier(Earlier what) const
    {
        const QString bad = userFile() + ".bad";
        switch (what) {
        case Earlier::Nothing:
            return true;
        case Earlier::LinkToFolder:
            return QFile::link(outsideFolder(), bad);
        case Earlier::TwoCopies:
            return writeFile(bad, "first copy\n") && writeFile(bad + ".1", "second copy\n");
        case Earlier::DanglingLink:
            // The target never exists, so QFile::exists on .bad is false, yet the name is taken;
            // the test expects .bad.1, so the start must look at the link itself.
            return QFile::link(dir.path() + "/nowhere", bad);
        }
        return false;
    }

    // Every entry under the temporary folder but those named, with its type and content.
    QStringList treeExcept(const QStringList& skipped) const
    {
        QStringList entries;
        // System and Hidden are needed so FIFOs, sockets, device links and dot files are listed
        // too.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (std::any_of(skipped.begin(), skipped.end(), [&path](const QString& skip) {
                    // An empty entry in skipped is ignored, since callers pass an empty aside path
                    // when nothing was moved; the '/' suffix also skips everything inside a
                    // skipped folder without skipping a sibling whose name merely begins the same
                    // way.
                    return !skip.isEmpty() && (path == skip || path.startsWith(skip + '/'));
                }))
                continue;
            const QFileInfo info = it.fileInfo();
            QString entry = QDir(dir.path()).relativeFilePath(path);
            // Links are tested first because QFileInfo follows them for isDir and isFile; this way
            // a link to a folder or to /dev/zero is recorded by its target and never read.
            if (info.isSymLink())
                entry += " -> " + info.symLinkTarget();
            else if (info.isDir())
                entry += "/";
            else if (info.isFile())
                entry += " " + QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex();
            else
                entry += QStringLiteral(" type %1").arg(fileType(path));
            entries << entry;
        }
        // Sorting makes the list independent of the order QDirIterator happens to return entries
        // in.
        entries.sort();
        return entries;
    }
};

// What startGuarded hands back: the started settings and every message above info level emitted
// while they started.
struct Start {
    std::unique_ptr<AppSettings> settings;
    QStringList warnings;
};

// Guards collectedWarnings, which the test thread sets and clears while the start thread may be
// logging through collectWarnings.
std::mutex warningsMutex;
QStringList* collectedWarnings = nullptr;

// Installed as the process-wide message handler for the duration of one guarded start; messages
// arriving while no list is set are dropped.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::lock_guard<std::mutex> lock(warningsMutex);
    // Debug and info messages are dropped, so warnings, criticals and anything fatal are counted;
    // tests that expect exactly one warning therefore fail on any extra one.
    if (type != QtDebugMsg && type != QtInfoMsg && collectedWarnings)
        collectedWarnings->append(message);
}

// Starts on a thread of its own and collects the warnings; a start that has not finished after
// a generous while hangs (on a FIFO, say) and ends the whole run rather than stall it.
Start startGuarded(const SettingsFixture& fx)
{
    Start start;
    {
        std::lock_guard<std::mutex> lock(warningsMutex);
        // The list is set before the handler is installed, so no message from the start can arrive
        // while the pointer is still null.
        collectedWarnings = &start.warnings;
    }
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    QThread* const testThread = QThread::currentThread();
    auto running = std::async(std::launch::async, [&fx, testThread] {
        auto settings = fx.start();
        // A QObject belongs to the thread that created it; moving the settings and the owning
        // object back from the worker, which is their current thread and so allowed to move them,
        // lets the test use and destroy them on its own thread.
        settings->settings()->moveToThread(testThread);
        settings->moveToThread(testThread);
        return settings;
    });
    // A future from std::async blocks in its destructor until the task ends, so a hung start
    // cannot simply be abandoned; qFatal ends the process instead.
    const bool finished = running.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // The previous handler is restored before qFatal, so the fatal message is reported normally
    // rather than swallowed into the warnings list.
    qInstallMessageHandler(previous);
    if (!finished)
        qFatal("The settings start-up hangs");
    // get() rethrows any exception the start threw on the worker, so it surfaces in the test as it
    // would in a direct call.
    start.settings = running.get();
    std::lock_guard<std::mutex> lock(warningsMutex);
    collectedWarnings = nullptr;
    return start;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // The mkpath result is not checked; if the folder cannot be made, open fails and the function
    // returns false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // True only when every byte was written; empty content writes nothing and returns true,
    // leaving an empty file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array; tests comparing
    // with legacy rely on this for the case where no old file was written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// bytes as the INI writer escapes them: every byte an escape of its own
QByteArray iniEscaped(const QByteArray& bytes)
{
    QByteArray text;
    for (const char byte : bytes)
        text += byte == '\0' ? QByteArray("\\0") : "\\x" + QByteArray::number(uchar(byte), 16);
    return text;
}

// `levels` containers of one type, each holding the next, around one number, as QDataStream
// writes them in `version`; `type` is the number that version gives the type.
QByteArray nestedValue(int levels, quint32 type, QDataStream::Version version)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    // Each value starts with its type number; from Qt_4_2 on, a one-byte null flag follows, which
    // the older format lacks.
    const auto header = [&](quint32 valueType) {
        stream << valueType;
        if (version >= QDataStream::Qt_4_2)
            stream << qint8(0);
    };
    for (int level = 0; level < levels; ++level) {
        // The outermost container is written first; each holds one element, which is the next
        // level, so the stream reads as levels containers one inside the other.
        header(type);
        if (type == QMetaType::QVariantList)
            stream << quint32(1);
        else if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash)
            stream << quint32(1) << QString("key");
        else if (type == 79)  // a text format in the older numbering: its kind and properties
            stream << qint32(0) << quint32(1) << qint32(1);
    }
    // The innermost value is the int 7, which depthOf counts as depth 0; with levels 2 the whole
    // value therefore measures 2.
    header(QMetaType::Int);
    stream << qint32(7);
    return bytes;
}

// How many containers deep value is, as QSettings handed it out.
int depthOf(const QVariant& value)
{
    // Recursion gives a container one more than its deepest element, so an empty container counts
    // 1 and a plain value 0; for example a list holding a list holding 7 measures 2.
    int inner = 0;
    switch (value.userType()) {
    case QMetaType::QVariantList:
        for (const QVariant& element : value.toList())
            inner = std::max(inner, depthOf(element));
        return 1 + inner;
    case QMetaType::QVariantMap:
        for (const QVariant& element : value.toMap())
            inner = std::max(inner, depthOf(element));
        return 1 + inner;
    case QMetaType::QVariantHash:
        for (const QVariant& element : value.toHash())
            inner = std::max(inner, depthOf(element));
        return 1 + inner;
    case QMetaType::QVariant:
        // A variant whose type is QVariant wraps another variant; constData points at that inner
        // variant, which is measured in turn.
        return 1 + depthOf(*static_cast<const QVariant*>(value.constData()));
    case QMetaType::QTextFormat:
        // A text format's properties are variants of their own, so nesting through them is counted
        // like a container's elements.
        for (const QVariant& element : value.value<QTextFormat>().properties())
            inner = std::max(inner, depthOf(element));
        return 1 + inner;
    default:
        return 0;
    }
}

// A picture of noise, which compresses to hardly less than its pixels.
QImage noisePicture(int width, int height)
{
    // ARGB32 stores four bytes per pixel, which the picture sizes in settingsFileCases_data depend
    // on.
    QImage picture(width, height, QImage::Format_ARGB32);
    // A fixed seed gives the same pixels, and so the same file bytes and hashes, on every run.
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A linear congruential step; each pixel takes the whole 32-bit state, so all four
            // channels vary and the data hardly compresses.
            state = state * 1664525u + 1013904223u;
            line[x] = state;
        }
    }
    return picture;
}

// The lines QSettings writes for values, one key each ("k0", "k1", ...) in group g.
QByteArray iniLinesOf(const QVariantList& values)
{
    // A temporary folder of its own, removed on return, so the file is written only to capture the
    // text QSettings produces.
    QTemporaryDir dir;
    const QString path = dir.filePath("values.ini");
    {
        QSettings writer(path, QSettings::IniFormat);
        for (int i = 0; i < values.size(); ++i)
            writer.setValue(QStringLiteral("g/k%1").arg(i), values.at(i));
    }
    return readFile(path);
}

// A value that counts how often Qt decodes it.
struct CountedBlob {
    // Held as raw bytes so the serialized size is close to the byte count and easy to place just
    // under or over a limit.
    QByteArray bytes;
};

// Reset by largeSerializedValuesAreNeverDecoded before each start and read afterwards to tell
// whether any value was decoded at all.
int countedBlobLoads = 0;

QDataStream& operator<<(QDataStream& stream, const CountedBlob& blob)
{
    return stream << blob.bytes;
}

QDataStream& operator>>(QDataStream& stream, CountedBlob& blob)
{
    // The count rises on every decode, successful or not, so a value that is checked and refused
    // without decoding leaves it at zero.
    ++countedBlobLoads;
    return stream >> blob.bytes;
}

QVariant countedBlob(int size)
{
    // Filled with a fixed pattern (the same formula as the garbage bytes in
    // settingsFileCases_data) so contents are repeatable and a round trip can be compared byte for
    // byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + 13) % 256);
    return QVariant::fromValue(CountedBlob{bytes});
}

}  // namespace

// Makes CountedBlob usable in QVariant::fromValue and value<CountedBlob>(), which the blob tests
// need.
Q_DECLARE_METATYPE(CountedBlob)

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void freshStartWritesEveryBuiltInDefault();
    void startKeepsUserValuesAndResetsMask();
    void oldLocationIsCopiedOnce_data();
    void oldLocationIsCopiedOnce();
    void oldFileThatCannotBeUsedIsNotCopied_data();
    void oldFileThatCannotBeUsedIsNotCopied();
    void administratorRevisionRule_data();
    void administratorRevisionRule();
    void administratorValueImposedOncePerRevision();
    void settingsFileCases_data();
    void settingsFileCases();
    void boundedReaders_data();
    void boundedReaders();
    void nestingIsMeasuredAsQtReadsIt_data();
    void nestingIsMeasuredAsQtReadsIt();
    void serializedSizeIsMeasuredAsQtReadsIt_data();
    void serializedSizeIsMeasuredAsQtReadsIt();
    void largeSerializedValuesAreNeverDecoded_data();
    void largeSerializedValuesAreNeverDecoded();
    void valuesTheProgramWritesLoad();
};

// A start in an empty folder must write exactly the built-in defaults, all of them and nothing
// more.
void TestSettings::freshStartWritesEveryBuiltInDefault()
{
    SettingsFixture fx;
    // The returned settings are discarded at once; the checks below read the file it left behind.
    fx.start();

    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QColor blue(0, 0, 255), yellow(255, 255, 0), red(255, 0, 0), green(0, 255, 0);
    const QList<QPair<QString, QVariant>> expected = {
        {"global/version", 200},
        {"annotationOptions/promptSaveOnExit", true},
        {"annotationOptions/saveToDir", pictures},
        {"mainWindow/refreshZoomRotateMirror", true},
        {"mainWindow/hasSideBar", true},
        {"mainWindow/rotate", 0},
        {"mainWindow/zoom", 1},
        {"mainWindow/mirror", false},
        {"pen/id", 1}, {"pen/color", blue}, {"pen/size", 8}, {"pen/opacity", 100},
        {"penPreset1/id", 1}, {"penPreset1/color", blue}, {"penPreset1/size", 8}, {"penPreset1/opacity", 100},
        {"penPreset2/id", 2}, {"penPreset2/color", yellow}, {"penPreset2/size", 18}, {"penPreset2/opacity", 90},
        {"penPreset3/id", 3}, {"penPreset3/color", red}, {"penPreset3/size", 20}, {"penPreset3/opacity", 60},
        {"penPreset4/id", 4}, {"penPreset4/color", green}, {"penPreset4/size", 24}, {"penPreset4/opacity", 60},
        {"hilighter/color", yellow}, {"hilighter/size", 8}, {"hilighter/opacity", 40},
        {"eraser/size", 15},
        {"text/color", QColor(0, 0, 0)}, {"text/size", 14}, {"text/opacity", 100}, {"text/fontFamily", "Roboto"},
        {"text/bold", false}, {"text/italic", false}, {"text/underline", false}, {"text/mirrorText", false},
        {"snapshots/saveToDir", pictures}, {"snapshots/promptName", false}, {"snapshots/enableFlash", true},
        {"snapshots/drawAnnotationsOverScannedDocument", true}, {"snapshots/fileNamePrefix", ""},
        {"snapshots/imageFormat", "image/jpeg"}, {"snapshots/imageQuality", "high"},
        {"snapshots/snapshotFlashTime", 500},
        {"snapSets/enableFlash", true},
        {"snapSetFile/saveToDir", pictures}, {"snapSetFile/promptName", false}, {"snapSetFile/enableFlash", true},
        {"snapSetFile/fileNamePrefix", ""}, {"snapSetFile/imageFormat", "text/pdf"},
        {"snapSetFolder/saveToDir", pictures}, {"snapSetFolder/imageFormat", "text/pdf"},
        {"snapSetFolder/imageQuality", "high"},
        {"snapSetSession/snapToSingleFile", true}, {"snapSetSession/manualMode", true},
        {"snapSetSession/interval", 1}, {"snapSetSession/intervalUnit", "seconds"},
        {"snapSetSession/counterMode", true}, {"snapSetSession/duration", 1},
        {"snapSetSession/durationUnit", "seconds"},
        {"recording/saveToDir", movies}, {"recording/resolution", 2}, {"recording/applyZoom", false},
        {"recording/useHardwareEncoding", true}, {"recording/showFlyout", true}, {"recording/applyTimeOut", true},
        {"recording/timeOut", 6}, {"recording/applyLimitRecod", false}, {"recording/limitRecod", 10},
        {"recording/videoCodecID", -1}, {"recording/audioCodecID", -1},
        {"mainCamera/sowtwareRotate", true}, {"mainCamera/mirrorAndRotate", false}, {"mainCamera/audioDelay", 0},
        {"mask/color", QColor(50, 50, 50)}, {"mask/edges", 2}, {"mask/size", 0.0}, {"mask/enabled", false},
        {"update/disableUpdates", false}, {"update/whatsNewVersion", 0},
        {"laser/color", QColor(246, 247, 27)}, {"laser/size", 10},
        {"magnify/zoom", 200}, {"magnify/size", 30}, {"magnify/squareShape", true},
        {"spotlight/color", QColor(0, 0, 0)}, {"spotlight/size", 30}, {"spotlight/opacity", 60},
        {"spotlight/squareShape", true},
        {"timeStamp/state", 2},
        {"PictureInPicture/enabled", false}, {"PictureInPicture/position", 0},
        {"PictureInPicture/floatingPosition", QPointF(0, 0)}, {"PictureInPicture/size", 0.5},
        {"PictureInPicture/mirrorAndRotate", false},
    };

    QSettings file(fx.userFile(), QSettings::IniFormat);
    QCOMPARE(file.status(), QSettings::NoError);
    QStringList expectedKeys{"update/updateUrl"};
    for (const auto& [key, value] : expected) {
        expectedKeys << key;
        const QVariant stored = file.value(key);
        // Colours and points come back from the INI file in their own form and are compared as
        // such; every other value comes back as text and is compared through toString, so 1 and
        // "1" match.
        if (value.userType() == QMetaType::QColor)
            QVERIFY2(stored.value<QColor>() == value.value<QColor>(), qPrintable(key));
        else if (value.userType() == QMetaType::QPointF)
            QVERIFY2(stored.toPointF() == value.toPointF(), qPrintable(key));
        else
            QVERIFY2(stored.toString() == value.toString(), qPrintable(key + ": " + stored.toString()));
    }
    // updateUrl is expected present but empty; it is left out of the list above and put into
    // expectedKeys beforehand so the key comparison still demands it.
    QVERIFY(file.contains("update/updateUrl") && file.value("update/updateUrl").toString().isEmpty());
    QStringList keys = file.allKeys();
    keys.sort();
    expectedKeys.sort();
    // Comparing the sorted key lists catches both a missing default and any extra key written by
    // the start.
    QCOMPARE(keys, expectedKeys);

    // the misspelled names are the file format
    const QByteArray raw = readFile(fx.userFile());
    for (const char* name : {"[hilighter]", "[PictureInPicture]", "limitRecod=", "applyLimitRecod=", "sowtwareRotate="})
        QVERIFY2(raw.contains(name), name);
}

// A user file with its own values is started twice; user values must survive, the version must be
// raised, and the mask is reset.
void TestSettings::startKeepsUserValuesAndResetsMask()
{
    SettingsFixture fx;
    QVERIFY(writeFile(fx.userFile(),
        "[global]\nversion=5\n"
        "[pen]\nsize=12\n"
        "[mainWindow]\nzoom=1.25\n"
        "[snapshots]\nfileNamePrefix=\n"
        "[mask]\nsize=0.7\nenabled=true\ncolor=#112233\nedges=8\n"
        "[update]\nupdateUrl=https://intranet.example/ver.txt\n"));
    // Started twice so a second start over what the first wrote is checked too; every value below
    // must be the same after both.
    fx.start();
    fx.start();  // and again: nothing drifts

    // The user file declared version 5; the start replaces it with the built-in 200.
    QCOMPARE(fx.stored("global/version").toInt(), 200);
    QCOMPARE(fx.stored("pen/size").toInt(), 12);
    QCOMPARE(fx.stored("mainWindow/zoom").toDouble(), 1.25);
    QCOMPARE(fx.stored("snapshots/fileNamePrefix").toString(), QString());
    // An empty value written by the user stays present rather than being removed or replaced by
    // the default.
    QVERIFY(fx.stored("snapshots/fileNamePrefix").isValid());
    // The mask's size and enabled flag go back to their defaults at every start while its colour
    // and edges keep the user's values.
    QCOMPARE(fx.stored("mask/size").toDouble(), 0.0);
    QCOMPARE(fx.stored("mask/enabled").toBool(), false);
    QCOMPARE(fx.stored("mask/color").value<QColor>(), QColor(0x11, 0x22, 0x33));
    QCOMPARE(fx.stored("mask/edges").toInt(), 8);
    QCOMPARE(fx.stored("update/updateUrl").toString(), QString("https://intranet.example/ver.txt"));
}

void TestSettings::oldLocationIsCopiedOnce_data()
{
    QTest::addColumn<QByteArray>("legacy");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<int>("expectedSize");

    // Three rows: only the old file, both files, neither; expectedSize 8 is the built-in pen size
    // used when no file supplies one.
    QTest::newRow("only the old file: copied") << QByteArray("[pen]\nsize=31\n") << QByteArray() << 31;
    QTest::newRow("both: the old one is ignored") << QByteArray("[pen]\nsize=31\n") << QByteArray("[pen]\nsize=17\n") << 17;
    QTest::newRow("neither: a new file") << QByteArray() << QByteArray() << 8;
}

void TestSettings::oldLocationIsCopiedOnce()
{
    QFETCH(QByteArray, legacy);
    QFETCH(QByteArray, current);
    QFETCH(int, expectedSize);

    SettingsFixture fx;
    if (!legacy.isEmpty())
        QVERIFY(writeFile(fx.legacyFile(), legacy));
    if (!current.isEmpty())
        QVERIFY(writeFile(fx.userFile(), current));

    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), expectedSize);
    // The old file is read and copied, never moved or changed: it exists exactly when the row
    // wrote one, with the same bytes.
    QCOMPARE(QFile::exists(fx.legacyFile()), !legacy.isEmpty());
    QCOMPARE(readFile(fx.legacyFile()), legacy);

    // a later start never copies again, whatever the old file holds by then
    QVERIFY(writeFile(fx.legacyFile(), "[pen]\nsize=44\n"));
    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), expectedSize);
}

void TestSettings::oldFileThatCannotBeUsedIsNotCopied_data()
{
    QTest::addColumn<int>("put");  // Put: what stands in the older location
    QTest::addColumn<QByteArray>("content");  // for Put::Text
    QTest::addColumn<QString>("problem");

    // Each row plants something unusable in the older location; problem is a fragment the single
    // warning must contain.
    QTest::newRow("larger than the limit") << int(Put::Oversized) << QByteArray() << "is larger than";
    QTest::newRow("unparsable") << int(Put::Text) << QByteArray("[pen\nsize=31\n") << "cannot be parsed";
    QTest::newRow("a FIFO") << int(Put::Fifo) << QByteArray() << "is not a regular file";
}

// An older file is checked as a current one is, before anything is copied: one that cannot be
// used stays where it is, uncopied, and the user is told where it is kept.
void TestSettings::oldFileThatCannotBeUsedIsNotCopied()
{
    QFETCH(int, put);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    SettingsFixture fx;
    // The int column is cast back to Put because QTest data columns here hold the enum as an int.
    QVERIFY(fx.put(Put(put), fx.legacyFile(), content));
    // Snapshot of everything outside the configuration folder, to prove afterwards that the older
    // location was left untouched.
    const QStringList before = fx.treeExcept({fx.configFolder()});

    Start start = startGuarded(fx);
    QVERIFY2(start.warnings.size() == 1 && start.warnings.first().contains(fx.legacyFile())
            && start.warnings.first().contains(problem),
        qPrintable(start.warnings.join('\n')));
    // movedAsideTo reports where the unusable file is kept; nothing was moved, so that is still
    // its original place in the older location.
    QCOMPARE(start.settings->movedAsideTo(), fx.legacyFile());
    QCOMPARE(start.settings->settings()->value("pen/size").toInt(), 8);
    // Destroying the settings before the checks below lets them read the file from disk.
    start.settings.reset();

    // A fresh settings file and nothing else; the older file is as it was.
    QCOMPARE(QDir(fx.configFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"config2.ini"});
    QCOMPARE(fx.stored("pen/size").toInt(), 8);
    QCOMPARE(fx.treeExcept({fx.configFolder()}), before);
}

void TestSettings::administratorRevisionRule_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("admin");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expectedValue");
    QTest::addColumn<QVariant>("expectedRevision");

    const QVariant none;
    QTest::newRow("higher revision imposes the value")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("[pen]\nsize=20\nsize.revision=1\n") << "pen/size"
        << QVariant("20") << QVariant(1);
    QTest::newRow("equal revision leaves the user's value")
        << QByteArray("[pen]\nsize=12\nsize.revision=1\n") << QByteArray("[pen]\nsize=20\nsize.revision=1\n")
        << "pen/size" << QVariant("12") << QVariant(1);
    QTest::newRow("lower revision leaves the user's value")
        << QByteArray("[pen]\nsize=12\nsize.revision=3\n") << QByteArray("[pen]\nsize=20\nsize.revision=2\n")
        << "pen/size" << QVariant("12") << QVariant(3);
    QTest::newRow("no administrator revision counts as 0")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("[pen]\nsize=20\n") << "pen/size" << QVariant("12") << none;
    // A revision that is not a number counts as 0, so an administrator revision of 1 is higher and
    // imposes its value.
    QTest::newRow("user revision that is no number counts as 0")
        << QByteArray("[pen]\nsize=12\nsize.revision=abc\n") << QByteArray("[pen]\nsize=20\nsize.revision=1\n")
        << "pen/size" << QVariant("20") << QVariant(1);
    // The administrator value already equals the user's, so neither the value nor the revision is
    // written; a later change of revision can still impose it.
    QTest::newRow("equal value writes nothing, not even the revision")
        << QByteArray("[pen]\nsize=20\n") << QByteArray("[pen]\nsize=20\nsize.revision=5\n") << "pen/size"
        << QVariant("20") << none;
    QTest::newRow("keys outside any group have no effect")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("size=20\nsize.revision=9\n[General]\nzoom=3\n") << "pen/size"
        << QVariant("12") << none;
    // With no built-in default to give the type, the administrator's text is stored as text.
    QTest::newRow("a key without built-in default is taken as text")
        << QByteArray() << QByteArray("[update]\ndisableSpecificUpdate=2.1.0\ndisableSpecificUpdate.revision=1\n")
        << "update/disableSpecificUpdate" << QVariant("2.1.0") << QVariant(1);
    QTest::newRow("a point is written as a point")
        << QByteArray() << QByteArray("[PictureInPicture]\nfloatingPosition=@Point(3 4)\nfloatingPosition.revision=1\n")
        << "PictureInPicture/floatingPosition" << QVariant(QPointF(3, 4)) << QVariant(1);
    QTest::newRow("a byte array is written as bytes")
        << QByteArray() << QByteArray("[mainWindow]\ngeometry=@ByteArray(\\x1\\x2\\xff)\ngeometry.revision=2\n")
        << "mainWindow/geometry" << QVariant(QByteArray("\x01\x02\xff")) << QVariant(2);
    // The administrator may impose a limit of 3 even though the record page does not offer it, as
    // settingsFileCases also allows for a user value.
    QTest::newRow("a limit shorter than the record page offers")
        << QByteArray("[recording]\nlimitRecod=60\n") << QByteArray("[recording]\nlimitRecod=3\nlimitRecod.revision=1\n")
        << "recording/limitRecod" << QVariant("3") << QVariant(1);
    // A value that does not fit the setting's type is ignored with a warning, which the test marks
    // as expected.
    QTest::newRow("a value of the wrong type is ignored")
        << QByteArray("[pen]\nsize=12\n") << QByteArray("[pen]\nsize=big\nsize.revision=4\n") << "pen/size"
        << QVariant("12") << none;
}

void TestSettings::administratorRevisionRule()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, admin);
    QFETCH(QString, key);
    QFETCH(QVariant, expectedValue);
    QFETCH(QVariant, expectedRevision);

    SettingsFixture fx;
    if (!user.isEmpty())
        QVERIFY(writeFile(fx.userFile(), user));
    QVERIFY(writeFile(fx.defaultsFile(), admin));
    // ignoreMessage both hides the warning and makes the test fail if it never appears, so the row
    // also proves the warning is given.
    if (admin.contains("big"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Administrator default pen/size holds \"big\""));
    fx.start();

    const QVariant stored = fx.stored(key);
    // Values expected as text are compared as text because the INI file hands most values back as
    // strings; points and byte arrays are compared as variants so their type counts too.
    if (expectedValue.userType() == QMetaType::QString)
        QCOMPARE(stored.toString(), expectedValue.toString());
    else
        QCOMPARE(stored, expectedValue);
    const QVariant revision = fx.stored(key + ".revision");
    // Presence is compared first so a revision written where none was expected, or missing where
    // one was, fails even when toInt would give 0 for both.
    QCOMPARE(revision.isValid(), expectedRevision.isValid());
    if (expectedRevision.isValid())
        QCOMPARE(revision.toInt(), expectedRevision.toInt());
}

// An imposed value holds only until the user changes it; a higher revision imposes it again.
void TestSettings::administratorValueImposedOncePerRevision()
{
    SettingsFixture fx;
    QVERIFY(writeFile(fx.defaultsFile(), "[pen]\nsize=20\nsize.revision=1\n"));
    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), 20);
    // The administrator's text is written as it stood in defaults.ini, not re-encoded through a
    // typed value.
    QVERIFY(readFile(fx.userFile()).contains("size=20"));  // the administrator's text, as text

    {
        // A plain QSettings stands in for the user changing the size; it writes when destroyed at
        // the end of the block.
        QSettings user(fx.userFile(), QSettings::IniFormat);
        user.setValue("pen/size", 12);
    }
    fx.start();
    // Same revision as before, so the user's change survives the next start.
    QCOMPARE(fx.stored("pen/size").toInt(), 12);

    QVERIFY(writeFile(fx.defaultsFile(), "[pen]\nsize=20\nsize.revision=2\n"));
    fx.start();
    QCOMPARE(fx.stored("pen/size").toInt(), 20);
    QCOMPARE(fx.stored("pen/size.revision").toInt(), 2);
}

void TestSettings::settingsFileCases_data()
{
    QTest::addColumn<QString>("file");  // which file is odd: config2.ini or defaults.ini
    QTest::addColumn<int>("put");  // Put: what stands in its place
    QTest::addColumn<QByteArray>("content");  // for Put::Text
    QTest::addColumn<int>("earlier");  // Earlier: what an earlier start left beside config2.ini
    QTest::addColumn<QString>("warning");  // the one warning expected; empty: none
    QTest::addColumn<QString>("aside");  // the name config2.ini was moved to; empty: it stays
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");  // key's value after the start

    // Every row names which file is odd, what stands in its place, what an earlier start left, the
    // warning fragment, the .bad suffix expected (empty when config2.ini stays), and one key with
    // its value after the start.
    const QString user("config2.ini"), admin("defaults.ini");
    const QString none;
    // User rows append these to their content so that, when the file is kept, the check for eraser
    // size 33 and the prefix can prove its other values survived.
    const QByteArray others = SettingsFixture::otherUserSettings();
    const auto add = [](const char* name, const QString& file, Put put, const QByteArray& content, Earlier earlier,
                         const QString& warning, const QString& aside, const QString& key, const QVariant& expected) {
        QTest::newRow(name) << file << int(put) << content << int(earlier) << warning << aside << key << expected;
    };
    // Bytes from a fixed formula, not a random source, so the row gives the same file every run.
    QByteArray garbage(3000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 256);
    // The byte 0xe9 on its own is Latin-1 rather than UTF-8; the expected value is built from
    // Latin-1 to match what QSettings reads.
    const QString cafe = QString::fromLatin1("Caf\xe9");
    const QByteArray broken = "[pen\nsize=3\n" + others;
    // found by the fuzzer: Qt's stream reader asks for an allocation of SIZE_MAX bytes and throws
    const QByteArray endless = "[PictureInPicture]\nfloatingPosition=@Variant(\\0\\0\\0\\#1a\\0\\0\\0\\0\\0)\n";
    // Qt's reader recurses once per level until the stack runs out
    const auto nested = [](int levels) {
        return "[PictureInPicture]\nfloatingPosition=@Variant("
            + iniEscaped(nestedValue(levels, QMetaType::QVariantList, QDataStream::Qt_4_0)) + ")\n";
    };
    // At eight bytes a level this passes 240000 bytes, so the size check refuses it before the
    // nesting check is reached.
    const QByteArray deep = nested(30000);
    // eight bytes a level: within the size the program writes
    const QByteArray deepButSmall = nested(300);

    // A picture (a value the program never writes) costs a thousand times its size to decode.
    const int side = int(std::sqrt(double(AppSettings::MaxSerializedValueSize) / 4));
    const QByteArray picture = iniLinesOf({noisePicture(2 * side, 2 * side)});
    // within a value's limit, but written back re-encoded at every start: no longer the same size
    const QByteArray smallPicture = iniLinesOf({noisePicture(side / 2, side / 2)});
    // A 4 by 4 pixmap is far too small for any size limit, so this row checks that a picture is
    // found when it sits inside a list.
    const QByteArray pictureInAList = iniLinesOf({QVariantList{1, QPixmap::fromImage(noisePicture(4, 4))}});

    // A file that QSettings reads without a format error stays, whatever its bytes.
    add("Latin-1 text is read", user, Put::Text, "[text]\nfontFamily=Caf\xe9\n" + others, Earlier::Nothing, none, none,
        "text/fontFamily", cafe);

    // Anything else in the place of config2.ini is moved aside, never followed or opened blocking.
    add("unparsable", user, Put::Text, broken, Earlier::Nothing, "cannot be parsed", ".bad", "pen/size", 8);
    add("random bytes", user, Put::Text, garbage + "\n" + others, Earlier::Nothing, "cannot be parsed", ".bad",
        "pen/size", 8);
    // The content rows that are refused keep the same expected value, 8, the built-in pen size,
    // because the moved-aside file's values are never used.
    add("a value that claims more memory than there is", user, Put::Text, endless + others, Earlier::Nothing,
        "claims more memory", ".bad", "pen/size", 8);
    add("a value nested 30000 levels deep", user, Put::Text, deep + others, Earlier::Nothing,
        "larger than the program writes", ".bad", "pen/size", 8);
    add("a value nested 300 levels deep", user, Put::Text, deepButSmall + others, Earlier::Nothing,
        "nested deeper than 64", ".bad", "pen/size", 8);
    add("a picture", user, Put::Text, picture + others, Earlier::Nothing, "larger than the program writes", ".bad",
        "pen/size", 8);
    add("a small picture", user, Put::Text, smallPicture + others, Earlier::Nothing, "holds a picture", ".bad",
        "pen/size", 8);
    add("a small picture in a list", user, Put::Text, pictureInAList + others, Earlier::Nothing, "holds a picture",
        ".bad", "pen/size", 8);
    add("a folder", user, Put::Folder, {}, Earlier::Nothing, "is a folder", ".bad", "pen/size", 8);
    add("a link to a folder elsewhere", user, Put::LinkToFolder, {}, Earlier::Nothing, "is a folder", ".bad",
        "pen/size", 8);
    add("larger than the limit", user, Put::Oversized, {}, Earlier::Nothing, "is larger than", ".bad", "pen/size", 8);
    add("a FIFO", user, Put::Fifo, {}, Earlier::Nothing, "is not a regular file", ".bad", "pen/size", 8);
    add("a socket", user, Put::Socket, {}, Earlier::Nothing, "is not a regular file", ".bad", "pen/size", 8);
    add("a link to a device", user, Put::DeviceLink, {}, Earlier::Nothing, "is not a regular file", ".bad",
        "pen/size", 8);

    // What earlier starts moved aside is never deleted, replaced or followed.
    add("earlier copy is a link to a folder", user, Put::Text, broken, Earlier::LinkToFolder, "cannot be parsed",
        ".bad.1", "pen/size", 8);
    add("two earlier copies", user, Put::Text, broken, Earlier::TwoCopies, "cannot be parsed", ".bad.2", "pen/size", 8);
    add("earlier copy is a dangling link", user, Put::Text, broken, Earlier::DanglingLink, "cannot be parsed", ".bad.1",
        "pen/size", 8);

    // A value that is not of its setting's type and range falls back to the built-in default.
    add("size=inf", user, Put::Text, "[pen]\nsize=inf\n" + others, Earlier::Nothing, "pen/size holds \"inf\"", none,
        "pen/size", 8);
    add("zoom=nan", user, Put::Text, "[mainWindow]\nzoom=nan\n" + others, Earlier::Nothing,
        "mainWindow/zoom holds \"nan\"", none, "mainWindow/zoom", 1);
    add("a negative size", user, Put::Text, "[laser]\nsize=-2147483648\n" + others, Earlier::Nothing,
        "laser/size holds \"-2147483648\"", none, "laser/size", 10);
    add("a huge number", user, Put::Text, "[recording]\nlimitRecod=99999999999\n" + others, Earlier::Nothing,
        "recording/limitRecod holds", none, "recording/limitRecod", 10);
    // 100000 is an accepted limit and is kept with no warning, unlike 1000000 below.
    add("a limit the record page offers", user, Put::Text, "[recording]\nlimitRecod=100000\n" + others,
        Earlier::Nothing, none, none, "recording/limitRecod", 100000);
    // A limit the record page does not offer is kept for the record manager; one that cannot be a
    // limit falls back.
    add("a limit shorter than the record page offers", user, Put::Text, "[recording]\nlimitRecod=3\n" + others,
        Earlier::Nothing, none, none, "recording/limitRecod", 3);
    add("a limit of no time", user, Put::Text, "[recording]\nlimitRecod=0\n" + others, Earlier::Nothing,
        "recording/limitRecod holds \"0\"", none, "recording/limitRecod", 10);
    add("a negative limit", user, Put::Text, "[recording]\nlimitRecod=-3\n" + others, Earlier::Nothing,
        "recording/limitRecod holds \"-3\"", none, "recording/limitRecod", 10);
    add("a limit longer than the timers count", user, Put::Text, "[recording]\nlimitRecod=1000000\n" + others,
        Earlier::Nothing, "recording/limitRecod holds \"1000000\"", none, "recording/limitRecod", 10);
    add("a word where a number belongs", user, Put::Text, "[pen]\nsize=eight\n" + others, Earlier::Nothing,
        "pen/size holds \"eight\"", none, "pen/size", 8);
    add("a fraction where a whole number belongs", user, Put::Text, "[spotlight]\nopacity=59.5\n" + others,
        Earlier::Nothing, "spotlight/opacity holds \"59.5\"", none, "spotlight/opacity", 60);
    add("a fraction above 1", user, Put::Text, "[PictureInPicture]\nsize=2.5\n" + others, Earlier::Nothing,
        "PictureInPicture/size holds \"2.5\"", none, "PictureInPicture/size", 0.5);
    // A colour that cannot be read falls back to the built-in blue of the pen and black of the
    // text.
    add("no colour", user, Put::Text, "[pen]\ncolor=#zz\n" + others, Earlier::Nothing, "pen/color holds \"#zz\"", none,
        "pen/color", QColor(Qt::blue));
    add("a brush where a colour belongs", user, Put::Text,
        "[text]\ncolor=@Variant(\\0\\0\\0\\x42\\x1\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\n" + others, Earlier::Nothing,
        "text/color holds", none, "text/color", QColor(Qt::black));
    add("a colour of no known colour type", user, Put::Text,
        "[text]\ncolor=@Variant(\\0\\0\\0\\x43\\x9\\xff\\xff\\0\\0\\0\\0\\0\\0\\0\\0)\n" + others, Earlier::Nothing,
        "text/color holds", none, "text/color", QColor(Qt::black));

    // defaults.ini: anything but a readable file is ignored, and so is a value out of range.
    add("defaults: unparsable", admin, Put::Text, "[pen\nsize=20\nsize.revision=1\n", Earlier::Nothing,
        "cannot be parsed", none, "pen/size", 8);
    add("defaults: a value that claims more memory than there is", admin, Put::Text, endless, Earlier::Nothing,
        "claims more memory", none, "pen/size", 8);
    add("defaults: a value nested 30000 levels deep", admin, Put::Text, deep, Earlier::Nothing,
        "larger than the program writes", none, "pen/size", 8);
    add("defaults: a value nested 300 levels deep", admin, Put::Text, deepButSmall, Earlier::Nothing,
        "nested deeper than 64", none, "pen/size", 8);
    add("defaults: a picture", admin, Put::Text, picture, Earlier::Nothing, "larger than the program writes", none,
        "pen/size", 8);
    add("defaults: a folder", admin, Put::Folder, {}, Earlier::Nothing, "is a folder", none, "pen/size", 8);
    add("defaults: larger than the limit", admin, Put::Oversized, {}, Earlier::Nothing, "is larger than", none,
        "pen/size", 8);
    add("defaults: a FIFO", admin, Put::Fifo, {}, Earlier::Nothing, "is not a regular file", none, "pen/size", 8);
    add("defaults: a socket", admin, Put::Socket, {}, Earlier::Nothing, "is not a regular file", none, "pen/size", 8);
    add("defaults: a link to a device", admin, Put::DeviceLink, {}, Earlier::Nothing, "is not a regular file", none,
        "pen/size", 8);
    add("defaults: size=inf", admin, Put::Text, "[pen]\nsize=inf\nsize.revision=1\n", Earlier::Nothing,
        "Administrator default pen/size holds \"inf\"", none, "pen/size", 8);
    add("defaults: zoom=nan", admin, Put::Text, "[mainWindow]\nzoom=nan\nzoom.revision=1\n", Earlier::Nothing,
        "Administrator default mainWindow/zoom holds \"nan\"", none, "mainWindow/zoom", 1);
    add("defaults: a negative size", admin, Put::Text, "[laser]\nsize=-2147483648\nsize.revision=1\n",
        Earlier::Nothing, "Administrator default laser/size holds", none, "laser/size", 10);
    add("defaults: a limit shorter than the record page offers", admin, Put::Text,
        "[recording]\nlimitRecod=3\nlimitRecod.revision=1\n", Earlier::Nothing, none, none, "recording/limitRecod", 3);
    add("defaults: Latin-1 text is applied", admin, Put::Text, "[text]\nfontFamily=Caf\xe9\nfontFamily.revision=1\n",
        Earlier::Nothing, none, none, "text/fontFamily", cafe);
}

void TestSettings::settingsFileCases()
{
    QFETCH(QString, file);
    QFETCH(int, put);
    QFETCH(QByteArray, content);
    QFETCH(int, earlier);
    QFETCH(QString, warning);
    QFETCH(QString, aside);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    SettingsFixture fx;
    // Rows for defaults.ini still need an ordinary user file, so one with the non-default values
    // is written for them.
    const bool userFileIsOdd = file == QLatin1String("config2.ini");
    if (!userFileIsOdd)
        QVERIFY(writeFile(fx.userFile(), SettingsFixture::otherUserSettings()));
    const QString odd = userFileIsOdd ? fx.userFile() : fx.defaultsFile();
    QVERIFY(fx.put(Put(put), odd, content));
    QVERIFY(fx.leaveEarlier(Earlier(earlier)));
    // The full name the odd file is expected to be moved to, or empty when config2.ini stays in
    // place.
    const QString asidePath = aside.isEmpty() ? QString() : fx.userFile() + aside;
    // Taken after everything is planted, so earlier copies, outside folders and defaults.ini are
    // in the snapshot that must come back unchanged.
    const QStringList before = fx.treeExcept({fx.userFile()});
    // Recorded before the start because the entry at odd may be moved away by it.
    const mode_t oddType = fileType(odd);

    Start start = startGuarded(fx);
    if (warning.isEmpty()) {
        QVERIFY2(start.warnings.isEmpty(), qPrintable(start.warnings.join('\n')));
    } else {
        // Exactly one warning, not merely one matching warning, so a start that warns twice for
        // one problem fails.
        QVERIFY2(start.warnings.size() == 1, qPrintable(start.warnings.join('\n')));
        QVERIFY2(start.warnings.first().contains(warning), qPrintable(start.warnings.first()));
        // When the file was moved the warning must name the new place, so the user can find it.
        if (!asidePath.isEmpty())
            QVERIFY2(start.warnings.first().contains(asidePath), qPrintable(start.warnings.first()));
    }
    QCOMPARE(start.settings->settings()->value(key).toString(), expected.toString());
    // The user is told where the old file went.
    QCOMPARE(start.settings->movedAsideTo(), asidePath);
    // Writing a value and then destroying the settings checks that the file left behind is
    // writable and receives what this run stores.
    start.settings->settings()->setValue("pen/opacity", 55);
    start.settings.reset();

    // The new or kept config2.ini is a usable settings file that holds what this run wrote.
    QCOMPARE(fileType(fx.userFile()), mode_t(S_IFREG));
    // fileProblem on the resulting file must find nothing, so the next start will accept it.
    QCOMPARE(AppSettings::fileProblem(fx.userFile()), QString());
    QCOMPARE(fx.stored(key).toString(), expected.toString());
    QCOMPARE(fx.stored("pen/opacity").toInt(), 55);
    if (asidePath.isEmpty()) {
        QCOMPARE(fx.stored("eraser/size").toInt(), 33);
        QCOMPARE(fx.stored("snapshots/fileNamePrefix").toString(), QString("lesson"));
    } else {
        // The moved entry keeps its own type, so a folder, link or FIFO is renamed as it is, never
        // followed, copied or read.
        QCOMPARE(fileType(asidePath), oddType);
        if (Put(put) == Put::Text)
            QCOMPARE(readFile(asidePath), content);
    }
    // Nothing else changed: earlier copies, the folders they link to, defaults.ini.
    QCOMPARE(fx.treeExcept({fx.userFile(), asidePath}), before);
}

void TestSettings::boundedReaders_data()
{
    QTest::addColumn<QByteArray>("stored");  // the value's text in the file; empty: absent
    // The bounds are 0 to 10 for integers and 0.5 to 10 for reals, with -7 as the fallback in
    // both, so any value outside gives -7.
    QTest::addColumn<int>("expectedInt");  // intValue(key, 0, 10, -7)
    QTest::addColumn<double>("expectedReal");  // realValue(key, 0.5, 10, -7)

    QTest::newRow("absent") << QByteArray() << -7 << -7.0;
    QTest::newRow("within") << QByteArray("7") << 7 << 7.0;
    QTest::newRow("the upper end") << QByteArray("10") << 10 << 10.0;
    // 0.5 is the real reader's lower end, but it is not a whole number, so the integer reader
    // falls back.
    QTest::newRow("the lower end of the real range") << QByteArray("0.5") << -7 << 0.5;
    QTest::newRow("below") << QByteArray("-1") << -7 << -7.0;
    QTest::newRow("above") << QByteArray("11") << -7 << -7.0;
    QTest::newRow("a fraction") << QByteArray("2.5") << -7 << 2.5;
    // Text that reads as a whole number, 3.0, is accepted by the integer reader too.
    QTest::newRow("a whole number written as a fraction") << QByteArray("3.0") << 3 << 3.0;
    QTest::newRow("inf") << QByteArray("inf") << -7 << -7.0;
    QTest::newRow("-inf") << QByteArray("-inf") << -7 << -7.0;
    QTest::newRow("nan") << QByteArray("nan") << -7 << -7.0;
    QTest::newRow("huge") << QByteArray("1e300") << -7 << -7.0;
    // 4294967303 is 2^32 + 7; cut down to 32 bits it would become 7, in range, so the reader must
    // reject it by its full value.
    QTest::newRow("beyond int") << QByteArray("4294967303") << -7 << -7.0;
    QTest::newRow("a word") << QByteArray("seven") << -7 << -7.0;
    // QSettings reads text with a comma as a string list, which neither reader accepts as a
    // number.
    QTest::newRow("a list") << QByteArray("1,2") << -7 << -7.0;
}

void TestSettings::boundedReaders()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expectedInt);
    QFETCH(double, expectedReal);

    SettingsFixture fx;
    // An empty row writes only the group header, so the key is absent rather than empty.
    QVERIFY(writeFile(fx.userFile(), stored.isEmpty() ? QByteArray("[g]\n") : "[g]\nk=" + stored + "\n"));
    QSettings settings(fx.userFile(), QSettings::IniFormat);
    // The readers are given a QSettings inside group g and the key k, so they must read relative
    // to the current group.
    settings.beginGroup("g");
    QCOMPARE(AppSettings::intValue(settings, "k", 0, 10, -7), expectedInt);
    QCOMPARE(AppSettings::realValue(settings, "k", 0.5, 10, -7), expectedReal);
}

void TestSettings::nestingIsMeasuredAsQtReadsIt_data()
{
    QTest::addColumn<QByteArray>("before");  // the value's text before and after the escaped bytes
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<int>("version");
    // the deepest value that passes: one level less inside a list, which QSettings writes back
    // as a value holding the list
    QTest::addColumn<int>("deepest");

    const quint32 list = QMetaType::QVariantList;
    const int older = QDataStream::Qt_4_0;
    const int limit = AppSettings::MaxValueNesting;
    QTest::newRow("a list") << QByteArray("k=@Variant(") << QByteArray(")") << list << older << limit;
    QTest::newRow("a map") << QByteArray("k=@Variant(") << QByteArray(")") << quint32(QMetaType::QVariantMap) << older << limit;
    QTest::newRow("a hash") << QByteArray("k=@Variant(") << QByteArray(")") << quint32(QMetaType::QVariantHash) << older << limit;
    QTest::newRow("a value holding a value") << QByteArray("k=@Variant(") << QByteArray(")") << quint32(138) << older << limit;
    QTest::newRow("a text format's properties") << QByteArray("k=@Variant(") << QByteArray(")") << quint32(79) << older << limit;
    // At Qt_5_6 the header carries the null-flag byte, so each list level takes nine bytes instead
    // of eight.
    QTest::newRow("a date-time's format") << QByteArray("k=@DateTime(") << QByteArray(")") << list
                                           << int(QDataStream::Qt_5_6) << limit;
    // These rows spell the same @Variant( marker with escapes, quotes or a line continuation; Qt
    // reads each one as the marker, so the nesting check has to see it as Qt does.
    QTest::newRow("@ as an escape") << QByteArray("k=\\x40Variant(") << QByteArray(")") << list << older << limit;
    QTest::newRow("@ as an octal escape") << QByteArray("k=\\100Variant(") << QByteArray(")") << list << older << limit;
    QTest::newRow("in quotes") << QByteArray("k = \"@Variant(") << QByteArray(")\" ") << list << older << limit;
    QTest::newRow("split by quotes") << QByteArray("k=\"@Var\"iant(") << QByteArray(")") << list << older << limit;
    QTest::newRow("carried over a line end") << QByteArray("k=@Vari\\\r\nant(") << QByteArray(")  ") << list << older << limit;
    // The list of three "a", the value, "b" adds a level of its own, hence limit - 1.
    QTest::newRow("second of a list") << QByteArray("k=a, @Variant(") << QByteArray("), b") << list << older << limit - 1;
    QTest::newRow("after a byte-order mark") << QByteArray("\xef\xbb\xbfk=@Variant(") << QByteArray(")") << list << older << limit;
}

void TestSettings::nestingIsMeasuredAsQtReadsIt()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(quint32, type);
    QFETCH(int, version);
    QFETCH(int, deepest);

    SettingsFixture fx;
    // a byte-order mark goes before everything else, and a key (Qt takes a section right after
    // the mark for a format error)
    const QByteArray bom = "\xef\xbb\xbf";
    // A key right after the mark keeps the file parsable, since a section there reads as a format
    // error.
    const QByteArray start = before.startsWith(bom) ? bom + "top=1\n" : QByteArray();
    // The mark is taken off before and put back, with the key, at the very start of the file in
    // fileWith.
    before.remove(0, start.isEmpty() ? 0 : bom.size());
    const auto fileWith = [&](int levels) {
        return start + "[g]\n" + before + iniEscaped(nestedValue(levels, type, QDataStream::Version(version))) + after
            + "\nother=1\n";
    };
    // Qt reads the value at the limit to its full depth, and the guard lets it pass.
    QVERIFY(writeFile(fx.userFile(), fileWith(deepest)));
    // At the deepest allowed level fileProblem must find nothing, so the guard does not refuse
    // what Qt would still read.
    QCOMPARE(AppSettings::fileProblem(fx.userFile()), QString());
    {
        QSettings read(fx.userFile(), QSettings::IniFormat);
        QVariant value = read.value("g/k");
        // The "second of a list" row reads back as three elements; the nested value is the middle
        // one.
        if (value.userType() == QMetaType::QVariantList && value.toList().size() == 3)  // the list of three
            value = value.toList().at(1);
        QCOMPARE(depthOf(value), deepest);
        // The key after the deep value must still read, proving the parser stayed in step after
        // it.
        QCOMPARE(read.value("g/other").toInt(), 1);
    }
    // One level more is refused before Qt reads it.
    QVERIFY(writeFile(fx.userFile(), fileWith(deepest + 1)));
    // One level past deepest must give exactly this message from fileProblem, so the guard and Qt
    // count levels the same way.
    QCOMPARE(AppSettings::fileProblem(fx.userFile()), QString("holds a value nested deeper than 64 levels"));
}

void TestSettings::serializedSizeIsMeasuredAsQtReadsIt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    // "@ByteArray(" and ")" count as well: 12 characters
    const int limit = int(AppSettings::MaxSerializedValueSize);
    const int total = int(AppSettings::MaxSerializedSize);
    // bytes(size) is size plus 12 characters in all, so bytes(limit - 12) is exactly at the limit
    // and bytes(limit - 11) one over.
    const auto bytes = [](int size) { return "@ByteArray(" + QByteArray(size, 'a') + ")"; };
    // values of the given size, one key each, in as many groups as it takes to pass size
    const auto values = [&bytes](int size, int count) {
        QByteArray text;
        // Each value goes in its own group so keys do not collide; count values of exactly size
        // characters make count times size in all.
        for (int i = 0; i < count; ++i)
            text += "[g" + QByteArray::number(i) + "]\nk=" + bytes(size - 12) + "\n";
        return text;
    };
    QTest::newRow("one value at its limit") << "[g]\nk=" + bytes(limit - 12) + "\n" << true;
    QTest::newRow("one value a byte over") << "[g]\nk=" + bytes(limit - 11) + "\n" << false;
    // total / limit values of limit characters stay within the total; were the limit 1000 and the
    // total 10000, that is ten values making 10000, and the empty @ByteArray() of the next row
    // adds 12 to pass it.
    QTest::newRow("values at the total's limit") << values(limit, total / limit) << true;
    QTest::newRow("values at the total's limit and one more") << values(limit, total / limit) + "[h]\nk=" + bytes(0) + "\n"
                                                              << false;
    QTest::newRow("over, as an element of a list") << "[g]\nk=a, " + bytes(limit - 11) + "\n" << false;
    QTest::newRow("a list of small values") << "[g]\nk=" + bytes(100) + ", text, " + bytes(100) + "\n" << true;
    // QSettings writes such a list back as one value holding the list
    QTest::newRow("a list over the limit once written back as one value")
        << "[g]\nk=" + bytes(limit / 2 - 12) + ", " + bytes(limit / 2 - 12) + "\n" << false;
    QTest::newRow("escapes count as the bytes they stand for")
        << "[g]\nk=@ByteArray(" + iniEscaped(QByteArray(limit - 12, '\x01')) + ")\n" << true;
    // QSettings writes text holding a NUL character back as "@String(...)"
    QTest::newRow("text with a NUL character") << QByteArray("[g]\nk=a\\0b\n") << true;
    QTest::newRow("text with a NUL character, written back over the limit")
        << "[g]\nk=a\\0" + QByteArray(limit, 'b') + "\n" << false;
    QTest::newRow("plain text of any length") << "[g]\nk=" + QByteArray(4 * limit, 'a') + "\n" << true;
    // A leading @@ is QSettings' escape for text that begins with @, so the rest is plain text and
    // no size limit applies.
    QTest::newRow("@@ is plain text") << "[g]\nk=@" + bytes(4 * limit) + "\n" << true;
}

void TestSettings::serializedSizeIsMeasuredAsQtReadsIt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);

    SettingsFixture fx;
    QVERIFY(writeFile(fx.userFile(), text));
    const QString problem = AppSettings::fileProblem(fx.userFile());
    if (!accepted) {
        // A refused file needs only the message; there is nothing written back to check.
        QVERIFY2(problem.contains("larger than the program writes"), qPrintable(problem));
        return;
    }
    QCOMPARE(problem, QString());
    // still accepted once QSettings has written the file again, as the program does at every start
    {
        // Setting one key makes QSettings rewrite the whole file in its own form, as each start
        // does, and the rewritten file must still pass.
        QSettings store(fx.userFile(), QSettings::IniFormat);
        store.setValue("written/again", 1);
    }
    QCOMPARE(AppSettings::fileProblem(fx.userFile()), QString());
}

void TestSettings::largeSerializedValuesAreNeverDecoded_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("movedAside");

    const int limit = int(AppSettings::MaxSerializedValueSize);
    QVariantList halves;
    // Halves are added until there are more than 2 * total / limit of them, so together they pass
    // the total; with a total of ten limits that is 21 halves, ten and a half limits.
    while (halves.size() <= 2 * AppSettings::MaxSerializedSize / limit)
        halves.append(countedBlob(limit / 2));
    // A blob of exactly limit bytes serializes with type and length framing on top, so it is over
    // the limit.
    QTest::newRow("one value over the limit") << QVariantList{countedBlob(limit)} << true;
    QTest::newRow("inside a list") << QVariantList{QVariantList{1, countedBlob(limit)}} << true;
    QTest::newRow("values over the limit together") << halves << true;
    QTest::newRow("values within the limit") << QVariantList{countedBlob(limit / 8), countedBlob(limit / 8)} << false;
}

void TestSettings::largeSerializedValuesAreNeverDecoded()
{
    QFETCH(QVariantList, values);
    QFETCH(bool, movedAside);

    // Registers the stream operators by name so QSettings can decode CountedBlob values at all;
    // without it countedBlobLoads could never rise and the decoded row would fail.
    qRegisterMetaTypeStreamOperators<CountedBlob>("CountedBlob");
    SettingsFixture fx;
    const QByteArray content = iniLinesOf(values);
    QVERIFY(writeFile(fx.userFile(), content));
    // Reset after iniLinesOf and just before the start, so only decodes during the start are
    // counted.
    countedBlobLoads = 0;
    Start start = startGuarded(fx);
    if (!movedAside) {
        QVERIFY2(start.warnings.isEmpty(), qPrintable(start.warnings.join('\n')));
        QCOMPARE(start.settings->movedAsideTo(), QString());
        // A file within limits is decoded as usual: at least one load, and the blob comes back
        // byte for byte.
        QVERIFY(countedBlobLoads > 0);
        QCOMPARE(start.settings->settings()->value("g/k0").value<CountedBlob>().bytes,
            values.first().value<CountedBlob>().bytes);
        return;
    }
    // Zero loads means the size was judged from the file's text before QSettings decoded anything.
    QCOMPARE(countedBlobLoads, 0);
    QCOMPARE(start.settings->movedAsideTo(), fx.userFile() + ".bad");
    QVERIFY2(start.warnings.size() == 1 && start.warnings.first().contains("larger than the program writes"),
        qPrintable(start.warnings.join('\n')));
    // The moved file keeps exactly the bytes written, and the fresh settings hold none of its
    // keys.
    QCOMPARE(readFile(fx.userFile() + ".bad"), content);
    QVERIFY(!start.settings->settings()->contains("g/k0"));
}

void TestSettings::valuesTheProgramWritesLoad()
{
    SettingsFixture fx;
    // A list of maps holding lists of mixed values reaches several levels of nesting, all of it
    // within the limits the start enforces.
    QVariantMap preset{{"color", QColor(Qt::red)}, {"sizes", QVariantList{1, 2.5, QVariantList{"a", QPointF(1, 2)}}}};
    const QVariantList presets{preset, preset};
    {
        auto settings = fx.start();
        QSettings& store = *settings->settings();
        store.setValue("test/presets", presets);
        // Eight bytes including a NUL, a high byte and the characters INI treats specially (comma,
        // semicolon, equals, quote, backslash); the explicit length keeps the NUL.
        store.setValue("test/geometry", QByteArray("\x01\x00\xff,;=\"\\", 8));
        store.setValue("test/point", QPointF(0.25, -3));
        store.setValue("test/rect", QRect(1, 2, 3, 4));
        store.setValue("test/when", QDateTime(QDate(2026, 12, 13), QTime(20, 11), Qt::UTC));
        // A comma inside an element, a leading @ and an empty string are the hard cases for INI
        // string lists, and all three must read back as written.
        store.setValue("test/names", QStringList{"a, b", "@c", ""});
        // Text that only looks like a serialized value; QSettings writes it escaped, so it must
        // load back as the same plain text and not be taken for a value.
        store.setValue("test/text", QString("@Variant(not one)"));
    }
    // The file the program itself wrote must pass fileProblem, or every second start would move
    // the user's settings aside.
    QCOMPARE(AppSettings::fileProblem(fx.userFile()), QString());
    Start start = startGuarded(fx);
    QVERIFY2(start.warnings.isEmpty(), qPrintable(start.warnings.join('\n')));
    QCOMPARE(start.settings->movedAsideTo(), QString());
    QSettings& store = *start.settings->settings();
    QCOMPARE(store.value("test/presets").toList(), presets);
    QCOMPARE(store.value("test/geometry").toByteArray(), QByteArray("\x01\x00\xff,;=\"\\", 8));
    QCOMPARE(store.value("test/point").toPointF(), QPointF(0.25, -3));
    QCOMPARE(store.value("test/rect").toRect(), QRect(1, 2, 3, 4));
    QCOMPARE(store.value("test/when").toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(20, 11), Qt::UTC));
    QCOMPARE(store.value("test/names").toStringList(), (QStringList{"a, b", "@c", ""}));
    QCOMPARE(store.value("test/text").toString(), QString("@Variant(not one)"));
    // The built-in defaults are still there beside the test keys after the second start.
    QCOMPARE(store.value("pen/size").toInt(), 8);
}

LUMORA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
