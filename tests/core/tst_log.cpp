/*
 * Tests the program's logging. isLogRequested decides from the arguments and LUMORA_ENABLE_LOG
 * whether the log is on, and MessageLog::formatLine lays out each line. MessageLog picks a
 * timestamped file in a documents folder, falls back to a second folder, and otherwise falls back
 * to its echo callback alone, which it also uses to report the fallback. txtMessageOutput writes
 * through as a Qt message handler. Message routing with the log on or off is checked in child runs
 * of this same binary: the ranAsChild initializer takes over there, sends one message and exits,
 * and the parent reads the child's stderr and the log file in a temporary home.
 */
#include "support/testmain.h"

#include "core/corelog.h"
#include "core/messagelog.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Run as a child with LUMORA_LOG_CHILD_CATEGORY set, this program routes its messages as the
// program does at its start, sends one message of LUMORA_LOG_CHILD_TYPE in that category
// ("default": none) and ends, before any test runs.
const bool ranAsChild = [] {
    // Without the variable the initializer yields false and the binary runs its tests as usual.
    if (!qEnvironmentVariableIsSet("LUMORA_LOG_CHILD_CATEGORY"))
        return false;
    const QByteArray category = qgetenv("LUMORA_LOG_CHILD_CATEGORY");
    // An unset or non-numeric value gives 0, which is QtDebugMsg.
    const QtMsgType type = QtMsgType(qEnvironmentVariableIntValue("LUMORA_LOG_CHILD_TYPE"));
    // No arguments are passed, so only LUMORA_ENABLE_LOG, set or removed by the parent test,
    // decides whether the log is on.
    routeMessages(isLogRequested(0, nullptr));
    const char* const text = "the child's message";
    if (type == QtFatalMsg) {
        // qFatal aborts the process, so the parent expects a crash exit for this type instead of a
        // normal one.
        qFatal("%s", text);
    } else if (category == "default") {
        // A logger with no category sends the message in the category Qt calls "default".
        QMessageLogger().warning("%s", text);
    } else {
        // the program's own category as it is declared; another one as Qt makes it
        const QLoggingCategory otherCategory(category.constData());
        // Using lcCore itself means its own default enabling, and rules such as
        // lumora.core.debug=true, are what get tested.
        const QLoggingCategory& childCategory = category == lcCore().categoryName() ? lcCore() : otherCategory;
        switch (type) {
        case QtDebugMsg:
            qCDebug(childCategory, "%s", text);
            break;
        case QtCriticalMsg:
            qCCritical(childCategory, "%s", text);
            break;
        default:
            qCWarning(childCategory, "%s", text);
            break;
        }
    }
    std::fflush(stderr);
    // _Exit skips stdio flushing, atexit handlers and static destructors, so stderr is flushed by
    // hand first.
    std::_Exit(0);
}();

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so the comparisons fail instead of the
    // test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void logSwitch_data();
    void logSwitch();
    void lineFormat_data();
    void lineFormat();
    void fileNamedAfterFirstMessageBesideOtherRuns();
    void logGoesWhereItCan_data();
    void logGoesWhereItCan();
    void linesStayWholeUnderConcurrentLogging();
    void handlerCreatesDocumentsFolder();
    void messagesGoWhereTheLogSays_data();
    void messagesGoWhereTheLogSays();
};

void TestLog::logSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("environment");  // "-" leaves the variable unset
    QTest::addColumn<bool>("requested");

    QTest::newRow("nothing") << QStringList{"lumora"} << QByteArray("-") << false;
    QTest::newRow("--log") << QStringList{"lumora", "--log"} << QByteArray("-") << true;
    QTest::newRow("--LOG") << QStringList{"lumora", "--LOG"} << QByteArray("-") << true;
    QTest::newRow("--Log after others") << QStringList{"lumora", "-x", "--Log"} << QByteArray("-") << true;
    // Only the bare flag counts, in any letter case; a value attached with = turns it off.
    QTest::newRow("--log=1") << QStringList{"lumora", "--log=1"} << QByteArray("-") << false;
    // The first argument is checked too, so a program called --log has the log on.
    QTest::newRow("program named --log") << QStringList{"--log"} << QByteArray("-") << true;
    QTest::newRow("env 1") << QStringList{"lumora"} << QByteArray("1") << true;
    // The variable turns the log on only when it is exactly "1"; "yes", a trailing space or an
    // empty value do not.
    QTest::newRow("env yes") << QStringList{"lumora"} << QByteArray("yes") << false;
    QTest::newRow("env 1 with space") << QStringList{"lumora"} << QByteArray("1 ") << false;
    QTest::newRow("env empty") << QStringList{"lumora"} << QByteArray("") << false;
}

void TestLog::logSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, environment);
    QFETCH(bool, requested);

    if (environment == "-")
        qunsetenv("LUMORA_ENABLE_LOG");
    else
        qputenv("LUMORA_ENABLE_LOG", environment);
    // The UTF-8 copies are all made before any pointer is taken, so growing utf8 cannot leave argv
    // pointing into freed memory.
    std::vector<QByteArray> utf8;
    std::vector<const char*> argv;
    for (const QString& argument : arguments)
        utf8.push_back(argument.toUtf8());
    for (const QByteArray& argument : utf8)
        argv.push_back(argument.constData());
    QCOMPARE(isLogRequested(int(argv.size()), argv.data()), requested);
    // Unset again so later tests, and the child runs that copy this environment, do not inherit
    // it.
    qunsetenv("LUMORA_ENABLE_LOG");
}

void TestLog::lineFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("expected");

    // Each line is an eight-column type prefix, the text, then file, line and function in
    // parentheses with "?" for a null pointer, ending in CR LF.
    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray() << 0 << QByteArray() << "Debug   : hello(?,0,?)\r\n";
    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray() << 0 << QByteArray() << "Warning : hello(?,0,?)\r\n";
    QTest::newRow("critical")
        << int(QtCriticalMsg) << QByteArray() << 0 << QByteArray() << "Critical: hello(?,0,?)\r\n";
    // A fatal message is labelled "Error", and an info message at 343 gets no prefix at all.
    QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray() << 0 << QByteArray() << "Error   : hello(?,0,?)\r\n";
    QTest::newRow("info has no prefix") << int(QtInfoMsg) << QByteArray() << 0 << QByteArray() << "hello(?,0,?)\r\n";
    QTest::newRow("with location") << int(QtWarningMsg) << QByteArray("view.cpp") << 42 << QByteArray("void f()")
                                   << "Warning : hello(view.cpp,42,void f())\r\n";
}

void TestLog::lineFormat()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QByteArray, function);
    QFETCH(QString, expected);

    // Null arrays become null pointers, so formatLine sees a context without location, as in the
    // "?" rows.
    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line,
        function.isNull() ? nullptr : function.constData(), nullptr);
    QCOMPARE(MessageLog::formatLine(QtMsgType(type), context, QStringLiteral("hello")), expected);
}

void TestLog::fileNamedAfterFirstMessageBesideOtherRuns()
{
    QTemporaryDir folder;
    // Runs that started in this second or the next left files of the names these logs pick.
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray older = "an older run's lines\r\n";
    QStringList olderNames;
    // E.g. if now is 12:00:07 the files for :07 and :08 exist, so both logs must choose a name not
    // already taken.
    for (const QDateTime& time : {now, now.addSecs(1)}) {
        olderNames << "lumora_" + time.toString("yyMMdd-hhmmss") + ".txt";
        QFile old(folder.filePath(olderNames.last()));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(older);
    }

    // two runs starting at once, each still writing
    QStringList echoed;
    MessageLog log(folder.path(), folder.filePath("fallback"), [&echoed](const QString& line) { echoed << line; });
    MessageLog other(folder.path(), folder.filePath("fallback"), [&echoed](const QString& line) { echoed << line; });
    // No file exists before the first write; the name comes from the time of the first message.
    QVERIFY(log.fileName().isEmpty());
    log.write(QtInfoMsg, QMessageLogContext(), QStringLiteral("first"));
    other.write(QtWarningMsg, QMessageLogContext(), QStringLiteral("the other run's"));
    log.write(QtDebugMsg, QMessageLogContext(), QStringLiteral("second"));

    // A six-digit date, a six-digit time, and an optional numeric suffix that separates clashing
    // names.
    const QRegularExpression name("^lumora_(\\d{6}-\\d{6})(-\\d+)?\\.txt$");
    for (const MessageLog* run : {&log, &other}) {
        const QFileInfo info(run->fileName());
        QCOMPARE(info.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
        QVERIFY2(!olderNames.contains(info.fileName()), qPrintable(info.fileName()));
    }
    QVERIFY(log.fileName() != other.fileName());
    // The first line gives the file's own path, formatted like an info line with no prefix, before
    // the messages in order.
    QCOMPARE(readAll(log.fileName()),
        "Log file: " + log.fileName().toUtf8() + "(?,0,?)\r\nfirst(?,0,?)\r\nDebug   : second(?,0,?)\r\n");
    QCOMPARE(readAll(other.fileName()),
        "Log file: " + other.fileName().toUtf8() + "(?,0,?)\r\nWarning : the other run's(?,0,?)\r\n");
    for (const QString& oldName : qAsConst(olderNames))
        QCOMPARE(readAll(folder.filePath(oldName)), older);
    // Neither the echo callback nor the fallback folder is used while the documents folder works.
    QVERIFY2(echoed.isEmpty(), qPrintable(echoed.join('\n')));
    QVERIFY(!QFileInfo::exists(folder.filePath("fallback")));
}

void TestLog::logGoesWhereItCan_data()
{
    QTest::addColumn<bool>("documentsCanBeMade");
    QTest::addColumn<bool>("fallbackCanBeMade");

    QTest::newRow("missing documents folder is created") << true << true;
    QTest::newRow("documents folder cannot be made: data folder and stderr") << false << true;
    QTest::newRow("no folder can be made: stderr only") << false << false;
}

void TestLog::logGoesWhereItCan()
{
    QFETCH(bool, documentsCanBeMade);
    QFETCH(bool, fallbackCanBeMade);

    QTemporaryDir parent;
    // A plain file named "file" makes every folder path below it impossible to create.
    QVERIFY(QFile(parent.filePath("file")).open(QIODevice::WriteOnly));  // no folder can be made below a file
    const QString documents = parent.filePath(documentsCanBeMade ? "home/Documents" : "file/Documents");
    const QString fallback = parent.filePath(fallbackCanBeMade ? "data/lumora" : "file/data");
    QStringList echoed;
    MessageLog log(documents, fallback, [&echoed](const QString& line) { echoed << line; });
    log.write(QtWarningMsg, QMessageLogContext(), QStringLiteral("kept"));
    log.write(QtInfoMsg, QMessageLogContext(), QStringLiteral("also kept"));

    // The expected place follows the fallback order: documents, then the fallback folder, then no
    // file at all.
    const QString expectedFolder = documentsCanBeMade ? documents : fallbackCanBeMade ? fallback : QString();
    if (expectedFolder.isEmpty())
        QCOMPARE(log.fileName(), QString());
    else
        QCOMPARE(QFileInfo(log.fileName()).path(), expectedFolder);
    const QStringList messages{"Warning : kept(?,0,?)", "also kept(?,0,?)"};
    if (!log.fileName().isEmpty()) {
        const QStringList lines = QString::fromUtf8(readAll(log.fileName())).split("\r\n");
        // E.g. "Log file: …\r\nWarning : kept…\r\nalso kept…\r\n" splits into four parts, the last
        // one empty.
        QCOMPARE(lines.size(), 4);  // the location, both messages, nothing after the last CR LF
        // The first line may instead carry the location after other text, as when it also explains
        // the fallback.
        QVERIFY2(lines[0].startsWith("Log file: ") || lines[0].contains("; log file: "), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(log.fileName()), qPrintable(lines[0]));
        QCOMPARE(lines.mid(1, 2), messages);
    }
    if (documentsCanBeMade) {
        QVERIFY2(echoed.isEmpty(), qPrintable(echoed.join('\n')));
    } else {
        // stderr hears why and where, then every message
        QCOMPARE(echoed.size(), 3);
        QVERIFY2(echoed[0].contains(documents), qPrintable(echoed[0]));
        // With no folder at all, the echo line names "stderr only" instead of a path.
        QVERIFY2(echoed[0].contains(fallbackCanBeMade ? log.fileName() : QString("stderr only")), qPrintable(echoed[0]));
        QCOMPARE(echoed.mid(1), messages);
    }
}

void TestLog::linesStayWholeUnderConcurrentLogging()
{
    QTemporaryDir folder;
    // No echo callback is given, since the folder is writable.
    MessageLog log(folder.path(), folder.filePath("fallback"));
    constexpr int Threads = 8;
    constexpr int LinesPerThread = 400;
    // Long lines of 120 filler characters make any interleaving of two writes show up as a
    // malformed line.
    const QString filler(120, QLatin1Char('x'));

    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&log, &filler, t] {
            for (int i = 0; i < LinesPerThread; ++i)
                log.write(QtDebugMsg, QMessageLogContext(), QStringLiteral("t%1 n%2 %3").arg(t).arg(i).arg(filler));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    const QByteArray content = readAll(log.fileName());
    QVERIFY(content.endsWith("\r\n"));
    // Dropping the final '\n' and splitting on '\n' leaves each line ending in '\r', which the
    // pattern expects.
    QList<QByteArray> lines = content.chopped(1).split('\n');
    QVERIFY(lines.takeFirst().startsWith("Log file: "));
    // 8 threads times 400 lines gives 3200 message lines after the location line.
    QCOMPARE(lines.size(), Threads * LinesPerThread);
    const QRegularExpression whole(
        QStringLiteral("^Debug   : t(\\d) n(\\d+) %1\\(\\?,0,\\?\\)\\r$").arg(filler));
    QSet<QString> seen;
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch match = whole.match(QString::fromUtf8(line));
        QVERIFY2(match.hasMatch(), line.constData());
        seen.insert(match.captured(1) + '/' + match.captured(2));
    }
    // Every thread and number pair appears once, so no line was lost, merged or duplicated.
    QCOMPARE(seen.size(), Threads * LinesPerThread);
}

void TestLog::handlerCreatesDocumentsFolder()
{
    QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The folder is removed first so the handler must create it again.
    QVERIFY(documents.removeRecursively());
    const QtMessageHandler previous = qInstallMessageHandler(txtMessageOutput);
    qWarning("from the handler");
    // The previous handler is put back so later tests log as before.
    qInstallMessageHandler(previous);

    const QStringList logs = documents.entryList({"lumora_*.txt"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    const QList<QByteArray> lines = readAll(documents.filePath(logs.first())).split('\n');
    // Location line, the warning, and an empty part after the final '\n'.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "Log file: " + QFile::encodeName(documents.filePath(logs.first())) + "(?,0,?)\r");
    // The handler receives a real context, so only the start and end of the location are checked.
    QVERIFY2(lines[1].startsWith("Warning : from the handler(") && lines[1].endsWith(")\r"), lines[1].constData());
}

void TestLog::messagesGoWhereTheLogSays_data()
{
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("logOn");
    QTest::addColumn<QByteArray>("rules");  // QT_LOGGING_RULES; empty: unset
    QTest::addColumn<bool>("onStderr");
    QTest::addColumn<bool>("inLog");

    // With the log on, everything goes to the file, and a fatal message to stderr as well.
    QTest::newRow("own warning, log on")
        << QByteArray("lumora.app") << int(QtWarningMsg) << true << QByteArray() << false << true;
    QTest::newRow("own debug, log on")
        << QByteArray("lumora.core") << int(QtDebugMsg) << true << QByteArray() << false << true;
    QTest::newRow("X server error, log on")
        << QByteArray("qt.qpa.xcb") << int(QtWarningMsg) << true << QByteArray() << false << true;
    QTest::newRow("uncategorized, log on")
        << QByteArray("default") << int(QtWarningMsg) << true << QByteArray() << false << true;
    // A fatal message goes to the file and to stderr as well.
    QTest::newRow("fatal, log on") << QByteArray("default") << int(QtFatalMsg) << true << QByteArray() << true << true;
    // With it off, Qt writes them: every warning; the program's debug lines only when asked for.
    QTest::newRow("own warning, log off")
        << QByteArray("lumora.app") << int(QtWarningMsg) << false << QByteArray() << true << false;
    QTest::newRow("own critical, log off")
        << QByteArray("lumora.recording") << int(QtCriticalMsg) << false << QByteArray() << true << false;
    // Off by default, so neither Qt nor the file shows it.
    QTest::newRow("own debug, log off")
        << QByteArray("lumora.core") << int(QtDebugMsg) << false << QByteArray() << false << false;
    QTest::newRow("own debug asked for, log off")
        << QByteArray("lumora.core") << int(QtDebugMsg) << false << QByteArray("lumora.core.debug=true") << true << false;
    QTest::newRow("own debug asked for all, log off")
        << QByteArray("lumora.core") << int(QtDebugMsg) << false << QByteArray("lumora.*.debug=true") << true << false;
    QTest::newRow("X server error, log off")
        << QByteArray("qt.qpa.xcb") << int(QtWarningMsg) << false << QByteArray() << true << false;
    QTest::newRow("uncategorized, log off")
        << QByteArray("default") << int(QtWarningMsg) << false << QByteArray() << true << false;
    QTest::newRow("fatal, log off")
        << QByteArray("default") << int(QtFatalMsg) << false << QByteArray() << true << false;
}

void TestLog::messagesGoWhereTheLogSays()
{
    QFETCH(QByteArray, category);
    QFETCH(int, type);
    QFETCH(bool, logOn);
    QFETCH(QByteArray, rules);
    QFETCH(bool, onStderr);
    QFETCH(bool, inLog);

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    // Qt finds the documents and config folders through these, so the child's log lands in
    // home/Documents, where the test looks for it.
    environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    environment.remove("XDG_DOCUMENTS_DIR");
    if (rules.isEmpty())
        environment.remove("QT_LOGGING_RULES");
    else
        environment.insert("QT_LOGGING_RULES", QString::fromLatin1(rules));
    // Removed so an inherited pattern cannot change what the child prints on stderr.
    environment.remove("QT_MESSAGE_PATTERN");
    // Qt's own output then goes to stderr, where the parent reads it.
    environment.insert("QT_ASSUME_STDERR_HAS_CONSOLE", "1");
    environment.insert("LUMORA_LOG_CHILD_CATEGORY", QString::fromLatin1(category));
    environment.insert("LUMORA_LOG_CHILD_TYPE", QString::number(type));
    if (logOn)
        environment.insert("LUMORA_ENABLE_LOG", "1");
    else
        environment.remove("LUMORA_ENABLE_LOG");
    QProcess child;
    child.setProcessEnvironment(environment);
    // This same binary with no arguments; the child category variable makes ranAsChild take over
    // before any test runs.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
    const QByteArray errors = child.readAllStandardError();
    // Only a fatal message ends the child abnormally, through qFatal's abort.
    QCOMPARE(child.exitStatus() == QProcess::NormalExit, type != QtFatalMsg);
    QVERIFY2(errors.contains("the child's message") == onStderr, errors.constData());

    const QStringList logs = QDir(home.filePath("Documents")).entryList({"lumora_*.txt"}, QDir::Files);
    // With the log on the child writes exactly one file in the temporary home; with it off it
    // writes none.
    QCOMPARE(logs.size(), logOn ? 1 : 0);
    if (logOn) {
        const QByteArray log = readAll(home.filePath("Documents/" + logs.first()));
        QVERIFY2(log.contains("the child's message(") == inLog, log.constData());
    }
}

LUMORA_TEST_MAIN(TestLog)
#include "tst_log.moc"
