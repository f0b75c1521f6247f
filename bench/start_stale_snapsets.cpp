// The program's start with 2,000 stale names in the settings' list of snap-set files being written
// (names whose files are gone, as crashes and removed files leave them) against a start with an
// empty list. Each start is the real one, in a child process with a home of its own and the
// virtual devices: the application object's construction, which loads the settings and recovers
// the listed sets, up to the main window shown. Shows the bytes each start wrote (/proc/self/io)
// and its time, the medians of several starts of each kind, taken in turns.
//
// Goals: the stale names cost less than 1 MB of writes and 500 ms until the window shows (a busy
// machine moves single starts by a hundred milliseconds or more, either way).
//
//   start_stale_snapsets [--quick]     --quick: 3 starts of each kind instead of 7

#include "tests/support/processio.h"
#include "app/corvantaapplication.h"
#include "bench/benchsupport.h"
#include "capture/virtualdevices.h"
#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <QtPlugin>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// ".icon-pack" icons of the theme, as the program's own main imports them.
Q_IMPORT_PLUGIN(IconPackPlugin)

namespace {

constexpr int StaleNames = 2000;
constexpr qint64 GoalExtraBytes = qint64(1) << 20;
constexpr double GoalExtraMs = 500;
constexpr int ChildLimitMs = 300000;

const char StartArgument[] = "--start-until-shown";

// What one start took, until the application object was built and until its window showed.
struct Start {
    double constructedMs = 0;
    double shownMs = 0;
    qint64 constructedBytes = 0;
    qint64 shownBytes = 0;
};

// The child: the program's start as main() makes it, ended at once when the window shows, saying
// "shown <ms built> <ms shown> <bytes built> <bytes shown>".
int startUntilShown()
{
    QElapsedTimer clock;
    clock.start();
    bench::hideDebugMessages(bench::InfoMessages::Hidden);
    QCoreApplication::setOrganizationName(QStringLiteral("CorvantaUSA"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("corvantausa.invalid"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora HD Viewer"));
    static char program[] = "lumora";
    static char* arguments[] = {program, nullptr};
    std::unique_ptr<CorvantaApplication> app = CorvantaApplication::createSingle(1, arguments);
    Start start;
    start.constructedMs = clock.nsecsElapsed() / 1e6;
    start.constructedBytes = testsupport::bytesWrittenByThisProcess();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!app->_mainWindow || !app->_mainWindow->isVisible())
            return;
        start.shownMs = clock.nsecsElapsed() / 1e6;
        start.shownBytes = testsupport::bytesWrittenByThisProcess();
        std::printf("shown %.1f %.1f %lld %lld\n", start.constructedMs, start.shownMs, static_cast<long long>(start.constructedBytes),
            static_cast<long long>(start.shownBytes));
        std::fflush(stdout);
        // What the program does after its window showed is no part of its start.
        std::_Exit(0);
    });
    poll.start(1);
    app->run();
    return 1;
}

// A home of its own for one child, with the settings of a user who has chosen a camera and seen
// what is new, and `staleNames` names of vanished snap-set files listed.
bool prepareHome(const QTemporaryDir& home, int staleNames, QProcessEnvironment* environment)
{
    *environment = QProcessEnvironment::systemEnvironment();
    environment->insert(QStringLiteral("HOME"), home.path());
    const QStringList folders{".config", ".local/share", ".cache", ".runtime", "Documents", "Pictures", "Videos"};
    for (const QString& folder : folders) {
        if (!QDir(home.path()).mkpath(folder))
            return false;
    }
    QFile::setPermissions(home.filePath(".runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment->insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(".config"));
    environment->insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(".local/share"));
    environment->insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(".cache"));
    environment->insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(".runtime"));
    environment->insert(QStringLiteral("LUMORA_VIRTUAL_DEVICES"), QStringLiteral("1"));
    environment->insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString configFolder = home.filePath(QStringLiteral(".config/CorvantaUSA/Lumora HD Viewer"));
    if (!QDir().mkpath(configFolder))
        return false;
    QSettings settings(configFolder + QLatin1Char('/') + AppSettings::ConfigFileName, QSettings::IniFormat);
    settings.setValue(settingsKey(SGroup::Update, SKey::WhatsNewVersion), 1);
    settings.setValue(settingsKey(SGroup::MainCamera, SKey::CameraIdentifier), VirtualDevices::DocumentCameraId);
    settings.setValue(settingsKey(SGroup::MainCamera, SKey::CameraName), VirtualDevices::DocumentCameraName);
    settings.setValue(settingsKey(SGroup::MainCamera, SKey::Resolution), QSize(1280, 720));
    QStringList stale;
    const QDir sets(home.filePath(QStringLiteral("Pictures/Lumora HD Viewer")));
    for (int n = 0; n < staleNames; ++n)
        stale << sets.filePath(QStringLiteral(".Class_20240131_%1.pdf.Ab12Cd.partial").arg(n, 6, 10, QLatin1Char('0')));
    if (!stale.isEmpty())
        settings.setValue(settingsKey(SGroup::SnapSetFile, SKey::PartialFiles), stale);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool startOnce(int staleNames, Start* start)
{
    QTemporaryDir home;
    QProcessEnvironment environment;
    if (!home.isValid() || !prepareHome(home, staleNames, &environment)) {
        std::fprintf(stderr, "could not prepare a home for the program\n");
        return false;
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StartArgument)});
    if (!child.waitForFinished(ChildLimitMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the program's start did not end with its window shown\n");
        child.kill();
        child.waitForFinished();
        return false;
    }
    const QStringList said = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (said.size() != 5 || said.first() != QLatin1String("shown")) {
        std::fprintf(stderr, "the program said: %s\n", qPrintable(said.join(QLatin1Char(' '))));
        return false;
    }
    start->constructedMs = said[1].toDouble();
    start->shownMs = said[2].toDouble();
    start->constructedBytes = said[3].toLongLong();
    start->shownBytes = said[4].toLongLong();
    return true;
}

struct Medians {
    double constructedMs;
    double shownMs;
    double constructedBytes;
    double shownBytes;
};

Medians medians(const std::vector<Start>& starts)
{
    std::vector<double> constructedMs, shownMs, constructedBytes, shownBytes;
    for (const Start& start : starts) {
        constructedMs.push_back(start.constructedMs);
        shownMs.push_back(start.shownMs);
        constructedBytes.push_back(double(start.constructedBytes));
        shownBytes.push_back(double(start.shownBytes));
    }
    return {bench::median(constructedMs), bench::median(shownMs), bench::median(constructedBytes), bench::median(shownBytes)};
}

void print(const char* what, const Medians& figures)
{
    std::printf("%-30s built after %7.1f ms, window after %7.1f ms; wrote %9.1f KB until built, %9.1f KB until shown\n",
        what, figures.constructedMs, figures.shownMs, figures.constructedBytes / 1024, figures.shownBytes / 1024);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], StartArgument) == 0)
        return startUntilShown();
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const int starts = quick ? 3 : 7;
    if (testsupport::bytesWrittenByThisProcess() < 0) {
        std::fprintf(stderr, "no count of the bytes written in /proc/self/io\n");
        return 1;
    }

    std::vector<Start> empty;
    std::vector<Start> stale;
    for (int round = 0; round < starts; ++round) {
        Start start;
        if (!startOnce(0, &start))
            return 1;
        empty.push_back(start);
        if (!startOnce(StaleNames, &start))
            return 1;
        stale.push_back(start);
        std::printf("start %d: empty list %.1f ms, %.1f KB; %d stale names %.1f ms, %.1f KB\n", round + 1,
            empty.back().shownMs, empty.back().shownBytes / 1024.0, StaleNames, stale.back().shownMs,
            stale.back().shownBytes / 1024.0);
    }

    const Medians withoutNames = medians(empty);
    const Medians withNames = medians(stale);
    std::printf("medians of %d starts each:\n", starts);
    print("empty list:", withoutNames);
    print(qPrintable(QStringLiteral("%1 stale names:").arg(StaleNames)), withNames);
    const double extraBytes = withNames.shownBytes - withoutNames.shownBytes;
    const double extraMs = withNames.shownMs - withoutNames.shownMs;
    std::printf("the stale names cost %.1f KB of writes (%.1f KB until built) and %.1f ms (%.1f ms until built)\n",
        extraBytes / 1024, (withNames.constructedBytes - withoutNames.constructedBytes) / 1024, extraMs,
        withNames.constructedMs - withoutNames.constructedMs);

    const bool bytesMet = extraBytes < double(GoalExtraBytes);
    const bool timeMet = extraMs < GoalExtraMs;
    std::printf("goal: extra writes under %lld KB: %s; extra time under %.0f ms: %s\n",
        static_cast<long long>(GoalExtraBytes / 1024), bytesMet ? "met" : "MISSED", GoalExtraMs, timeMet ? "met" : "MISSED");
    return bytesMet && timeMet ? 0 : 1;
}
