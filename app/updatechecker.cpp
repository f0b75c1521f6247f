/*
 * Asks an update server whether a newer version exists and tells the user. checkUpdate sends a
 * single GET, takeBody gathers the answer up to MaxIndexSize bytes, followRedirect vets each
 * redirect, and netFinished turns the finished reply into an UpdateVersionInfo through readIndex
 * and parseIndexFile, then passes it to processUpdate. Only one reply is pending at a time, held
 * in _reply; abandonRequest clears it before aborting, so a reply that finishes afterwards is only
 * deleted. A manual check, marked by _manual, also reports failures and the absence of updates,
 * and while the NoticeGate is shut every notice waits in it.
 */
#include "app/updatechecker.h"

#include "app/applog.h"
#include "app/updatenotificationform.h"
#include "core/appsettings.h"
#include "core/inivaluescan.h"
#include "core/settingskeys.h"
#include "ui/noticegate.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSettings>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <utility>

// Packed the same way as the index's version, so the two can be compared as plain integers.
const quint64 UpdateChecker::CurrentVersion = UpdateChecker::packVersion(QLatin1String(CurrentVersionText));

UpdateChecker::UpdateChecker(const QString& productKey, const QString& url, QObject* parent)
    : QObject(parent)
    , _url(url)
    , _productKey(productKey)
{
    _network = std::make_unique<QNetworkAccessManager>(this);
    connect(_network.get(), &QNetworkAccessManager::finished, this, &UpdateChecker::netFinished);
    _timeout.setSingleShot(true);
    _timeout.setInterval(RequestTimeoutMs);
    // The message reads the interval at the moment of the timeout, so it shows any value set
    // through setRequestTimeout.
    connect(&_timeout, &QTimer::timeout, this, [this] {
        abandonRequest(QNetworkReply::TimeoutError,
            QStringLiteral("no whole answer within %1 ms").arg(_timeout.interval()),
            tr("The update server did not answer in time."));
    });
}

UpdateChecker::~UpdateChecker()
{
    // The manager deletes a pending reply with itself.
    _reply = nullptr;
    _network.reset();
}

void UpdateChecker::setSettings(QSettings* settings)
{
    _settings = settings;
}

void UpdateChecker::setNoticeParent(QWidget* parent)
{
    _noticeParent = parent;
}

void UpdateChecker::setUrlOpener(std::function<void(const QUrl&)> opener)
{
    _openUrl = std::move(opener);
}

void UpdateChecker::setRequestTimeout(int milliseconds)
{
    _timeout.setInterval(milliseconds);
}

bool UpdateChecker::isConfigured() const
{
    // Whenever settings are set, their address takes precedence over the constructor's; an address
    // made only of spaces counts as none.
    const QString address = _settings ? _settings->value(settingsKey(SGroup::Update, SKey::UpdateUrl)).toString() : _url;
    return !address.trimmed().isEmpty();
}

void UpdateChecker::checkUpdate(bool manual)
{
    // While a notification form is open, every check, manual or not, is ignored.
    if (_notice)
        return;
    if (_reply) {
        // A request still waiting for its server is started again for the user, who then hears
        // how it ends; one whose answer is in already is the user's too.
        if (!manual)
            return;
        // The answer is already in: the pending netFinished will handle it, now as a manual check.
        if (!_reply->isRunning()) {
            _manual = true;
            return;
        }
        // A running request is dropped with an empty failure text, so the user sees nothing about
        // it, and a new request starts below.
        abandonRequest(QNetworkReply::OperationCanceledError, QStringLiteral("started again by the user"), QString());
    }
    // The setting that disables updates stops only automatic checks.
    if (!manual && readSetting(_settings, SGroup::Update, SKey::DisableUpdates).toBool())
        return;
    if (_settings)
        _url = _settings->value(settingsKey(SGroup::Update, SKey::UpdateUrl)).toString();
    if (_url.trimmed().isEmpty()) {
        qCDebug(lcApp) << "UpdateChecker: no update address set, checking is off";
        if (manual)
            reportManualFailure(tr("Checking for updates is off: no update address is set."));
        return;
    }
    _manual = manual;
    _body.clear();
    _redirects = 0;
    QNetworkRequest request(QUrl(_url, QUrl::TolerantMode));
    // Asked for nothing, Qt asks for gzip and unpacks it before the size limit sees a byte.
    request.setRawHeader("Accept-Encoding", "identity");
    // Qt's own policies follow a redirect to plain http too: followRedirect judges each one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    _reply = _network->get(request);
    // Unlimited, Qt's network thread takes in all a server sends, with no length given as fast
    // as it comes, whatever this side reads; limited, it waits for takeBody, which ends the
    // request at MaxIndexSize.
    _reply->setReadBufferSize(ReadBufferSize);
    connect(_reply, &QNetworkReply::metaDataChanged, this, &UpdateChecker::takeBody);
    connect(_reply, &QNetworkReply::readyRead, this, &UpdateChecker::takeBody);
    connect(_reply, &QNetworkReply::redirected, this, &UpdateChecker::followRedirect);
    // The timer is started once, so a single interval covers the whole exchange, including every
    // redirect and the reading of the body.
    _timeout.start();
}

void UpdateChecker::followRedirect(const QUrl& target)
{
    if (!_reply)
        return;
    ++_redirects;
    if (!mayFollowRedirect(target, _redirects)) {
        const QString where = target.toDisplayString(QUrl::RemoveUserInfo);
        // A hop count over MaxRedirects is reported as too many redirects; any other refusal,
        // whether for a scheme other than https or for a missing host, gets the not-https message.
        abandonRequest(_redirects > MaxRedirects ? QNetworkReply::TooManyRedirectsError : QNetworkReply::InsecureRedirectError,
            _redirects > MaxRedirects
                ? QStringLiteral("more than %1 redirects, the last to %2: not followed").arg(MaxRedirects).arg(where)
                : QStringLiteral("redirected to %1, which is not https: not followed").arg(where),
            tr("The update server could not be reached."));
        return;
    }
    // Bytes already read from the redirecting answer must not be joined to the target's index.
    _body.clear();
    // Under UserVerifiedRedirectPolicy the reply follows the redirect only after this signal;
    // without it, the request ends at the redirect.
    emit _reply->redirectAllowed();
}

bool UpdateChecker::mayFollowRedirect(const QUrl& target, int hop)
{
    return hop <= MaxRedirects && target.scheme() == QLatin1String("https") && !target.host().isEmpty();
}

void UpdateChecker::takeBody()
{
    if (!_reply)
        return;
    const QByteArray encoding = _reply->rawHeader("Content-Encoding").trimmed();
    // A missing header, or identity in any letter case, is accepted; anything else means the body
    // cannot be measured as it arrives.
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0) {
        abandonRequest(QNetworkReply::UnknownContentError,
            QStringLiteral("the index came encoded (%1) although it was asked for as it is")
                .arg(QString::fromLatin1(encoding.left(64))),
            tr("The update information could not be read."));
        return;
    }
    // one byte more than allowed tells an index that is too large
    _body += _reply->read(MaxIndexSize + 1 - _body.size());
    if (_body.size() > MaxIndexSize) {
        abandonRequest(QNetworkReply::UnknownContentError,
            QStringLiteral("the index is larger than %1 bytes").arg(MaxIndexSize),
            tr("The update information could not be read."));
    }
}

void UpdateChecker::abandonRequest(int error, const QString& logText, const QString& failure)
{
    // Because _reply is cleared first, a second call for the same request returns here.
    QNetworkReply* reply = std::exchange(_reply, nullptr);
    if (!reply)
        return;
    const bool manual = std::exchange(_manual, false);
    _timeout.stop();
    _body.clear();
    // an abort finishes a running reply at once: netFinished then sees that it is no longer pending
    reply->abort();
    reply->deleteLater();
    _lastError = error;
    _lastErrorText = logText;
    qCWarning(lcApp).noquote() << "Update check:" << logText;
    // With an empty failure text, as after a restart by the user, the cause is logged but nothing
    // is shown.
    if (manual && !failure.isEmpty())
        reportManualFailure(failure);
}

bool UpdateChecker::isUpdateAvaliable() const
{
    // True only after an index has offered a version above CurrentVersion; a failed check leaves
    // the last offer as it was.
    return _lastOffered.version > CurrentVersion;
}

void UpdateChecker::netFinished(QNetworkReply* reply)
{
    if (reply != _reply) {
        reply->deleteLater();  // abandoned
        return;
    }
    _timeout.stop();
    // Reads the bytes that arrived after the last readyRead, and abandons the request if they push
    // the body over the limit.
    takeBody();
    if (!_reply)
        return;  // too large: abandoned
    QString failure;
    // Qt reports no error for a redirect it did not follow (one without a target, a 304); the
    // status is 0 for an address that is no http one.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply that failed on its way to a redirect's target (a TLS handshake, a refused
    // connection) still carries the status of the redirect: the failure ended the check.
    const bool failedAfterRedirect
        = _redirects > 0 && status >= 300 && status <= 399 && reply->error() != QNetworkReply::NoError;
    QString problem;
    // For example, a 301 to an https host whose TLS handshake fails has status 301, an error and
    // one redirect, so both the new address and the error are logged.
    if (failedAfterRedirect) {
        problem = QStringLiteral("redirected to %1, then: %2")
                      .arg(reply->url().toDisplayString(QUrl::RemoveUserInfo), reply->errorString());
    } else if (status != 0 && (status < 200 || status > 299)) {
        problem = QStringLiteral("the server answered %1 %2")
                      .arg(status)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(100));
    } else if (reply->error() != QNetworkReply::NoError) {
        problem = reply->errorString();
    }
    if (!problem.isEmpty()) {
        _lastError = reply->error() != QNetworkReply::NoError ? reply->error() : QNetworkReply::UnknownServerError;
        _lastErrorText = problem;
        qCWarning(lcApp).noquote() << "Update check failed:" << problem;
        failure = tr("The update server could not be reached.");
    } else {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
        const UpdateVersionInfo info = readIndex(std::exchange(_body, QByteArray()), &error, &errorText);
        if (error == QNetworkReply::NoError) {
            processUpdate(info);
        } else {
            _lastError = error;
            _lastErrorText = errorText;
            qCWarning(lcApp).noquote() << "Update check:" << errorText;
            failure = tr("The update information could not be read.");
        }
    }
    if (_manual && !failure.isEmpty())
        reportManualFailure(failure);
    _manual = false;
    _body.clear();
    reply->deleteLater();
    _reply = nullptr;
}

UpdateVersionInfo UpdateChecker::readIndex(
    const QByteArray& text, QNetworkReply::NetworkError* error, QString* errorText) const
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = QNetworkReply::UnknownContentError;
        if (errorText)
            *errorText = why;
        return UpdateVersionInfo();
    };
    // The index holds versions, names and links: a serialized value (a picture, a list nested
    // until Qt's reader overflows the stack) has no business there and is never decoded.
    if (IniValueScan::holdsSerializedValue(text))
        return refuse(QStringLiteral("the index holds a serialized value (@...(...))"));
    // QSettings reads the INI format only from a file, so the body goes through a temporary file
    // that is removed when file goes out of scope.
    QTemporaryFile file;
    if (!file.open() || file.write(text) != text.size() || !file.flush())
        return refuse(QStringLiteral("cannot store the index: ") + file.errorString());
    file.close();
    // the guard of the settings file: a corrupt value would end the program while Qt parses it
    const QString problem = AppSettings::fileProblem(file.fileName());
    if (!problem.isEmpty())
        return refuse(QStringLiteral("the index ") + problem);
    QSettings index(file.fileName(), QSettings::IniFormat);
    if (index.status() != QSettings::NoError)
        return refuse(QStringLiteral("Index is not an INI file"));
    // Set here because parseIndexFile writes to error only when it fails.
    if (error)
        *error = QNetworkReply::NoError;
    return parseIndexFile(index, error, errorText);
}

UpdateVersionInfo UpdateChecker::parseIndexFile(
    QSettings& index, QNetworkReply::NetworkError* error, QString* errorText) const
{
    // Groups are searched in this order: the exact OS name, then the generic name if it differs,
    // then the wildcard "*"; the first match wins.
    QString group = getPackageForOs(index, osName(false));
    if (group.isEmpty() && osName(true) != osName(false))
        group = getPackageForOs(index, osName(true));
    if (group.isEmpty())
        group = getPackageForOs(index, QStringLiteral("*"));
    if (group.isEmpty()) {
        if (error)
            *error = QNetworkReply::UnknownContentError;
        if (errorText)
            *errorText = QStringLiteral("OS package not found");
        return UpdateVersionInfo();
    }
    UpdateVersionInfo info;
    index.beginGroup(group);
    // A missing version packs to 0, which is never above CurrentVersion, so such an entry offers
    // nothing.
    info.version = packVersion(index.value(QStringLiteral("version")).toString());
    info.name = index.value(QStringLiteral("name")).toString();
    info.critical = index.value(QStringLiteral("critical")).toInt() != 0;
    info.published = QDateTime::fromString(index.value(QStringLiteral("published")).toString(), Qt::ISODate);
    info.landingPageUrl = index.value(QStringLiteral("landingPageUrl")).toString();
    info.versionInfoUrl = index.value(QStringLiteral("versionInfoUrl")).toString();
    info.installationUrl = index.value(QStringLiteral("installationUrl")).toString();
    index.endGroup();
    return info;
}

QString UpdateChecker::getPackageForOs(QSettings& index, const QString& os) const
{
    // For example, product key K matches groups named v1.K.<anything>, such as v1.K.stable, but
    // not v1.KX.stable.
    const QString prefix = QStringLiteral("v1.") + _productKey + QLatin1Char('.');
    const QStringList groups = index.childGroups();
    for (const QString& group : groups) {
        if (!group.startsWith(prefix))
            continue;
        // The os key is read as a list, so in an INI file os=linux,mac yields both names; the
        // match is exact and case-sensitive.
        if (index.value(group + QStringLiteral("/os")).toStringList().contains(os))
            return group;
    }
    return QString();
}

QString UpdateChecker::osName(bool generic)
{
    Q_UNUSED(generic)
    return QStringLiteral("linux");
}

quint64 UpdateChecker::packVersion(const QString& version)
{
    if (version.isEmpty())
        return 0;
    const QStringList parts = version.split(QLatin1Char('.'));
    quint64 fields[4] = {0, 0, 0, 0};
    // Fields past the fourth are ignored and missing fields stay 0, so "2.9" packs as 2.9.0.0.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        fields[i] = parts[i].toUInt();  // 0 when not a number
    // The fields take 12, 10, 10 and 32 bits from the top, so integer order is version order: 2.10
    // packs above 2.9, although the text "2.10" sorts below "2.9".
    return (fields[0] << 52) | (fields[1] << 42) | (fields[2] << 32) | fields[3];
}

QString UpdateChecker::versionToString(quint64 version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version >> 52)
        .arg((version >> 42) & 0x3FF)
        .arg((version >> 32) & 0x3FF)
        .arg(version & 0xFFFFFFFFu);
}

QString UpdateChecker::versionToString(const UpdateVersionInfo& info)
{
    return versionToString(info.version);
}

void UpdateChecker::processUpdate(const UpdateVersionInfo& info)
{
    qCDebug(lcApp) << "UpdateChecker::processUpdate";
    // The offer and the cleared error are recorded before any hold, so isUpdateAvaliable already
    // sees the offer while the notice waits.
    _lastOffered = info;
    _lastError = 0;
    _lastErrorText.clear();

    const bool manual = _manual;
    // A held-back call runs again later with this call's _manual, which is restored afterwards,
    // because netFinished has reset _manual by then.
    if (heldBack([this, info, manual] {
            const bool wasManual = std::exchange(_manual, manual);
            processUpdate(info);
            _manual = wasManual;
        }))
        return;
    if (info.version > CurrentVersion) {
        if (!_manual && _settings) {
            const QVariant skipped = _settings->value(settingsKey(SGroup::Update, SKey::DisableSpecificUpdate));
            if (skipped == QVariant(versionToString(info)))
                return;
        }
        auto opener = _openUrl;
        if (!opener)
            opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
        // _notice is set before exec(), so any check started inside the form's own event loop
        // returns at once.
        _notice = new UpdateNotificationForm(_noticeParent, _settings, opener);
        _notice->setInfo(info);
        connect(_notice, &QDialog::finished, this, &UpdateChecker::notificationFormFinished);
        _notice->exec();
    } else if (_manual) {
        QMessageBox::information(
            _noticeParent, tr("LumoraHD Viewer"), tr("No updates available"), QMessageBox::Ok);
    }
}

void UpdateChecker::notificationFormFinished(int result)
{
    Q_UNUSED(result)
    if (_notice)
        QTimer::singleShot(10, _notice, &QObject::deleteLater);
    _notice = nullptr;
}

void UpdateChecker::reportManualFailure(const QString& reason)
{
    // While the gate is shut, the warning waits and is shown later with the same text.
    if (heldBack([this, reason] { reportManualFailure(reason); }))
        return;
    QMessageBox::warning(_noticeParent, tr("LumoraHD Viewer"), reason, QMessageBox::Ok);
}

void UpdateChecker::setNoticeGate(NoticeGate* gate)
{
    _noticeGate = gate;
}

bool UpdateChecker::heldBack(std::function<void()> show)
{
    if (!_noticeGate || !_noticeGate->isShut())
        return false;
    qCDebug(lcApp) << "Update check: its answer waits while the window is closing";
    // The show function goes to the gate together with this object and a label; returning true
    // tells the caller to show nothing now.
    _noticeGate->pass(this, show, QStringLiteral("update check"));
    return true;
}
