#include "core/appsettings.h"

#include "core/settingsdefaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCodec>

const QString AppSettings::ConfigFileName = QStringLiteral("config2.ini");
const QString AppSettings::DefaultsFileName = QStringLiteral("defaults.ini");

namespace __internal {
namespace {

const QString RevisionSuffix = QStringLiteral(".revision");

// Values with no faithful text form (points, byte arrays, lists) are compared and written as
// themselves; everything else as text.
bool hasTextForm(const QVariant& value)
{
    if (value.userType() == QMetaType::QByteArray)
        return false;
    QVariant text = value;
    return text.convert(QMetaType::QString);
}

int revisionOf(const QVariant& value)
{
    bool ok = false;
    const int revision = value.toInt(&ok);
    return ok ? revision : 0;
}

void moveAside(const QString& path, const QString& problem)
{
    const QString aside = path + QStringLiteral(".bad");
    qWarning().noquote() << "Settings file" << path << problem << "- starting from the defaults; the old file is kept as"
                         << aside;
    if (QFileInfo(aside).isDir())
        QDir(aside).removeRecursively();
    else if (QFile::exists(aside))
        QFile::remove(aside);
    if (!QDir().rename(path, aside))
        qWarning().noquote() << "Could not move" << path << "aside; settings are kept in memory only";
}

}  // namespace
}  // namespace __internal

AppSettings::AppSettings(const QString& path, QSettings::Format format, QObject* parent)
{
    if (format == QSettings::IniFormat) {
        const QString problem = fileProblem(path);
        if (!problem.isEmpty())
            __internal::moveAside(path, problem);
    }
    _qsettings = new QSettings(path, format, parent);
}

AppSettings::~AppSettings()
{
    delete _qsettings.data();
}

void AppSettings::setDefaultValue(const QString& key, const QVariant& value)
{
    if (!_qsettings->contains(key))
        _qsettings->setValue(key, value);
}

void AppSettings::applyDefaults(QSettings& defaults)
{
    using __internal::RevisionSuffix;
    const QStringList groups = defaults.childGroups();
    for (const QString& group : groups) {
        defaults.beginGroup(group);
        _qsettings->beginGroup(group);
        const QStringList keys = defaults.childKeys();
        for (const QString& key : keys) {
            if (key.endsWith(RevisionSuffix))
                continue;
            const QVariant adminValue = defaults.value(key);
            const QVariant builtIn = builtInSettingDefault(group, key);
            if (!settingValueFits(adminValue, builtIn)) {
                qWarning().noquote() << "Administrator default" << group + QLatin1Char('/') + key << "holds"
                                     << adminValue.toString() << "which does not read as"
                                     << QMetaType::typeName(builtIn.userType()) << "- ignored";
                continue;
            }
            const QVariant userValue = _qsettings->value(key);
            const bool asText = __internal::hasTextForm(adminValue);
            const QVariant value = asText ? QVariant(adminValue.toString()) : adminValue;
            const bool same = asText ? value.toString() == userValue.toString() : value == userValue;
            if (same)
                continue;
            const int adminRevision = __internal::revisionOf(defaults.value(key + RevisionSuffix));
            const int userRevision = __internal::revisionOf(_qsettings->value(key + RevisionSuffix));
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
    correctSettingsFileLocation(configFolder, legacyFolder);
    const QString path = configFolder + QLatin1Char('/') + ConfigFileName;
    qDebug().noquote() << "Using settings at: " + path;
    auto settings = std::make_unique<AppSettings>(path, QSettings::IniFormat, qsettingsParent);
    setSettingsDefaults(settings.get());

    qDebug().noquote() << "Reading settingsDefaults at: " + defaultsFile;
    const QString problem = fileProblem(defaultsFile);
    if (!problem.isEmpty()) {
        qWarning().noquote() << "Administrator defaults" << defaultsFile << problem << "- ignored";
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

void AppSettings::correctSettingsFileLocation(const QString& configFolder, const QString& legacyFolder)
{
    if (!QDir().mkpath(configFolder))
        qWarning().noquote() << "Could not create the settings folder" << configFolder;
    const QString target = configFolder + QLatin1Char('/') + ConfigFileName;
    if (QFileInfo::exists(target))
        return;
    const QString legacy = legacyFolder + QLatin1Char('/') + ConfigFileName;
    if (QFileInfo(legacy).isFile())
        QFile::copy(legacy, target);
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
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (info.isDir())
        return QStringLiteral("is a folder");
    if (info.size() > MaxFileSize)
        return QStringLiteral("is larger than %1 bytes").arg(MaxFileSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    const QByteArray content = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(content.constData(), content.size(), &state);
    if (content.contains('\0') || state.invalidChars > 0)
        return QStringLiteral("is not text");
    QSettings probe(path, QSettings::IniFormat);
    if (probe.status() != QSettings::NoError)
        return QStringLiteral("is not a valid settings file");
    return QString();
}
