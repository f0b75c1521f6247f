/*
 * Gives the process a temporary home: HOME and four XDG variables point into one temporary folder
 * whose subfolders are made first. The folder is held in a static pointer, so a second call keeps
 * the first folder, and it goes away when that pointer is destroyed at exit.
 */
#include "support/testenvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testsupport {

namespace {
std::unique_ptr<QTemporaryDir>& homeDir()
{
    // QTemporaryDir removes its folder when destroyed, which for this static is at exit.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
}  // namespace

void isolateHome()
{
    if (homeDir())
        return;
    homeDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumora-test-XXXXXX"));
    const QByteArray home = QFile::encodeName(homeDir()->path());
    const struct {
        const char* name;
        QByteArray value;
    } vars[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", home + "/.runtime"},
    };
    for (const auto& var : vars) {
        QDir().mkpath(QFile::decodeName(var.value));
        qputenv(var.name, var.value);
    }
    for (const char* folder : {"/Documents", "/Pictures", "/Videos"})
        QDir().mkpath(QFile::decodeName(home + folder));
    // Owner-only access (0700), which Qt's standard paths expect of a runtime folder and warn
    // about otherwise.
    QFile::setPermissions(QFile::decodeName(home + "/.runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A platform the caller already chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString homeFolder()
{
    return homeDir() ? homeDir()->path() : QString();
}

}  // namespace testsupport
