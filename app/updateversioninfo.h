#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One package entry of the update index.
struct UpdateVersionInfo
{
    quint64 version = 0;  // packed, see UpdateChecker::packVersion; 0 when absent
    QString name;
    bool critical = false;  // carried only
    QDateTime published;    // carried only
    QString landingPageUrl;  // fallback for the two links below
    QString versionInfoUrl;
    QString installationUrl;
};
