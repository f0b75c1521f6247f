// Feeds text through the update check's reading of a downloaded index: the guard, the INI
// parse and the lookup of this system's package. It stops on a crash, on a sanitizer report,
// on an answer that is neither a package nor an error, and on a second reading of the same
// text that answers differently. The program's own messages are dropped unless FUZZ_VERBOSE is
// set.

#include "app/updatechecker.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

UpdateChecker* checker = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct Reading
{
    UpdateVersionInfo info;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;

    bool operator==(const Reading& other) const
    {
        return info.version == other.info.version && info.name == other.info.name
            && info.critical == other.info.critical && info.published == other.info.published
            && info.landingPageUrl == other.info.landingPageUrl && info.versionInfoUrl == other.info.versionInfoUrl
            && info.installationUrl == other.info.installationUrl && error == other.error
            && errorText == other.errorText;
    }
};

Reading read(const QByteArray& text)
{
    Reading reading;
    reading.info = checker->readIndex(text, &reading.error, &reading.errorText);
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // Qt gets an argument vector of its own: libFuzzer's flags are none of its business
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QCoreApplication application(qtArgc, qtArgv);
    qInstallMessageHandler(filterMessages);
    checker = new UpdateChecker(QStringLiteral("LumoraHD"), QString(), &application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const Reading first = read(text);
    if ((first.error == QNetworkReply::NoError) != first.errorText.isEmpty())
        fail("an error without its text, or a text without its error");
    if (first.error != QNetworkReply::NoError && first.info.version != 0)
        fail("a refused index still gave a version");
    if (!(read(text) == first))
        fail("the same index read differently a second time");
    return 0;
}
