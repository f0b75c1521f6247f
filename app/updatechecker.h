#pragma once

#include "app/updateversioninfo.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class NoticeGate;
class QNetworkAccessManager;
class QSettings;
class QUrl;
class QWidget;
class UpdateNotificationForm;

// Fetches the update index (an INI file over HTTP), picks this system's package and, when it
// is newer than this build, offers it in a modal notice. Main thread only; one check at a time.
// A check gives up after RequestTimeoutMs, and on an index larger than MaxIndexSize as it comes
// over the wire: it asks for the index unencoded and refuses one that still comes encoded. Only
// a success answer is read as the index; a redirect is followed only to https, MaxRedirects
// times at most. An index that cannot be read, or that holds a serialized value ("@Variant(...)"
// and the like, which an index never needs), is refused, never parsed.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* CurrentVersionText = "2.9.4.20907";
    static const quint64 CurrentVersion;
    static constexpr int RequestTimeoutMs = 30000;
    // The index is a few hundred bytes.
    static constexpr qint64 MaxIndexSize = 1024 * 1024;
    static constexpr int MaxRedirects = 5;

    UpdateChecker(const QString& productKey, const QString& url, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The settings file (group "update"), the notice's parent and the link opener; without
    // an opener links go to the desktop services.
    void setSettings(QSettings* settings);
    void setNoticeParent(QWidget* parent);
    void setUrlOpener(std::function<void(const QUrl&)> opener);
    // What the check has to tell (the notice, a manual check's answer) passes `gate`, which
    // keeps the latest only while the main window is closing.
    void setNoticeGate(NoticeGate* gate);
    // How long a check may take from its request to the whole index (RequestTimeoutMs).
    void setRequestTimeout(int milliseconds);

    QString productKey() const { return _productKey; }
    QString url() const { return _url; }
    // False when no index address is set: checking is then off.
    bool isConfigured() const;

    // manual is true when the user asked for the check; only a manual check reports failures.
    // A manual check while a request is still in flight starts it again as its own.
    void checkUpdate(bool manual);
    bool isUpdateAvaliable() const;
    bool isBusy() const { return _reply || _notice; }
    UpdateVersionInfo lastOffered() const { return _lastOffered; }

    // The index as the server sent it to the package for this system, through parseIndexFile;
    // an index that is no readable INI file, or holds a serialized value, is refused with the
    // error set.
    UpdateVersionInfo readIndex(const QByteArray& text, QNetworkReply::NetworkError* error, QString* errorText) const;
    UpdateVersionInfo parseIndexFile(QSettings& index, QNetworkReply::NetworkError* error, QString* errorText) const;
    QString getPackageForOs(QSettings& index, const QString& os) const;
    static QString osName(bool generic);
    // Whether the hop-th redirect of one check (counting from 1) may go on to target.
    static bool mayFollowRedirect(const QUrl& target, int hop);

    // "major.minor.patch.build" as major << 52 | minor << 42 | patch << 32 | build; the parts
    // are not masked, so an oversized part spills into the next field.
    static quint64 packVersion(const QString& version);
    static QString versionToString(const UpdateVersionInfo& info);
    static QString versionToString(quint64 version);

    void processUpdate(const UpdateVersionInfo& info);

private slots:
    void netFinished(QNetworkReply* reply);
    void notificationFormFinished(int result);

private:
    void takeBody();
    void followRedirect(const QUrl& target);
    // Ends the pending request without an answer; failure (none on a restart) goes to the user
    // of a manual check, error and logText to the log.
    void abandonRequest(int error, const QString& logText, const QString& failure);
    void reportManualFailure(const QString& reason);
    // True when `show` is kept for later, in place of anything kept before.
    bool heldBack(std::function<void()> show);

    // What Qt's network thread may hold of the index before takeBody reads it.
    static constexpr qint64 ReadBufferSize = 64 * 1024;

    std::unique_ptr<QNetworkAccessManager> _network;
    QNetworkReply* _reply = nullptr;
    QByteArray _body;  // of the pending reply, read as it arrives
    int _redirects = 0;  // followed by the pending reply
    QTimer _timeout;
    UpdateNotificationForm* _notice = nullptr;
    QString _url;
    QString _productKey;
    UpdateVersionInfo _lastOffered;
    int _lastError = 0;
    QString _lastErrorText;
    bool _manual = false;
    QSettings* _settings = nullptr;
    QPointer<QWidget> _noticeParent;
    std::function<void(const QUrl&)> _openUrl;
    QPointer<NoticeGate> _noticeGate;
};
