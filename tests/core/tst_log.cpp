#include "support/testmain.h"

#include "core/messagelog.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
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
    void fileNamedAfterFirstMessageAndTruncated();
    void logGoesWhereItCan_data();
    void logGoesWhereItCan();
    void linesStayWholeUnderConcurrentLogging();
    void handlerCreatesDocumentsFolder();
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
    QTest::newRow("--log=1") << QStringList{"lumora", "--log=1"} << QByteArray("-") << false;
    QTest::newRow("program named --log") << QStringList{"--log"} << QByteArray("-") << true;
    QTest::newRow("env 1") << QStringList{"lumora"} << QByteArray("1") << true;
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
    std::vector<QByteArray> utf8;
    std::vector<const char*> argv;
    for (const QString& argument : arguments)
        utf8.push_back(argument.toUtf8());
    for (const QByteArray& argument : utf8)
        argv.push_back(argument.constData());
    QCOMPARE(isLogRequested(int(argv.size()), argv.data()), requested);
    qunsetenv("LUMORA_ENABLE_LOG");
}

void TestLog::lineFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("expected");

    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray() << 0 << QByteArray() << "Debug   : hello(?,0,?)\r\n";
    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray() << 0 << QByteArray() << "Warning : hello(?,0,?)\r\n";
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray() << 0 << QByteArray() << "Critical: hello(?,0,?)\r\n";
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

    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line,
        function.isNull() ? nullptr : function.constData(), nullptr);
    QCOMPARE(MessageLog::formatLine(QtMsgType(type), context, QStringLiteral("hello")), expected);
}

void TestLog::fileNamedAfterFirstMessageAndTruncated()
{
    QTemporaryDir folder;
    // A run that started in this second or the next left a file of the name this run picks.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime& time : {now, now.addSecs(1)}) {
        QFile old(folder.filePath("lumora_" + time.toString("yyMMdd-hhmmss") + ".txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older run's lines\r\n");
    }

    QStringList echoed;
    MessageLog log(folder.path(), folder.filePath("fallback"), [&echoed](const QString& line) { echoed << line; });
    QVERIFY(log.fileName().isEmpty());
    log.write(QtInfoMsg, QMessageLogContext(), QStringLiteral("first"));
    log.write(QtDebugMsg, QMessageLogContext(), QStringLiteral("second"));

    const QFileInfo info(log.fileName());
    QCOMPARE(info.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    QVERIFY2(QRegularExpression("^lumora_\\d{6}-\\d{6}\\.txt$").match(info.fileName()).hasMatch(),
        qPrintable(info.fileName()));
    QCOMPARE(readAll(log.fileName()),
        "Log file: " + log.fileName().toUtf8() + "(?,0,?)\r\nfirst(?,0,?)\r\nDebug   : second(?,0,?)\r\n");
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
    QVERIFY(QFile(parent.filePath("file")).open(QIODevice::WriteOnly));  // no folder can be made below a file
    const QString documents = parent.filePath(documentsCanBeMade ? "home/Documents" : "file/Documents");
    const QString fallback = parent.filePath(fallbackCanBeMade ? "data/lumora" : "file/data");
    QStringList echoed;
    MessageLog log(documents, fallback, [&echoed](const QString& line) { echoed << line; });
    log.write(QtWarningMsg, QMessageLogContext(), QStringLiteral("kept"));
    log.write(QtInfoMsg, QMessageLogContext(), QStringLiteral("also kept"));

    const QString expectedFolder = documentsCanBeMade ? documents : fallbackCanBeMade ? fallback : QString();
    if (expectedFolder.isEmpty())
        QCOMPARE(log.fileName(), QString());
    else
        QCOMPARE(QFileInfo(log.fileName()).path(), expectedFolder);
    const QStringList messages{"Warning : kept(?,0,?)", "also kept(?,0,?)"};
    if (!log.fileName().isEmpty()) {
        const QStringList lines = QString::fromUtf8(readAll(log.fileName())).split("\r\n");
        QCOMPARE(lines.size(), 4);  // the location, both messages, nothing after the last CR LF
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
        QVERIFY2(echoed[0].contains(fallbackCanBeMade ? log.fileName() : QString("stderr only")), qPrintable(echoed[0]));
        QCOMPARE(echoed.mid(1), messages);
    }
}

void TestLog::linesStayWholeUnderConcurrentLogging()
{
    QTemporaryDir folder;
    MessageLog log(folder.path(), folder.filePath("fallback"));
    constexpr int Threads = 8;
    constexpr int LinesPerThread = 400;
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
    QList<QByteArray> lines = content.chopped(1).split('\n');
    QVERIFY(lines.takeFirst().startsWith("Log file: "));
    QCOMPARE(lines.size(), Threads * LinesPerThread);
    const QRegularExpression whole(
        QStringLiteral("^Debug   : t(\\d) n(\\d+) %1\\(\\?,0,\\?\\)\\r$").arg(filler));
    QSet<QString> seen;
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch match = whole.match(QString::fromUtf8(line));
        QVERIFY2(match.hasMatch(), line.constData());
        seen.insert(match.captured(1) + '/' + match.captured(2));
    }
    QCOMPARE(seen.size(), Threads * LinesPerThread);
}

void TestLog::handlerCreatesDocumentsFolder()
{
    QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QVERIFY(documents.removeRecursively());
    const QtMessageHandler previous = qInstallMessageHandler(txtMessageOutput);
    qWarning("from the handler");
    qInstallMessageHandler(previous);

    const QStringList logs = documents.entryList({"lumora_*.txt"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    const QList<QByteArray> lines = readAll(documents.filePath(logs.first())).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], "Log file: " + QFile::encodeName(documents.filePath(logs.first())) + "(?,0,?)\r");
    QVERIFY2(lines[1].startsWith("Warning : from the handler(") && lines[1].endsWith(")\r"), lines[1].constData());
}

LUMORA_TEST_MAIN(TestLog)
#include "tst_log.moc"
