/*
 * Builds the About box entirely in code: a tab widget with an About page, which holds two
 * logo-and-text rows in a grid, and two licence pages, plus a flat Close button that accepts the
 * dialog. The constructor runs buildForm first because the later steps need its widgets.
 * connectSlotsByName binds on_lblSomText_linkActivated only if a child named lblSomText already
 * exists. updateVersionInfo then fills the %1 and %2 placeholders of the product label, and
 * displayLicenesTexts loads both licence pages from HTML resources.
 */
#include "app/aboutdialog.h"

#include "view/desktoplink.h"
#include "app/updatechecker.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Makes a label fixed at 64 by 64 that shows the icon rendered at that size, so the grid's first
// column stays 64 wide whatever the source image's size; parent owns the label.
QLabel* logoLabel(const QString& objectName, const QString& iconPath, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFixedSize(64, 64);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QIcon(iconPath).pixmap(64, 64));
    return label;
}

// The dynamic property licenseText lets a style sheet match these browsers with a property
// selector; setOpenLinks(true) lets the browser follow links, and displayLicenesTexts later
// enables external links too.
QTextBrowser* licenseBrowser(const QString& objectName, QWidget* parent)
{
    auto* browser = new QTextBrowser(parent);
    browser->setObjectName(objectName);
    browser->setProperty("licenseText", true);
    browser->setOpenLinks(true);
    return browser;
}

}  // namespace

// The flags leave a title bar with only a close button, and ask Windows for a fixed-size frame.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
              | Qt::WindowCloseButtonHint)
    , WidgetHelper(this)
{
    buildForm();
    // Must follow buildForm: the slot is bound by matching object names of children that exist at
    // this moment.
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();
    updateVersionInfo();
    displayLicenesTexts();
    // buildForm leaves the third tab current; the dialog always opens on the About tab.
    _tabWidget->setCurrentIndex(0);
}

void AboutDialog::buildForm()
{
    setObjectName(QStringLiteral("AboutDialog"));
    resize(456, 400);
    setMinimumSize(431, 333);
    setWindowTitle(tr("About Lumora HD"));

    auto* layout = new QVBoxLayout(this);
    _tabWidget = new QTabWidget(this);
    _tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(_tabWidget);
    auto* buttons = new QHBoxLayout;
    // The expanding spacer pushes the Close button to the right edge.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setFlat(true);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Accepting makes exec() return QDialog::Accepted.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* about = new QWidget;
    about->setObjectName(QStringLiteral("tabAbout"));
    auto* aboutLayout = new QVBoxLayout(about);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(30);
    grid->setColumnStretch(1, 1);
    // The theme's pictures are vector images; they are drawn at the labels' size.
    QLabel* logo = logoLabel(QStringLiteral("labelLogo"), QStringLiteral(":/themeMetro/icons/lumoraHD.svg"), about);
    _lblLmText = new QLabel(about);
    _lblLmText->setObjectName(QStringLiteral("lblLmText"));
    _lblLmText->setTextFormat(Qt::PlainText);
    // Plain text so the \n sequences break lines; %1 and %2 stay in the text, including any
    // translation, until updateVersionInfo replaces them.
    _lblLmText->setText(tr("Lumora HD Viewer\nVersion %1\n\nCopyright \u00a9 %2 CorvantaUSA.\nAll rights reserved."));
    logo->setBuddy(_lblLmText);
    QLabel* somLogo = logoLabel(QStringLiteral("labelSomLogo"), QStringLiteral(":/themeMetro/icons/launchSom.svg"), about);
    _lblSomText = new QLabel(about);
    _lblSomText->setObjectName(QStringLiteral("lblSomText"));
    // Rich text without external links enabled, so a click emits linkActivated, which reaches
    // on_lblSomText_linkActivated instead of opening the link directly.
    _lblSomText->setTextFormat(Qt::RichText);
    _lblSomText->setWordWrap(true);
    _lblSomText->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    _lblSomText->setText(tr("<html><body><p>The Screencast-O-Matic application and its blue target logo are "
                            "the property of Screencast-O-Matic. Learn more at "
                            "<a href=\"https://screencast-o-matic.com\"><span style=\" text-decoration: "
                            "underline; color:#0000ff;\">screencast-o-matic.com</span></a>.</p></body></html>"));
    somLogo->setBuddy(_lblSomText);
    // Row 0 is the product, row 1 the attribution; column 1 takes all extra width because of the
    // stretch set above.
    grid->addWidget(logo, 0, 0);
    grid->addWidget(_lblLmText, 0, 1);
    grid->addWidget(somLogo, 1, 0);
    grid->addWidget(_lblSomText, 1, 1);
    aboutLayout->addLayout(grid);
    // The expanding spacer keeps the grid at the top of the tab.
    aboutLayout->addItem(new QSpacerItem(20, 133, QSizePolicy::Minimum, QSizePolicy::Expanding));
    _tabWidget->addTab(about, tr("About"));

    auto* license = new QWidget;
    license->setObjectName(QStringLiteral("tabLicense"));
    auto* licenseLayout = new QVBoxLayout(license);
    _lumoraLicenseTextBrowser = licenseBrowser(QStringLiteral("lumoraLicenseTextBrowser"), license);
    licenseLayout->addWidget(_lumoraLicenseTextBrowser);
    _tabWidget->addTab(license, tr("License"));

    auto* thirdParty = new QWidget;
    thirdParty->setObjectName(QStringLiteral("tabThirdParty"));
    auto* thirdPartyLayout = new QVBoxLayout(thirdParty);
    _thirdPartyLicenseTextBrowser = licenseBrowser(QStringLiteral("thirdPartyLicenseTextBrowser"), thirdParty);
    thirdPartyLayout->addWidget(_thirdPartyLicenseTextBrowser);
    // The padding spaces in the title widen this tab.
    _tabWidget->addTab(thirdParty, tr("   Third-Party Licenses   "));
    _tabWidget->setCurrentIndex(2);
}

void AboutDialog::updateVersionInfo()
{
    // arg with two strings fills the lowest-numbered placeholder first: %1 gets the version text
    // and %2 the year constant, leaving no placeholder in the label.
    _lblLmText->setText(_lblLmText->text().arg(
        QLatin1String(UpdateChecker::CurrentVersionText), QString::number(CopyrightYear)));
}

void AboutDialog::displayLicenesTexts()
{
    // Reads the whole resource as UTF-8 HTML; if it cannot be opened, the browser stays empty, but
    // external links are still enabled.
    const auto load = [](const QString& path, QTextBrowser* browser) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            browser->setHtml(QString::fromUtf8(file.readAll()));
        // The licence mentions a mail address and web pages: the desktop opens those.
        browser->setOpenExternalLinks(true);
    };
    load(QStringLiteral(":/common/lumoraLicense.html"), _lumoraLicenseTextBrowser);
    load(QStringLiteral(":/common/thirdPartyLicense.html"), _thirdPartyLicenseTextBrowser);
}

void AboutDialog::on_lblSomText_linkActivated(const QString& link)
{
    // Passes the dialog as the parent for anything DesktopLink shows.
    DesktopLink::openOrWarn(QUrl(link), this);
}
