/*
 * Builds the update notice in code: a header, a download link and a release-notes link above three
 * radio choices and an OK button, at one fixed size. setInfo fills the labels from an
 * UpdateVersionInfo, falls back to the landing page for an empty link, and hides any link label
 * whose link isOfferableLink refuses. Activating a link checks it again, passes it to the opener
 * given at construction if there is one, and then closes the notice. Only OK, through accept,
 * writes the chosen option to the settings; the notice stores nothing when it is closed in any
 * other way.
 */
#include "app/updatenotificationform.h"

#include "app/updatechecker.h"
#include "core/settingskeys.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The templates are only marked for extraction here and are translated at use through
// translated(). The context string must be the same in both places for a translation to be found.
const char* const HeaderTemplate =
    QT_TRANSLATE_NOOP("UpdateNotificationFormClass",
        "<html><head/><body><p>New version of the product (%1) is available</p></body></html>");
// %1 appears twice. QString::arg replaces every occurrence of the lowest marker, so one link fills
// both the href and the visible text.
const char* const DownloadTemplate = QT_TRANSLATE_NOOP("UpdateNotificationFormClass",
    "<html><head/><body><p>It can be downloaded from here: <br/><a href=\"%1\"><span style=\" "
    "text-decoration: underline; color:#0000ff;\">%1</span></a></p></body></html>");
const char* const VerInfoTemplate = QT_TRANSLATE_NOOP("UpdateNotificationFormClass",
    "<html><head/><body><p>The following new features, improvements and fixes are included:<br/><a "
    "href=\"%1\"><span style=\" text-decoration: underline; color:#0000ff;\">%1</span></a></p></body></html>");

QString translated(const char* text)
{
    return QCoreApplication::translate("UpdateNotificationFormClass", text);
}

}  // namespace

UpdateNotificationForm::UpdateNotificationForm(
    QWidget* parent, QSettings* settings, std::function<void(const QUrl&)> openUrl)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
              | Qt::WindowCloseButtonHint)
    , _settings(settings)
    , _openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("UpdateNotificationFormClass"));
    resize(440, 280);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowIcon(QIcon(QStringLiteral(":/themeMetro/icons/lumoraHD.svg")));
    setWindowTitle(translated(QT_TRANSLATE_NOOP("UpdateNotificationFormClass", "New version of the product is available")));

    auto* layout = new QVBoxLayout(this);
    _headerLabel = new QLabel(this);
    _headerLabel->setObjectName(QStringLiteral("headerLabel"));
    _headerLabel->setWordWrap(true);
    _downloadLabel = new QLabel(this);
    _downloadLabel->setObjectName(QStringLiteral("downloadLabel"));
    _verInfoLabel = new QLabel(this);
    _verInfoLabel->setObjectName(QStringLiteral("verInfoLabel"));
    _laterRadioButton = new QRadioButton(translated(QT_TRANSLATE_NOOP("UpdateNotificationFormClass", "Remind me later")), this);
    _laterRadioButton->setObjectName(QStringLiteral("laterRadioButton"));
    // "Later" starts checked, so OK without a change of choice writes false for disable and "0"
    // for skip.
    _laterRadioButton->setChecked(true);
    _skipRadioButton = new QRadioButton(
        translated(QT_TRANSLATE_NOOP("UpdateNotificationFormClass", "Do not notify me about this version (skip this update)")), this);
    _skipRadioButton->setObjectName(QStringLiteral("skipRadioButton"));
    _disableRadioButton = new QRadioButton(
        translated(QT_TRANSLATE_NOOP("UpdateNotificationFormClass", "Stop notifying me on program updates")), this);
    _disableRadioButton->setObjectName(QStringLiteral("disableRadioButton"));
    _closeButton = new QPushButton(translated(QT_TRANSLATE_NOOP("UpdateNotificationFormClass", "OK")), this);
    _closeButton->setObjectName(QStringLiteral("closeButton"));
    _closeButton->setFlat(true);

    // One font, set on each of the seven widgets.
    const QFont font(QStringLiteral("Roboto"), 9);
    for (QWidget* widget : std::initializer_list<QWidget*>{_headerLabel, _downloadLabel, _verInfoLabel,
             _laterRadioButton, _skipRadioButton, _disableRadioButton, _closeButton})
        widget->setFont(font);

    layout->addWidget(_headerLabel);
    layout->addWidget(_downloadLabel);
    layout->addWidget(_verInfoLabel);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(_laterRadioButton);
    layout->addWidget(_skipRadioButton);
    layout->addWidget(_disableRadioButton);
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(_closeButton);
    layout->addLayout(buttons);

    connect(_downloadLabel, &QLabel::linkActivated, this, &UpdateNotificationForm::labelLinkActivated);
    connect(_verInfoLabel, &QLabel::linkActivated, this, &UpdateNotificationForm::labelLinkActivated);
    connect(_closeButton, &QPushButton::clicked, this, &UpdateNotificationForm::accept);
    // The notice is not yet shown, so size() is still the 440x280 set by resize. That size is then
    // fixed, whatever length of text setInfo puts in later.
    setFixedSize(size());
}

bool UpdateNotificationForm::isOfferableLink(const QString& link)
{
    // An invalid URL is refused before its scheme is looked at, and so is one without a host, such
    // as a file URL with an empty host.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // The plain form only reaches a server on this machine (a test's or a local mirror).
    if (url.scheme() == QLatin1String("http")) {
        const QHostAddress address(url.host());
        return url.host() == QLatin1String("localhost") || address.isLoopback();
    }
    return false;
}

QString UpdateNotificationForm::linkText(const QString& templ, const QString& link)
{
    // The link is escaped before it is inserted, so a quote or an angle bracket in it cannot end
    // the href attribute or add markup.
    return templ.arg(link.toHtmlEscaped());
}

void UpdateNotificationForm::setInfo(const UpdateVersionInfo& info)
{
    _info = info;
    // With no name in the index, the header shows the packed version as text.
    const QString name = info.name.isEmpty() ? UpdateChecker::versionToString(info) : info.name;
    // When both specific links are empty, both labels point to the same landing page.
    const QString download = info.installationUrl.isEmpty() ? info.landingPageUrl : info.installationUrl;
    const QString notes = info.versionInfoUrl.isEmpty() ? info.landingPageUrl : info.versionInfoUrl;

    _headerLabel->setText(translated(HeaderTemplate).arg(name.toHtmlEscaped()));
    // Links come from the server: only safe ones are offered, escaped, as text and target alike.
    const bool offerDownload = isOfferableLink(download);
    _downloadLabel->setText(offerDownload ? linkText(translated(DownloadTemplate), download) : QString());
    _downloadLabel->setVisible(offerDownload);
    const bool offerNotes = isOfferableLink(notes);
    _verInfoLabel->setText(offerNotes ? linkText(translated(VerInfoTemplate), notes) : QString());
    _verInfoLabel->setVisible(offerNotes);
}

void UpdateNotificationForm::labelLinkActivated(const QString& link)
{
    // Without an opener nothing is opened, but the notice still closes.
    if (isOfferableLink(link) && _openUrl)
        _openUrl(QUrl(link));
    // close() does not go through accept, so the radio choice is not stored.
    close();
}

void UpdateNotificationForm::accept()
{
    if (_settings) {
        // DisableSpecificUpdate gets the version text only when "skip" is chosen, and "0"
        // otherwise. Choosing "later" or "stop" therefore clears any earlier skip.
        _settings->setValue(SGroup::Update + QLatin1Char('/') + SKey::DisableUpdates, _disableRadioButton->isChecked());
        _settings->setValue(SGroup::Update + QLatin1Char('/') + SKey::DisableSpecificUpdate,
            _skipRadioButton->isChecked() ? UpdateChecker::versionToString(_info) : QStringLiteral("0"));
    }
    // The settings are written before the base accept, so a handler of the accepted result reads
    // the new values.
    QDialog::accept();
}
