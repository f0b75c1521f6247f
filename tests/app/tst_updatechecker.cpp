/*
 * Tests UpdateChecker and UpdateNotificationForm: version packing, package lookup in an INI index,
 * redirect rules, and full checks against local HTTP servers. IndexServer answers on the main
 * thread with a settable status, headers and body shape, and ChunkedJunkServer streams a chunked
 * body from a thread of its own. Each check test points update/updateUrl in a temporary INI
 * settings file at one of these servers, calls checkUpdate and waits until isBusy is false.
 * ModalResponder answers notices and message boxes as they open, so nothing blocks, and the tests
 * compare what was shown and stored with the expected result. init recreates the settings empty
 * and routes http and https opens into m_opened, and cleanup removes those handlers.
 */
#include "support/allocationfailure.h"
#include "support/largepng.h"
#include "support/testmain.h"

#include "app/updatechecker.h"
#include "app/updatenotificationform.h"

#include <QDataStream>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <fstream>
#include <string>

namespace {

// Serves one INI index over HTTP on 127.0.0.1 and counts the requests it answers. Instead of a
// whole answer it can send none, an endless body, a body one byte at a time, or, to whatever the
// client sends first, a line that is neither HTTP nor TLS (a TLS handshake with it fails).
class IndexServer : public QObject
{
    Q_OBJECT

public:
    // Endless writes 65536 ';' bytes every 2 ms and Trickle one byte every 20 ms, both until the
    // client leaves; None reads the request but never writes.
    enum class Answer { Whole, None, Endless, Trickle, Garbage };

    IndexServer()
    {
        connect(&_server, &QTcpServer::newConnection, this, &IndexServer::accept);
        // Any free port on the loopback address; url() reads it back, so several servers in one
        // test do not clash.
        QVERIFY(_server.listen(QHostAddress::LocalHost));
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/software/ver-update.txt").arg(_server.serverPort()); }

    QByteArray body;
    QByteArray extraHeaders;  // each ending in CR LF
    int status = 200;
    Answer answer = Answer::Whole;
    // Counts completed request heads, not connections: a head that never completes, or any Garbage
    // exchange, is not counted.
    int requests = 0;
    // Lower-cased so header names can be matched without regard to case.
    QList<QByteArray> heads;  // of the requests, in lower case

private:
    void accept()
    {
        // Drains all pending connections, since one newConnection signal can stand for several.
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Garbage replies to the first bytes of any kind and returns before the request
                // counter, so such an exchange is never counted.
                if (answer == Answer::Garbage) {
                    socket->readAll();
                    socket->write("no protocol at all\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                // Bytes are gathered per socket until the blank line that ends the head; take
                // removes the buffer, so a later head on the same socket starts from empty.
                _pending[socket] += socket->readAll();
                if (!_pending[socket].contains("\r\n\r\n"))
                    return;
                heads << _pending.take(socket).toLower();
                ++requests;
                respond(socket);
            });
            // The buffer keyed by this socket is removed on disconnect, before deleteLater frees
            // the socket, so no entry outlives its socket.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { _pending.remove(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void respond(QTcpSocket* socket)
    {
        // Only these codes get their standard reason phrase; any other, such as 500, is sent as
        // Trouble, which is why the tests match that phrase with '.*'.
        const QByteArray reason = status == 200 ? "OK"
            : status == 301                     ? "Moved Permanently"
            : status == 302                     ? "Found"
            : status == 404                     ? "Not Found"
                                                : "Trouble";
        // Connection: close lets the end of the connection mark the end of the body for Endless
        // and Trickle, which send no length.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
            + "\r\nContent-Type: text/plain\r\nConnection: close\r\n" + extraHeaders;
        switch (answer) {
        case Answer::Whole:
            // disconnectFromHost closes only after the write buffer has drained, so the whole body
            // still goes out.
            socket->write(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
            return;
        case Answer::None:
        // None leaves the socket open and silent, so only the checker's timeout ends the exchange;
        // Garbage was already answered in the readyRead handler.
        case Answer::Garbage:
            return;
        case Answer::Endless:
        case Answer::Trickle: {
            // no length: the body ends only when the connection does
            socket->write(head + "\r\n");
            const bool endless = answer == Answer::Endless;
            // The timer is a child of the socket, so it is destroyed with the socket after the
            // disconnect.
            auto* pace = new QTimer(socket);
            connect(pace, &QTimer::timeout, socket, [socket, endless] {
                // Once the client has left, the timer may tick until deletion but nothing more is
                // written.
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(endless ? QByteArray(64 * 1024, ';') : QByteArray(";"));
            });
            // With Trickle and a 300 ms timeout, about 300 / 20 = 15 bytes get through before the
            // check gives up.
            pace->start(endless ? 2 : 20);
            return;
        }
        }
    }

    QTcpServer _server;
    // Partial request heads by socket, dropped when a head completes or the socket disconnects.
    QHash<QTcpSocket*, QByteArray> _pending;
};

// Answers from a thread of its own with a body in chunks (no length) of junk, as fast as the
// client takes it, until the client closes or `bound` bytes are out: a server the checker cannot
// slow down by reading slowly on the main thread.
class ChunkedJunkServer : public QThread
{
public:
    explicit ChunkedJunkServer(qint64 bound)
        : _bound(bound)
    {
        // The constructor blocks on the semaphore until run has a port, so url() is valid on
        // return; if listening failed, the port is 0.
        start();
        _listening.acquire();
    }

    // run checks the stop flag between 100 ms connection waits and between chunks, but a single
    // blocking read or write wait can still hold the destructor for up to 10 s.
    ~ChunkedJunkServer() override
    {
        _stop = true;
        wait();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/software/ver-update.txt").arg(_port.load()); }
    // Counts the junk bytes handed to the socket, without chunk framing; read across threads
    // through the atomic.
    qint64 sent() const { return _sent; }

private:
    void run() override
    {
        // The server and the socket are created in run, so they belong to this thread, and the
        // blocking waitFor calls work without an event loop.
        QTcpServer server;
        const bool listening = server.listen(QHostAddress::LocalHost);
        // The semaphore is released whether or not listening worked, so the constructor never
        // waits forever.
        _port = listening ? server.serverPort() : 0;
        _listening.release();
        if (!listening)
            return;
        QTcpSocket* socket = nullptr;
        // Waits in 100 ms steps so a stop request is seen even when no client connects.
        while (!_stop && !socket) {
            if (server.waitForNewConnection(100))
                socket = server.nextPendingConnection();
        }
        if (!socket)
            return;
        QByteArray request;
        // Reads until the head is complete without looking at it; if nothing arrives for 10 s, the
        // loop ends and the answer is sent anyway.
        while (!_stop && !request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
            request += socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray junk(1024 * 1024, ';');
        // Each chunk is its size in hex (100000 for 1 MiB), CR LF, the data and CR LF; no closing
        // zero-size chunk is ever written, so the body ends only when the connection does.
        const QByteArray chunk = QByteArray::number(junk.size(), 16) + "\r\n" + junk + "\r\n";
        // With a 300 MiB bound this is at most 300 chunks; it stops sooner once the client
        // disconnects.
        while (!_stop && _sent < _bound && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(chunk);
            _sent += junk.size();
            // Each chunk has to drain before the next is written, so the server sends only as fast
            // as the client reads, and sent() stays close to what the client actually took.
            while (socket->bytesToWrite() > 0) {
                if (!socket->waitForBytesWritten(10000))
                    return;  // closed by the client, or stuck
            }
        }
    }

    const qint64 _bound;
    QSemaphore _listening;
    std::atomic<quint16> _port{0};
    std::atomic<qint64> _sent{0};
    std::atomic<bool> _stop{false};
};

// Answers every modal window that opens with handler, until stopped.
class ModalResponder
{
public:
    // Polls every 10 ms; timers still fire inside a modal dialog's nested event loop, so dialogs
    // opened by blocking calls are seen and answered.
    explicit ModalResponder(std::function<void(QWidget*)> handler)
    {
        QObject::connect(&_poll, &QTimer::timeout, [this, handler] {
            QWidget* modal = QApplication::activeModalWidget();
            // _last stops a dialog that is still open on the next tick from being answered twice;
            // as a QPointer it clears when that window is destroyed.
            if (modal && modal != _last) {
                _last = modal;
                handler(modal);
            }
        });
        _poll.start(10);
    }

private:
    // Held by value, so answering stops once the responder goes out of scope.
    QTimer _poll;
    QPointer<QWidget> _last;
};

// Closes each message box (recording its text) and each other modal window (recording "notice").
std::function<void(QWidget*)> recordModals(QStringList* seen)
{
    // Any modal window that is not a message box is rejected as a QDialog and recorded only as
    // notice, so tests can check that a notice appeared without reading its contents.
    return [seen](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *seen << box->text();
            box->button(QMessageBox::Ok)->click();
        } else {
            *seen << "notice";
            static_cast<QDialog*>(modal)->reject();
        }
    };
}

// Builds one package group whose os and version come from the arguments; the name key is the
// product name plus the version, which is what the notice header shows.
QByteArray index(const QString& version, const QString& os = QStringLiteral("linux"))
{
    return QStringLiteral("[v1.LumoraHD.main]\nos=%1\nversion=%2\nname=Lumora %2\ncritical=1\n"
                          "published=2026-11-30T10:00:00\nlandingPageUrl=https://corvanta.example/news\n"
                          "installationUrl=https://corvanta.example/get\n")
        .arg(os, version)
        .toUtf8();
}

// bytes as the INI writer escapes them: every byte an escape of its own
QByteArray iniEscaped(const QByteArray& bytes)
{
    QByteArray text;
    // Each byte becomes \x and unpadded lower-case hex, and a zero byte becomes \0: bytes 00 1a 05
    // give \0\x1a\x5. Unpadded hex stays unambiguous because another backslash or the end always
    // follows.
    for (const char byte : bytes)
        text += byte == '\0' ? QByteArray("\\0") : "\\x" + QByteArray::number(uchar(byte), 16);
    return text;
}

// A value as QSettings serializes it: its type, then its data.
QByteArray serialized(quint32 type, const std::function<void(QDataStream&)>& data)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // QSettings reads and writes @Variant data with this stream version, so these bytes parse as
    // its own output would.
    stream.setVersion(QDataStream::Qt_4_0);
    stream << type;
    data(stream);
    return bytes;
}

// A list holding a list ... `levels` deep around one number.
QByteArray nestedList(int levels)
{
    // Writes a count of 1, then a list type id and a count of 1 for each further level, then the
    // Int 1; with levels 3 this gives list(list(list(1))).
    return serialized(QMetaType::QVariantList, [levels](QDataStream& stream) {
        stream << quint32(1);
        for (int level = 1; level < levels; ++level)
            stream << quint32(QMetaType::QVariantList) << quint32(1);
        stream << quint32(QMetaType::Int) << qint32(1);
    });
}

// The process's peak resident memory in KiB (VmHWM), after resetPeakMemory the peak since then.
qint64 peakMemoryKiB()
{
    // Linux only: scans /proc/self/status word by word for the VmHWM field and returns -1 if the
    // file or the field is missing.
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            qint64 kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

bool resetPeakMemory()
{
    // Writing 5 to clear_refs resets the peak that VmHWM reports; false if the file cannot be
    // opened or written.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

}  // namespace

// Registers Answer with the meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(IndexServer::Answer)

class TestUpdateChecker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void versionPacking_data();
    void versionPacking();
    void packageLookup_data();
    void packageLookup();
    void checkAgainstServer_data();
    void checkAgainstServer();
    void answerThatIsNoSuccessFails_data();
    void answerThatIsNoSuccessFails();
    void redirectPolicy_data();
    void redirectPolicy();
    void checkGivesUpOnServer_data();
    void checkGivesUpOnServer();
    void manualCheckRestartsAStuckOne();
    void serializedValuesAreNeverDecoded_data();
    void serializedValuesAreNeverDecoded();
    void encodedIndexIsRefusedBeforeUnpacking();
    void chunkedIndexIsCutAtTheLimit();
    void noticeStoresTheChoice_data();
    void noticeStoresTheChoice();
    void checkWhileBusyIsDropped();
    void linkOpensAndClosesWithoutStoring();
    void noticeOffersOnlySafeLinks_data();
    void noticeOffersOnlySafeLinks();
    void noticeFallsBackToVersionAndLandingPage();

public slots:
    void recordUrl(const QUrl& url) { m_opened << url; }

private:
    QSettings& settings() { return *m_settings; }

    // One directory for the whole run; the settings file in it is emptied at each init.
    QTemporaryDir m_dir;
    // Recreated at each init, so no settings object cached from an earlier test is reused.
    std::unique_ptr<QSettings> m_settings;
    QList<QUrl> m_opened;
};

void TestUpdateChecker::init()
{
    m_settings = std::make_unique<QSettings>(m_dir.filePath("config2.ini"), QSettings::IniFormat);
    // clear also wipes what an earlier test wrote to the same file.
    m_settings->clear();
    m_opened.clear();
    QDesktopServices::setUrlHandler("https", this, "recordUrl");
    // http too, since the notice may offer http links to 127.0.0.1.
    QDesktopServices::setUrlHandler("http", this, "recordUrl");
}

void TestUpdateChecker::cleanup()
{
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
}

void TestUpdateChecker::versionPacking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("packed");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("unpacked");
    // As the shifted rows spell out, the major starts at bit 52, the minor at bit 42, the patch at
    // bit 32, and the build fills the low 32 bits. This build's value is not newer and the next
    // build's value is one more, so CurrentVersion equals this build.
    QTest::newRow("this build") << "2.9.4.20907" << quint64(9046798853231019ull) << false << "2.9.4.20907";
    QTest::newRow("next build") << "2.9.4.20908" << quint64(9046798853231020ull) << true << "2.9.4.20908";
    QTest::newRow("next patch") << "2.9.5" << ((2ull << 52) | (9ull << 42) | (5ull << 32)) << true << "2.9.5.0";
    QTest::newRow("major only") << "3" << (3ull << 52) << true << "3.0.0.0";
    QTest::newRow("two parts") << "2.9" << ((2ull << 52) | (9ull << 42)) << false << "2.9.0.0";
    // A part that is not a number counts as 0, so 2.x.1.1 packs as 2.0.1.1.
    QTest::newRow("not a number") << "2.x.1.1" << ((2ull << 52) | (1ull << 32) | 1) << false << "2.0.1.1";
    QTest::newRow("empty") << "" << quint64(0) << false << "0.0.0.0";
    // Parts after the fourth are dropped.
    QTest::newRow("fifth part ignored") << "2.9.4.20907.7" << quint64(9046798853231019ull) << false << "2.9.4.20907";
    // The minor has the 10 bits from 42 to 51, so 1024 << 42 equals 1 << 52 and carries into the
    // major: 2.1024 reads back as 3.0.0.0.
    QTest::newRow("oversized minor spills over") << "2.1024" << (3ull << 52) << true << "3.0.0.0";
}

void TestUpdateChecker::versionPacking()
{
    QFETCH(QString, text);
    QFETCH(quint64, packed);
    QFETCH(bool, newer);
    QFETCH(QString, unpacked);
    QCOMPARE(UpdateChecker::packVersion(text), packed);
    // Only a value strictly above CurrentVersion counts as newer.
    QCOMPARE(packed > UpdateChecker::CurrentVersion, newer);
    QCOMPARE(UpdateChecker::versionToString(packed), unpacked);
}

void TestUpdateChecker::packageLookup_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("group");
    // An exact os match wins over an earlier '*' group, and os holds a comma-separated list.
    QTest::newRow("own system before any")
        << "[v1.LumoraHD.a]\nos=*\n[v1.LumoraHD.b]\nos=osx, linux\n" << "v1.LumoraHD.b";
    QTest::newRow("any system when no own") << "[v1.LumoraHD.a]\nos=osx\n[v1.LumoraHD.b]\nos=*\n" << "v1.LumoraHD.b";
    QTest::newRow("first of two matches") << "[v1.LumoraHD.x]\nos=linux\n[v1.LumoraHD.y]\nos=linux\n" << "v1.LumoraHD.x";
    // Matching is whole-name and case-sensitive: neither Linux nor linux-arm matches linux.
    QTest::newRow("names are exact") << "[v1.LumoraHD.a]\nos=Linux, linux-arm\n" << "";
    // Only groups under the v1 prefix with the product name given to the checker count.
    QTest::newRow("other product") << "[v1.OtherHD.a]\nos=linux\n[v2.LumoraHD.a]\nos=linux\n" << "";
    // The product name has to be followed by a dot.
    QTest::newRow("prefix needs the dot") << "[v1.LumoraHDPro]\nos=linux\n" << "";
    QTest::newRow("not an index") << "just some text\n" << "";
}

void TestUpdateChecker::packageLookup()
{
    QFETCH(QString, ini);
    QFETCH(QString, group);
    QFile file(m_dir.filePath("index.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // When a match is expected, the expected group is appended again with version=3.1; INI merges
    // repeated groups, so only that group gains a version, and the version check shows which group
    // was chosen.
    file.write(ini.toUtf8() + (group.isEmpty() ? "" : "\n[" + group.toUtf8() + "]\nversion=3.1\n"));
    file.close();
    QSettings indexFile(file.fileName(), QSettings::IniFormat);
    UpdateChecker checker("LumoraHD", QString());
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    const UpdateVersionInfo info = checker.parseIndexFile(indexFile, &error, &errorText);
    // Both the linux and '*' lookups come up empty exactly in the rows where no group is expected.
    QCOMPARE(checker.getPackageForOs(indexFile, "linux").isEmpty()
            && checker.getPackageForOs(indexFile, "*").isEmpty(),
        group.isEmpty());
    if (group.isEmpty()) {
        // A missing package is reported as UnknownContentError with this fixed text, and the
        // version stays 0.
        QCOMPARE(int(error), int(QNetworkReply::UnknownContentError));
        QCOMPARE(errorText, QString("OS package not found"));
        QCOMPARE(info.version, quint64(0));
    } else {
        QCOMPARE(int(error), int(QNetworkReply::NoError));
        QCOMPARE(info.version, UpdateChecker::packVersion("3.1"));
    }
}

void TestUpdateChecker::checkAgainstServer_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("disableUpdates");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("shown");  // "notice", a message box's text, or empty

    const QByteArray newer = index("2.9.5.100");
    const QByteArray same = index("2.9.4.20907");
    // '0' is the stored value when no version is skipped, as noticeStoresTheChoice also expects.
    QTest::newRow("automatic, newer") << false << newer << 200 << false << "0" << 1 << "notice";
    // A skipped version silences only automatic checks; a manual check still shows the notice.
    QTest::newRow("automatic, skipped version") << false << newer << 200 << false << "2.9.5.100" << 1 << "";
    QTest::newRow("manual, skipped version") << true << newer << 200 << false << "2.9.5.100" << 1 << "notice";
    // With updates off, an automatic check sends no request at all, while a manual one still asks
    // and shows the notice.
    QTest::newRow("automatic, updates off") << false << newer << 200 << true << "0" << 0 << "";
    QTest::newRow("manual, updates off") << true << newer << 200 << true << "0" << 1 << "notice";
    QTest::newRow("automatic, same version") << false << same << 200 << false << "0" << 1 << "";
    // Of the rows without a newer offer, only manual checks tell the user; the automatic rows show
    // nothing.
    QTest::newRow("manual, same version") << true << same << 200 << false << "0" << 1 << "No updates available";
    // A package with no version line counts as no update, not as unreadable.
    QTest::newRow("manual, missing version")
        << true << QByteArray("[v1.LumoraHD.a]\nos=linux\n") << 200 << false << "0" << 1 << "No updates available";
    QTest::newRow("automatic, server error") << false << newer << 404 << false << "0" << 1 << "";
    QTest::newRow("manual, server error")
        << true << newer << 404 << false << "0" << 1 << "The update server could not be reached.";
    // A package only for another system is reported as unreadable in a manual check.
    QTest::newRow("automatic, no package") << false << index("3.0", "osx") << 200 << false << "0" << 1 << "";
    QTest::newRow("manual, no package")
        << true << index("3.0", "osx") << 200 << false << "0" << 1 << "The update information could not be read.";
    // a value whose stored size is more than there is memory: Qt throws while it parses
    const QByteArray corrupt = newer + "critical=@Variant(\\0\\0\\0\\#1a\\0\\0\\0\\0\\0)\n";
    QTest::newRow("automatic, corrupt value") << false << corrupt << 200 << false << "0" << 1 << "";
    QTest::newRow("manual, corrupt value")
        << true << corrupt << 200 << false << "0" << 1 << "The update information could not be read.";
}

void TestUpdateChecker::checkAgainstServer()
{
    QFETCH(bool, manual);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, disableUpdates);
    QFETCH(QString, skipped);
    QFETCH(int, requests);
    QFETCH(QString, shown);

    IndexServer server;
    server.body = body;
    server.status = status;
    settings().setValue("update/updateUrl", server.url());
    settings().setValue("update/disableUpdates", disableUpdates);
    settings().setValue("update/disableSpecificUpdate", skipped);

    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    QString seen;
    // Notices are rejected, so no choice from them is stored; message boxes are answered with Ok.
    ModalResponder responder([&seen](QWidget* modal) {
        if (auto* notice = qobject_cast<UpdateNotificationForm*>(modal)) {
            seen = "notice";
            notice->reject();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    checker.checkUpdate(manual);
    // QTRY keeps the event loop running, so the request, the reply and the responder's timer all
    // make progress while it waits.
    QTRY_VERIFY(!checker.isBusy());
    // With no request expected, isBusy may already be false before anything reaches the server;
    // the short wait gives a wrongly sent request time to arrive before the count is read.
    if (requests == 0)
        QTest::qWait(50);
    QCOMPARE(server.requests, requests);
    QCOMPARE(seen, shown);
    // Every request has to ask for the identity encoding, so the server is not invited to
    // compress.
    for (const QByteArray& head : qAsConst(server.heads))
        QVERIFY2(head.contains("\r\naccept-encoding: identity\r\n"), head.constData());
    // A rejected notice stores nothing.
    QCOMPARE(settings().value("update/disableSpecificUpdate").toString(), skipped);
}

void TestUpdateChecker::answerThatIsNoSuccessFails_data()
{
    QTest::addColumn<int>("status");
    // TARGET stands for the address of a server that would answer, TLS_TARGET for an https address
    // whose server answers no TLS handshake
    QTest::addColumn<QByteArray>("extraHeaders");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("logged");

    // A redirect to http is refused even when it points to this machine; the port in the logged
    // target varies, hence the \d+.
    QTest::newRow("302 to http, manual") << 302 << QByteArray("Location: TARGET\r\n") << true
                                         << "Update check: redirected to http://127.0.0.1:\\d+/software/moved.txt, which is not https: not followed";
    QTest::newRow("302 to http, automatic") << 302 << QByteArray("Location: TARGET\r\n") << false
                                            << "Update check: redirected to .*, which is not https: not followed";
    QTest::newRow("301 to https whose handshake fails")
        << 301 << QByteArray("Location: TLS_TARGET\r\n") << true
        << "Update check failed: redirected to https://127.0.0.1:\\d+/software/moved.txt, then: SSL handshake failed.*";
    // A redirect status without a Location header fails with the status line.
    QTest::newRow("302 without a target") << 302 << QByteArray() << true << "Update check failed: the server answered 302 Found";
    QTest::newRow("404") << 404 << QByteArray() << true << "Update check failed: the server answered 404 Not Found";
    // Automatic checks log the same failures but show nothing.
    QTest::newRow("500, automatic") << 500 << QByteArray() << false << "Update check failed: the server answered 500 .*";
}

void TestUpdateChecker::answerThatIsNoSuccessFails()
{
    QFETCH(int, status);
    QFETCH(QByteArray, extraHeaders);
    QFETCH(bool, manual);
    QFETCH(QString, logged);

    // Both answer with an index that offers a newer version: read, it would show the notice.
    IndexServer target;
    target.body = index("2.9.5.100");
    IndexServer server;
    server.body = target.body;
    server.status = status;
    QUrl targetUrl = QUrl(target.url()).resolved(QUrl("moved.txt"));
    // For TLS_TARGET the URL becomes https on the target's port, and the target replies to the
    // handshake with garbage, so following the redirect fails in TLS.
    if (extraHeaders.contains("TLS_TARGET")) {
        targetUrl.setScheme("https");
        target.answer = IndexServer::Answer::Garbage;
    }
    // TLS_TARGET is cut to TARGET first and then every TARGET becomes the encoded URL; in the
    // other order, TLS_ would stay in front of the URL.
    server.extraHeaders = extraHeaders.replace("TLS_TARGET", "TARGET").replace("TARGET", targetUrl.toEncoded());
    settings().setValue("update/updateUrl", server.url());
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    QStringList seen;
    ModalResponder responder(recordModals(&seen));
    // If no warning matching the whole anchored pattern is logged, QTest fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + logged + "$"));
    checker.checkUpdate(manual);
    // 10 s leaves time for the TLS handshake to fail.
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isBusy(), 10000);
    QTRY_COMPARE(seen, manual ? QStringList{"The update server could not be reached."} : QStringList());
    QCOMPARE(server.requests, 1);
    // The http redirect is not followed, and a Garbage target never counts a request.
    QCOMPARE(target.requests, 0);
    // Nothing was offered, so the last offered version stays 0.
    QCOMPARE(checker.lastOffered().version, quint64(0));
}

void TestUpdateChecker::redirectPolicy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("hop");
    QTest::addColumn<bool>("followed");
    // hop MaxRedirects is still followed and MaxRedirects + 1 is not.
    const int last = UpdateChecker::MaxRedirects;
    QTest::newRow("https") << "https://corvanta.example/ver-update.txt" << 1 << true;
    QTest::newRow("https, the last hop allowed") << "https://corvanta.example/ver-update.txt" << last << true;
    QTest::newRow("https, one hop too many") << "https://corvanta.example/ver-update.txt" << last + 1 << false;
    QTest::newRow("http") << "http://corvanta.example/ver-update.txt" << 1 << false;
    // Unlike links in the notice, a redirect to http on this machine is refused.
    QTest::newRow("http to this machine") << "http://127.0.0.1:8080/ver-update.txt" << 1 << false;
    QTest::newRow("ftp") << "ftp://corvanta.example/ver-update.txt" << 1 << false;
    QTest::newRow("local file") << "file:///etc/passwd" << 1 << false;
}

void TestUpdateChecker::redirectPolicy()
{
    QFETCH(QString, target);
    QFETCH(int, hop);
    QFETCH(bool, followed);
    QVERIFY(UpdateChecker::MaxRedirects >= 2 && UpdateChecker::MaxRedirects <= 10);
    QCOMPARE(UpdateChecker::mayFollowRedirect(QUrl(target), hop), followed);
}

void TestUpdateChecker::checkGivesUpOnServer_data()
{
    QTest::addColumn<IndexServer::Answer>("answer");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("shown");

    // The time-out is long where the size limit is to end the check, short where the clock is.
    const QByteArray huge = index("2.9.5.100") + ";" + QByteArray(UpdateChecker::MaxIndexSize, 'x') + "\n";
    const QString unreadable = "The update information could not be read.";
    const QString late = "The update server did not answer in time.";
    using A = IndexServer::Answer;
    // Huge and endless bodies have to end as unreadable, not late: their 30 s timeout is far above
    // the 5 s wait below, so the size limit must stop them first.
    QTest::newRow("huge body, manual") << A::Whole << huge << 30000 << true << unreadable;
    QTest::newRow("huge body, automatic") << A::Whole << huge << 30000 << false << "";
    QTest::newRow("endless body, manual") << A::Endless << QByteArray() << 30000 << true << unreadable;
    QTest::newRow("endless body, automatic") << A::Endless << QByteArray() << 30000 << false << "";
    // With a 300 ms timeout, a silent server and a trickle of about 15 bytes both end as late.
    QTest::newRow("no answer, manual") << A::None << QByteArray() << 300 << true << late;
    QTest::newRow("no answer, automatic") << A::None << QByteArray() << 300 << false << "";
    QTest::newRow("slow body, manual") << A::Trickle << QByteArray() << 300 << true << late;
}

void TestUpdateChecker::checkGivesUpOnServer()
{
    QFETCH(IndexServer::Answer, answer);
    QFETCH(QByteArray, body);
    QFETCH(int, timeoutMs);
    QFETCH(bool, manual);
    QFETCH(QString, shown);

    IndexServer server;
    server.answer = answer;
    server.body = body;
    settings().setValue("update/updateUrl", server.url());
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    checker.setRequestTimeout(timeoutMs);
    QStringList seen;
    ModalResponder responder(recordModals(&seen));
    checker.checkUpdate(manual);
    // 5 s is far under the 30 s timeout rows, so those pass only if the size limit aborted the
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isBusy(), 5000);
    QTRY_COMPARE(seen, shown.isEmpty() ? QStringList() : QStringList{shown});
    QCOMPARE(server.requests, 1);

    // idle again: the next check is not dropped
    server.answer = IndexServer::Answer::Whole;
    server.body = index("2.9.4.20907");
    checker.checkUpdate(true);
    QTRY_VERIFY(!checker.isBusy());
    // Automatic rows showed nothing before, so the No updates box is the first entry; manual rows
    // have it second.
    QTRY_COMPARE(seen.size(), shown.isEmpty() ? 1 : 2);
    QCOMPARE(seen.last(), QString("No updates available"));
    QCOMPARE(server.requests, 2);
}

void TestUpdateChecker::manualCheckRestartsAStuckOne()
{
    IndexServer server;
    server.answer = IndexServer::Answer::None;
    settings().setValue("update/updateUrl", server.url());
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    QStringList seen;
    ModalResponder responder(recordModals(&seen));
    // The None server keeps the first request open and unanswered, so the check stays busy.
    checker.checkUpdate(false);
    QTRY_COMPARE(server.requests, 1);
    checker.checkUpdate(false);  // an automatic one leaves it waiting
    // After 50 ms there is still one request: the second automatic call sent nothing.
    QTest::qWait(50);
    QCOMPARE(server.requests, 1);
    QVERIFY(checker.isBusy());

    server.answer = IndexServer::Answer::Whole;
    server.body = index("2.9.4.20907");
    // Unlike the automatic call, a manual check while busy drops the stuck request and sends a new
    // one, which now gets a whole same-version answer.
    checker.checkUpdate(true);
    QTRY_VERIFY(!checker.isBusy());
    QTRY_COMPARE(seen, QStringList{"No updates available"});
    QCOMPARE(server.requests, 2);
}

void TestUpdateChecker::serializedValuesAreNeverDecoded_data()
{
    QTest::addColumn<QByteArray>("line");  // added to the package of a newer version
    QTest::addColumn<bool>("manual");

    // Qt's reader recurses once per level: this one ran out of stack
    const QByteArray nested = "critical=@Variant(" + iniEscaped(nestedList(30000)) + ")\n";
    QTest::newRow("a list nested 30000 levels deep, automatic") << nested << false;
    QTest::newRow("a list nested 30000 levels deep, manual") << nested << true;
    // Qt decoded the whole picture (a gigabyte) at every check
    const QByteArray picture = serialized(QMetaType::QImage, [](QDataStream& stream) {
        stream << qint32(1);
        const QByteArray png = testsupport::largePng(16000, 16000, false);
        stream.writeRawData(png.constData(), png.size());
    });
    QTest::newRow("a picture") << "critical=@Variant(" + iniEscaped(picture) + ")\n" << true;
    // Even a harmless number has to be refused: no @Variant value is decoded at all.
    QTest::newRow("a number") << "critical=@Variant(" + iniEscaped(serialized(QMetaType::Int, [](QDataStream& stream) {
        stream << qint32(1);
    })) + ")\n" << true;
    // The leading character of @Variant is written as an escape, so looking at the raw text alone
    // would miss it.
    QTest::newRow("spelled with an escape") << "critical=\\x40Variant(" + iniEscaped(nestedList(3)) + ")\n" << true;
    // A quoted list entry also unescapes to a serialized value, here inside the os list.
    QTest::newRow("in quotes, in a list") << "os=linux, \"@Variant(" + iniEscaped(nestedList(3)) + ")\"\n" << true;
    // Other @ forms that QSettings turns into typed values are refused too.
    QTest::newRow("a byte array") << QByteArray("name=@ByteArray(Lumora)\n") << true;
    QTest::newRow("a rectangle") << QByteArray("name=@Rect(1 2 3 4)\n") << true;
}

void TestUpdateChecker::serializedValuesAreNeverDecoded()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, manual);

    // the index passes through a temporary file: none may stay behind
    QTemporaryDir temporaryFolder;
    // On Unix, QDir::tempPath follows TMPDIR, so temporary files from the check land in a fresh
    // folder that can be listed afterwards.
    const QByteArray previousTemporaryFolder = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder.path()));
    IndexServer server;
    server.body = index("2.9.5.100") + line;
    // The body has to stay under the size limit, or it would be refused for its size and the
    // decoding rule would go untested.
    QVERIFY(server.body.size() < UpdateChecker::MaxIndexSize);
    settings().setValue("update/updateUrl", server.url());
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    QStringList seen;
    ModalResponder responder(recordModals(&seen));
    checker.checkUpdate(manual);
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isBusy(), 20000);
    // A null value means TMPDIR was unset before, so it is removed rather than set to empty.
    if (previousTemporaryFolder.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previousTemporaryFolder);
    QTRY_COMPARE(seen, manual ? QStringList{"The update information could not be read."} : QStringList());
    QCOMPARE(server.requests, 1);
    QCOMPARE(checker.lastOffered().version, quint64(0));
    // Hidden entries count too, so even a leftover dot-file fails the test.
    QCOMPARE(QDir(temporaryFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestUpdateChecker::encodedIndexIsRefusedBeforeUnpacking()
{
    // 256 MiB of zeros packed to a few hundred KiB, sent although the check asks for the index as it is
    QByteArray packed;
    {
        const QByteArray zeros(256 * 1024 * 1024, '\0');
        // qCompress puts a 4-byte length in front; mid(4) drops it.
        packed = qCompress(zeros, 9).mid(4);  // the zlib stream that "deflate" stands for
    }
    // The packed body is under the limit, so only refusing the encoding, not the size check, keeps
    // 256 MiB of zeros out of memory.
    QVERIFY(packed.size() < UpdateChecker::MaxIndexSize);
    IndexServer server;
    server.body = packed;
    // Sent although the request asks for identity, to show the checker does not inflate it anyway.
    server.extraHeaders = "Content-Encoding: deflate\r\n";
    settings().setValue("update/updateUrl", server.url());
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    QStringList seen;
    ModalResponder responder(recordModals(&seen));

    // The peak is reset just before the check, so the growth measured is this check's alone;
    // without /proc this fails.
    QVERIFY(resetPeakMemory());
    const qint64 before = peakMemoryKiB();
    QVERIFY(before > 0);
    checker.checkUpdate(true);
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isBusy(), 20000);
    QTRY_COMPARE(seen, QStringList{"The update information could not be read."});
    const qint64 grownKiB = peakMemoryKiB() - before;
    // 64 MiB is a quarter of the 256 MiB that an inflated body would take.
    QVERIFY2(grownKiB < 64 * 1024, qPrintable(QString("the check took %1 KiB more").arg(grownKiB)));
    // Exactly one request, so no retry happened.
    QCOMPARE(server.heads.size(), 1);
    QVERIFY2(server.heads.first().contains("\r\naccept-encoding: identity\r\n"), server.heads.first().constData());
}

void TestUpdateChecker::chunkedIndexIsCutAtTheLimit()
{
    // Without a length the size is known only as the body comes; Qt's own reading must stop too.
    constexpr qint64 Bound = 300 * 1024 * 1024;
    ChunkedJunkServer server(Bound);
    settings().setValue("update/updateUrl", server.url());
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    // A long timeout, so the size limit rather than the clock ends the check.
    checker.setRequestTimeout(60000);
    QStringList seen;
    ModalResponder responder(recordModals(&seen));

    QVERIFY(resetPeakMemory());
    const qint64 before = peakMemoryKiB();
    QVERIFY(before > 0);
    // The warning names the limit in bytes and has to be logged exactly, or the test fails.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(QString("Update check: the index is larger than %1 bytes").arg(UpdateChecker::MaxIndexSize)));
    checker.checkUpdate(true);
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isBusy(), 60000);
    QTRY_COMPARE(seen, QStringList{"The update information could not be read."});
    // what was taken off the wire before the abort reached the network thread counts too
    QTRY_VERIFY_WITH_TIMEOUT(server.isFinished(), 20000);
    const qint64 grownKiB = peakMemoryKiB() - before;
    QVERIFY2(grownKiB < 64 * 1024, qPrintable(QString("the check took %1 KiB more").arg(grownKiB)));
    // Because the server waits for each chunk to drain, sent() below 300 MiB shows that the client
    // stopped reading before the end.
    QVERIFY2(server.sent() < Bound, "the whole answer was read");
}

void TestUpdateChecker::noticeStoresTheChoice_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("disableUpdates");
    QTest::addColumn<QString>("skipped");
    // The earlier skip is replaced either way: later and disable store 0, and skip stores the
    // offered version.
    QTest::newRow("remind later clears a skip") << "laterRadioButton" << false << "0";
    QTest::newRow("skip this version") << "skipRadioButton" << false << "2.9.5.100";
    QTest::newRow("stop notifying") << "disableRadioButton" << true << "0";
}

void TestUpdateChecker::noticeStoresTheChoice()
{
    QFETCH(QString, choice);
    QFETCH(bool, disableUpdates);
    QFETCH(QString, skipped);

    IndexServer server;
    server.body = index("2.9.5.100");
    settings().setValue("update/updateUrl", server.url());
    // An older version is skipped, so the newer offer is still shown and the choice overwrites the
    // skip.
    settings().setValue("update/disableSpecificUpdate", "2.9.4.30000");
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    QString header;
    // The notice is closed through closeButton after the row's radio button is picked, so the
    // choice is stored, unlike the rejects in other tests.
    ModalResponder responder([&](QWidget* modal) {
        header = modal->findChild<QLabel*>("headerLabel")->text();
        modal->findChild<QRadioButton*>(choice)->click();
        modal->findChild<QPushButton*>("closeButton")->click();
    });
    checker.checkUpdate(false);
    QTRY_VERIFY(!checker.isBusy());
    QVERIFY(header.contains("New version of the product (Lumora 2.9.5.100) is available"));
    QCOMPARE(settings().value("update/disableUpdates").toBool(), disableUpdates);
    QCOMPARE(settings().value("update/disableSpecificUpdate").toString(), skipped);
    // The update stays reported as available whichever choice was made.
    QVERIFY(checker.isUpdateAvaliable());
}

void TestUpdateChecker::checkWhileBusyIsDropped()
{
    IndexServer server;
    server.body = index("2.9.5");
    settings().setValue("update/updateUrl", server.url());
    UpdateChecker checker("LumoraHD", QString());
    checker.setSettings(m_settings.get());
    int notices = 0;
    // Runs while the notice is modal: the manual check from inside it has to be dropped, and a
    // timer owned by the notice rejects it 50 ms later.
    ModalResponder responder([&](QWidget* modal) {
        ++notices;
        checker.checkUpdate(true);  // while the notice is open
        QTimer::singleShot(50, modal, [modal] { static_cast<QDialog*>(modal)->reject(); });
    });
    checker.checkUpdate(false);
    checker.checkUpdate(false);  // while the request is in flight
    QTRY_VERIFY(!checker.isBusy());
    // One request and one notice: both extra calls were dropped, the manual one included, unlike a
    // manual check against a stuck request.
    QTest::qWait(50);
    QCOMPARE(server.requests, 1);
    QCOMPARE(notices, 1);

    // Idle again: the next check runs, and an unset address is reported to the user only.
    settings().setValue("update/updateUrl", QString());
    // An empty updateUrl leaves the checker unconfigured.
    QVERIFY(!checker.isConfigured());
    QString text;
    ModalResponder boxes([&text](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    // An automatic check without an address shows nothing.
    checker.checkUpdate(false);
    QTest::qWait(50);
    QVERIFY(text.isEmpty());
    // The comparison right after the call shows the box appeared and was answered during
    // checkUpdate itself.
    checker.checkUpdate(true);
    QCOMPARE(text, QString("Checking for updates is off: no update address is set."));
    // Neither call sent a request.
    QCOMPARE(server.requests, 1);
}

void TestUpdateChecker::linkOpensAndClosesWithoutStoring()
{
    settings().setValue("update/disableSpecificUpdate", "2.9.4.30000");
    // The third argument is how the notice opens links; here links go through QDesktopServices
    // into recordUrl.
    UpdateNotificationForm notice(nullptr, m_settings.get(), [](const QUrl& url) { QDesktopServices::openUrl(url); });
    UpdateVersionInfo info;
    info.version = UpdateChecker::packVersion("2.9.5.1");
    info.installationUrl = "https://corvanta.example/get";
    notice.setInfo(info);
    // Disable is checked before the click, so storing the choice on close would turn updates off;
    // the checks below show that nothing is stored.
    notice.findChild<QRadioButton*>("disableRadioButton")->setChecked(true);
    notice.show();
    auto* label = notice.findChild<QLabel*>("downloadLabel");
    emit label->linkActivated("https://corvanta.example/get");
    QCOMPARE(m_opened, QList<QUrl>{QUrl("https://corvanta.example/get")});
    // Following the download link closes the notice as rejected.
    QVERIFY(!notice.isVisible());
    QCOMPARE(notice.result(), int(QDialog::Rejected));
    QVERIFY(!settings().contains("update/disableUpdates"));
    QCOMPARE(settings().value("update/disableSpecificUpdate").toString(), QString("2.9.4.30000"));
}

void TestUpdateChecker::noticeOffersOnlySafeLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("offered");
    QTest::newRow("https") << "https://corvanta.example/get?a=1&b=2" << true;
    // Plain http is offered only for 127.0.0.1.
    QTest::newRow("http to this machine") << "http://127.0.0.1:8080/get" << true;
    QTest::newRow("plain http") << "http://corvanta.example/get" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    // A quote and markup in the URL get the link refused outright rather than escaped.
    QTest::newRow("markup in the link") << "https://corvanta.example/\"><b>x</b>" << false;
}

void TestUpdateChecker::noticeOffersOnlySafeLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, offered);
    UpdateNotificationForm notice(nullptr, m_settings.get(), [](const QUrl& url) { QDesktopServices::openUrl(url); });
    UpdateVersionInfo info;
    info.version = UpdateChecker::packVersion("2.9.5.1");
    info.installationUrl = link;
    info.versionInfoUrl = link;
    notice.setInfo(info);
    for (const char* name : {"downloadLabel", "verInfoLabel"}) {
        auto* label = notice.findChild<QLabel*>(name);
        // Each link label is hidden exactly when its link is refused.
        QCOMPARE(!label->isHidden(), offered);
        // The label holds the HTML-escaped link, so the & in the https row appears as &amp;.
        QCOMPARE(label->text().contains(link.toHtmlEscaped()), offered);
        // No row may place a bold element in the label.
        QVERIFY(!label->text().contains("<b>x"));
    }
    // A link from anywhere else is not opened either.
    emit notice.findChild<QLabel*>("verInfoLabel")->linkActivated(link);
    QCOMPARE(m_opened.size(), offered ? 1 : 0);
}

void TestUpdateChecker::noticeFallsBackToVersionAndLandingPage()
{
    // An empty opener, since no link is activated here.
    UpdateNotificationForm notice(nullptr, m_settings.get(), {});
    UpdateVersionInfo info;
    // Without a name, the header shows the unpacked version in parentheses.
    info.version = UpdateChecker::packVersion("2.10.0.5");
    info.landingPageUrl = "https://corvanta.example/news";
    notice.setInfo(info);
    QVERIFY(notice.findChild<QLabel*>("headerLabel")->text().contains("(2.10.0.5)"));
    // Without installation or version-info links, both labels point at the landing page.
    QVERIFY(notice.findChild<QLabel*>("downloadLabel")->text().contains("href=\"https://corvanta.example/news\""));
    QVERIFY(notice.findChild<QLabel*>("verInfoLabel")->text().contains("href=\"https://corvanta.example/news\""));
    QCOMPARE(notice.windowTitle(), QString("New version of the product is available"));
    QCOMPARE(notice.size(), QSize(440, 280));
}

// The moc output is included because the Q_OBJECT classes are declared in this .cpp file.
LUMORA_TEST_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
