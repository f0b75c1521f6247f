/*
 * Opens the program's INI settings and fills in defaults. Before Qt parses a file, fileProblem()
 * opens it without blocking, reads at most MaxFileSize bytes, measures its serialized values and
 * then test-parses it; a settings file that fails is moved to a free .bad name or, when that is
 * impossible, replaced by an in-memory store. initialize() first copies a legacy file into the
 * config folder when none is there, then opens the settings, adds the built-in defaults, and lets
 * a checked administrator defaults file override user values only where its revision is higher.
 */
#include "core/appsettings.h"

#include "core/corelog.h"
#include "core/filemoves.h"
#include "core/inivaluescan.h"
#include "core/settingsdefaults.h"
#include "core/systemerror.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString AppSettings::ConfigFileName = QStringLiteral("config2.ini");
const QString AppSettings::DefaultsFileName = QStringLiteral("defaults.ini");

namespace __internal {
namespace {

const QString RevisionSuffix = QStringLiteral(".revision");

// Values with no faithful text form (points, byte arrays, lists) are compared and written as
// themselves; everything else as text.
bool hasTextForm(const QVariant& value)
{
    // A byte array converts to text, but not faithfully, so it is compared as itself.
    if (value.userType() == QMetaType::QByteArray)
        return false;
    QVariant text = value;
    // A conversion that fails means the type has no text form.
    return text.convert(QMetaType::QString);
}

// Moves path to the first free name of path.bad, path.bad.1, ...; an earlier copy is never
// replaced. Returns the new name, or an empty string with error set.
QString moveAside(const QString& path, QString* error)
{
    // Names tried in turn: path.bad, path.bad.1, path.bad.2 and so on, MaxAsideCopies names in
    // all.
    for (int copy = 0; copy < AppSettings::MaxAsideCopies; ++copy) {
        QString aside = path + QStringLiteral(".bad");
        if (copy > 0)
            aside += QLatin1Char('.') + QString::number(copy);
        if (filemoves::moveWithoutReplacing(path, aside))
            return aside;
        // A taken name shows as EEXIST (or ENOTEMPTY for a folder in the way) and the next name is
        // tried; any other error ends the search.
        if (errno != EEXIST && errno != ENOTEMPTY) {
            *error = systemErrorText(errno);
            return QString();
        }
    }
    *error = QStringLiteral("%1 earlier copies are in the way").arg(AppSettings::MaxAsideCopies);
    return QString();
}

// Opens path only when it is a regular file, never waiting for a FIFO's writer or a device.
// Returns the descriptor, or -1 with problem set.
int openRegularFile(const QString& path, QString* problem)
{
    // O_NONBLOCK keeps open() from waiting on a FIFO without a writer; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *problem = QStringLiteral("cannot be read (%1)").arg(systemErrorText(errno));
        return -1;
    }
    struct stat status;
    // fstat() on the descriptor checks the file actually opened, which may differ from the one
    // stat() saw by path.
    if (::fstat(fd, &status) != 0) {
        *problem = QStringLiteral("cannot be read (%1)").arg(systemErrorText(errno));
    } else if (!S_ISREG(status.st_mode)) {
        *problem = QStringLiteral("is not a regular file");
    } else if (status.st_size > AppSettings::MaxFileSize) {
        *problem = QStringLiteral("is larger than %1 bytes").arg(AppSettings::MaxFileSize);
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Reads the rest of fd (a regular file of at most MaxFileSize bytes) into text.
bool readWhole(int fd, QByteArray* text, QString* problem)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0) {
            // An interrupted read is retried.
            if (errno == EINTR)
                continue;
            *problem = QStringLiteral("cannot be read (%1)").arg(systemErrorText(errno));
            return false;
        }
        // Checked again while reading, since the file can grow after fstat() measured it.
        if (text->size() + count > AppSettings::MaxFileSize) {
            *problem = QStringLiteral("is larger than %1 bytes").arg(AppSettings::MaxFileSize);
            return false;
        }
        text->append(buffer, int(count));
    }
}

}  // namespace
}  // namespace __internal

AppSettings::AppSettings(const QString& path, QSettings::Format format, QObject* parent)
{
    // Only INI files are checked; other formats are opened as given.
    QString usable = path;
    if (format == QSettings::IniFormat) {
        const QString problem = fileProblem(path);
        if (!problem.isEmpty()) {
            QString error;
            const QString aside = __internal::moveAside(path, &error);
            if (!aside.isEmpty()) {
                _movedAsideTo = aside;
                qCWarning(lcCore).noquote() << QStringLiteral("Settings file %1 %2 - it was moved to %3; starting from the defaults")
                                            .arg(path, problem, aside);
            } else {
                qCWarning(lcCore).noquote()
                    << QStringLiteral("Settings file %1 %2 and could not be moved aside (%3) - starting from the defaults; "
                                      "the settings of this run are not saved")
                           .arg(path, problem, error);
                usable.clear();  // a QSettings without a file keeps its values in memory
            }
        }
    }
    _qsettings = new QSettings(usable, format, parent);
}

AppSettings::~AppSettings()
{
    delete _qsettings.data();
}

void AppSettings::setDefaultValue(const QString& key, const QVariant& value)
{
    // A key already present, from the user's file or an earlier call, is never overwritten.
    if (!_qsettings->contains(key))
        _qsettings->setValue(key, value);
}

void AppSettings::applyDefaults(QSettings& defaults)
{
    using __internal::RevisionSuffix;
    constexpr int MaxRevision = std::numeric_limits<int>::max();
    // Only keys inside a group are considered; keys outside any group in the defaults file are not
    // applied.
    const QStringList groups = defaults.childGroups();
    for (const QString& group : groups) {
        defaults.beginGroup(group);
        _qsettings->beginGroup(group);
        const QStringList keys = defaults.childKeys();
        for (const QString& key : keys) {
            // Revision keys are read only as the revisions of their values, never copied as values
            // themselves.
            if (key.endsWith(RevisionSuffix))
                continue;
            const QVariant adminValue = defaults.value(key);
            // An administrator value that settingValueProblem() rejects is logged and skipped,
            // leaving the user's value.
            const QString problem = settingValueProblem(group, key, adminValue);
            if (!problem.isEmpty()) {
                qCWarning(lcCore).noquote() << QStringLiteral("Administrator default %1/%2 holds \"%3\", which %4 - ignored")
                                            .arg(group, key, settingValueText(adminValue), problem);
                continue;
            }
            const QVariant userValue = _qsettings->value(key);
            const bool asText = __internal::hasTextForm(adminValue);
            const QVariant value = asText ? QVariant(adminValue.toString()) : adminValue;
            // Text-form values compare as strings, so 5 and "5" are the same; equal values need no
            // revision check.
            const bool same = asText ? value.toString() == userValue.toString() : value == userValue;
            if (same)
                continue;
            const int adminRevision = intValue(defaults, key + RevisionSuffix, 0, MaxRevision, 0);
            const int userRevision = intValue(*_qsettings, key + RevisionSuffix, 0, MaxRevision, 0);
            // The administrator value wins only with a higher revision, and the user's revision is
            // raised to match, so a later user change stays until the administrator raises the
            // revision again; e.g. admin revision 2 over a user with none (0) is applied and
            // leaves the user at 2. A value without a revision counts as 0 and so never replaces a
            // differing user value.
            if (adminRevision > userRevision) {
                _qsettings->setValue(key, value);
                _qsettings->setValue(key + RevisionSuffix, adminRevision);
            }
        }
        _qsettings->endGroup();
        defaults.endGroup();
    }
}

std::unique_ptr<AppSettings> AppSettings::initialize(const QString& configFolder, const QString& legacyFolder,
    const QString& defaultsFile, QObject* qsettingsParent)
{
    // Runs before the file is opened, so a legacy file copied here is the one opened; a refused
    // legacy path comes back.
    const QString refusedLegacy = correctSettingsFileLocation(configFolder, legacyFolder);
    const QString path = configFolder + QLatin1Char('/') + ConfigFileName;
    qCDebug(lcCore).noquote() << "Using settings at: " + path;
    auto settings = std::make_unique<AppSettings>(path, QSettings::IniFormat, qsettingsParent);
    // _movedAsideTo reports one problem only: a moved-aside file takes precedence over a refused
    // legacy file.
    if (settings->_movedAsideTo.isEmpty())
        settings->_movedAsideTo = refusedLegacy;
    // Built-in defaults fill only missing keys, before the administrator defaults are compared
    // with the result.
    setSettingsDefaults(settings.get());

    qCDebug(lcCore).noquote() << "Reading settingsDefaults at: " + defaultsFile;
    const QString problem = fileProblem(defaultsFile);
    // The defaults file goes through the same checks as the settings file; a bad one is ignored as
    // a whole and the settings stay as they are.
    if (!problem.isEmpty()) {
        qCWarning(lcCore).noquote() << QStringLiteral("Administrator defaults %1 %2 - ignored").arg(defaultsFile, problem);
        return settings;
    }
    QSettings defaults(defaultsFile, QSettings::IniFormat);
    settings->applyDefaults(defaults);
    return settings;
}

std::unique_ptr<AppSettings> AppSettings::initialize(QObject* qsettingsParent)
{
    return initialize(configFolder(), legacyFolder(), defaultsFilePath(), qsettingsParent);
}

QString AppSettings::correctSettingsFileLocation(const QString& configFolder, const QString& legacyFolder)
{
    // A failure is only logged; the later steps go on with the path as it is.
    if (!QDir().mkpath(configFolder))
        qCWarning(lcCore).noquote() << "Could not create the settings folder" << configFolder;
    const QString target = configFolder + QLatin1Char('/') + ConfigFileName;
    // An existing file in the new folder is always kept; the legacy file is looked at only when
    // there is none.
    if (QFileInfo::exists(target))
        return QString();
    const QString legacy = legacyFolder + QLatin1Char('/') + ConfigFileName;
    if (!QFileInfo::exists(legacy))
        return QString();
    // Checked before anything is copied: a copy of a huge file takes minutes and its disk space.
    const QString problem = fileProblem(legacy);
    if (!problem.isEmpty()) {
        qCWarning(lcCore).noquote() << QStringLiteral("Settings file %1 %2 - it was not copied to %3 and stays where "
                                                      "it is; starting from the defaults")
                                           .arg(legacy, problem, configFolder);
        // The legacy path is returned so the caller can report where the refused file stays.
        return legacy;
    }
    QFile::copy(legacy, target);
    return QString();
}

QString AppSettings::configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString AppSettings::legacyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/LumoraHD");
}

QString AppSettings::defaultsFilePath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + DefaultsFileName;
}

QString AppSettings::fileProblem(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT)
            return QString();  // missing, or a link to nothing: a new file is started
        return QStringLiteral("cannot be read (%1)").arg(systemErrorText(errno));
    }
    // stat() follows links, so a link to a folder or a device is refused here too.
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("is a folder");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("is not a regular file");
    QString problem;
    const int fd = __internal::openRegularFile(path, &problem);
    if (fd < 0)
        return problem;
    QByteArray text;
    const bool read = __internal::readWhole(fd, &text, &problem);
    ::close(fd);
    if (!read)
        return problem;
    // Qt's reader decodes every value, however large, and recurses into nested values until the
    // stack runs out: measure them first
    const IniValueScan scan = IniValueScan::scan(text, MaxValueNesting, MaxSerializedValueSize, MaxSerializedSize);
    // The limits are checked in this order, and the first one exceeded is the problem reported.
    if (scan.largestSerializedValue > MaxSerializedValueSize)
        return QStringLiteral("holds a serialized value (@...(...)) larger than the program writes, more than %1 bytes")
            .arg(MaxSerializedValueSize);
    if (scan.serializedSize > MaxSerializedSize)
        return QStringLiteral("holds serialized values (@...(...)) larger than the program writes, more than %1 bytes "
                              "together")
            .arg(MaxSerializedSize);
    if (scan.holdsPicture)
        return QStringLiteral("holds a picture (@Variant(...)), which the program never writes");
    if (scan.deepestNesting > MaxValueNesting)
        return QStringLiteral("holds a value nested deeper than %1 levels").arg(MaxValueNesting);
    QSettings::Status parsed = QSettings::NoError;
    // Parsed only after the scan has passed, so Qt never decodes the oversized or deeply nested
    // values rejected above.
    try {
        QSettings probe(path, QSettings::IniFormat);
        probe.allKeys();  // sections are parsed only when read: a format error shows only then
        parsed = probe.status();
    } catch (const std::bad_alloc&) {
        // Qt allocates what a corrupt @Variant() value claims, and throws when that cannot be had
        return QStringLiteral("cannot be parsed as a settings file (a value claims more memory than there is)");
    }
    if (parsed == QSettings::FormatError)
        return QStringLiteral("cannot be parsed as a settings file");
    if (parsed != QSettings::NoError)
        return QStringLiteral("cannot be read");
    return QString();
}

int AppSettings::intValue(const QSettings& settings, const QString& key, int min, int max, int fallback)
{
    bool ok = false;
    const double number = settings.value(key).toDouble(&ok);
    // Accepts only finite whole numbers within [min, max]: "3" and "3.0" give 3, while "3.5",
    // "inf" and plain text give the fallback.
    if (!ok || !std::isfinite(number) || number != std::trunc(number) || number < min || number > max)
        return fallback;
    return int(number);
}

double AppSettings::realValue(const QSettings& settings, const QString& key, double min, double max, double fallback)
{
    bool ok = false;
    const double number = settings.value(key).toDouble(&ok);
    // The same checks without the whole-number rule; both ends are inclusive, and isfinite()
    // rejects NaN and infinities.
    return ok && std::isfinite(number) && number >= min && number <= max ? number : fallback;
}
