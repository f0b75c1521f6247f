// Feeds INI text through the settings start-up, once as the user's config2.ini and once as the
// administrator's defaults.ini, with the built-in defaults and their range checks. It stops on
// a crash, on a setting with a built-in default that holds a value unfit for it after a start,
// on a user file moved aside that does not hold the input, and on a second start that changes
// the file again. The program's own messages are dropped unless FUZZ_VERBOSE is set.

#include "core/appsettings.h"
#include "core/settingsdefaults.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* workFolder = nullptr;
int runs = 0;

void filterMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void checkEverySettingFits(const AppSettings& settings, const char* when)
{
    const QSettings& store = *settings.settings();
    const QStringList keys = builtInSettingKeys();
    for (const QString& key : keys) {
        const int slash = key.indexOf(QLatin1Char('/'));
        const QVariant value = store.value(key);
        const QString problem = settingValueProblem(key.left(slash), key.mid(slash + 1), value);
        if (!problem.isEmpty())
            fail(when, QStringLiteral("%1 holds \"%2\", which %3").arg(key, settingValueText(value), problem));
    }
}

// A value as its text, or its stored bytes where it has no text: the same before and after it
// went through the file, and equal to itself even when it holds a NaN.
QString fingerprint(const QVariant& value)
{
    QVariant text = value;
    if (value.userType() != QMetaType::QByteArray && text.convert(QMetaType::QString))
        return QStringLiteral("text ") + text.toString();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QStringLiteral("bytes ") + QString::fromLatin1(bytes.toHex());
}

// Every setting but those written at every start, which an administrator's value replaces for
// one start only.
QMap<QString, QString> lasting(const AppSettings& settings)
{
    static const QStringList writtenAlways{"global/version", "mask/size", "mask/enabled"};
    QMap<QString, QString> values;
    const QStringList keys = settings.settings()->allKeys();
    for (const QString& key : keys) {
        if (!writtenAlways.contains(key))
            values.insert(key, fingerprint(settings.settings()->value(key)));
    }
    return values;
}

QString differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList lines;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        if (before.value(key) != after.value(key))
            lines << QStringLiteral("%1: %2 -> %3").arg(key, before.value(key).left(200), after.value(key).left(200));
    }
    return lines.join(QLatin1Char('\n'));
}

void start(const QByteArray& ini, bool asAdministrator)
{
    // a folder per start: QSettings keeps a parsed file for its name, size and time
    const QString folder = workFolder->filePath(QString::number(++runs));
    const QString configFolder = folder + QStringLiteral("/config");
    const QString userFile = configFolder + QStringLiteral("/config2.ini");
    const QString defaultsFile = folder + QStringLiteral("/defaults.ini");
    const QString legacyFolder = folder + QStringLiteral("/legacy");
    if (!writeFile(asAdministrator ? defaultsFile : userFile, ini))
        fail("set-up", QStringLiteral("cannot write into %1").arg(folder));

    auto settings = AppSettings::initialize(configFolder, legacyFolder, defaultsFile, nullptr);
    checkEverySettingFits(*settings, "first start");
    const auto afterFirst = lasting(*settings);
    settings.reset();
    const QString aside = userFile + QStringLiteral(".bad");
    if (!asAdministrator && QFileInfo::exists(aside) && readFile(aside) != ini)
        fail("first start", QStringLiteral("the file moved aside does not hold the input"));

    // QSettings reports a format error only when it parses, and it parses a file once per name,
    // size and time: the second start reads the administrator's file under a new name.
    const QString defaultsAgain = folder + QStringLiteral("/defaults-again.ini");
    if (asAdministrator && !QFile::copy(defaultsFile, defaultsAgain))
        fail("set-up", QStringLiteral("cannot copy %1").arg(defaultsFile));
    settings = AppSettings::initialize(configFolder, legacyFolder, defaultsAgain, nullptr);
    checkEverySettingFits(*settings, "second start");
    const auto afterSecond = lasting(*settings);
    settings.reset();
    if (afterSecond != afterFirst)
        fail("second start", QStringLiteral("changed settings again:\n") + differences(afterFirst, afterSecond));

    QDir(folder).removeRecursively();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // a home of its own, so that the folders in the defaults and all writes stay in it
    static QTemporaryDir home;
    const QByteArray path = QFile::encodeName(home.path());
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    // Qt gets an argument vector of its own: libFuzzer's flags are none of its business
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    // The program reads its settings under a QGuiApplication, which a value of a picture type
    // (QPixmap, QBitmap, QCursor) needs to be made at all; never destroyed: the platform's
    // screens it tears down at exit would count as leaks
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QGuiApplication(qtArgc, qtArgv);
    Q_UNUSED(application)
    qInstallMessageHandler(filterMessages);
    workFolder = new QTemporaryDir(home.filePath(QStringLiteral("runs")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray ini(reinterpret_cast<const char*>(data), int(size));
    start(ini, false);
    start(ini, true);
    return 0;
}
