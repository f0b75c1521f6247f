/*
 * Builds a fixed-size dialog that says the desktop screen recorder must be installed and explains
 * its toolbar button. The dialog is a bordered frame holding a logo and rich text, with a Close
 * button below. Children get object names so that QMetaObject::connectSlotsByName can bind the two
 * on_ slots: links in the text go to DesktopLink::openOrWarn, and Close rejects the dialog.
 */
#include "ui/aboutsomdialog.h"

#include "view/desktoplink.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

// The window flags keep a title bar with only a close button and, on Windows, a fixed size.
AboutSomDialog::AboutSomDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
              | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutSomDialog"));
    resize(630, 525);
    setWindowTitle(tr("About Screencast-O-Matic"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The #frame selector limits the border to the frame itself; a plain QFrame rule would also
    // reach the QLabel children, which are QFrames too.
    frame->setStyleSheet(QStringLiteral("#frame{\n\t border: 2px solid black;\n\t border-radius: 8px;\n\t padding: 0px;\n }"));
    layout->addWidget(frame);

    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setSpacing(6);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    auto* logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("logoLabel"));
    logo->setFixedSize(51, 51);
    logo->setAlignment(Qt::AlignCenter);
    // The SVG is rendered straight to a 51 by 51 pixmap, matching the label's fixed size.
    logo->setPixmap(QIcon(QStringLiteral(":/themeMetro/icons/launchSom.svg")).pixmap(51, 51));
    frameLayout->addWidget(logo, 0, Qt::AlignTop);
    auto* text = new QLabel(frame);
    text->setObjectName(QStringLiteral("mainTextLabel"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    // The application's sheet draws labels light for the dark main window; this page is light.
    text->setStyleSheet(QStringLiteral("color: #263143;"));
    // As rich text, the inline img tag loads the same resource icon. Because external-link opening
    // is left off, a click on a link emits linkActivated instead of opening the link.
    text->setText(tr(
        "<html><body>"
        "<h3>To use this feature you need to install Screencast-O-Matic</h3>"
        "<p>Please download and install the desktop version of Screencast-O-Matic from "
        "<a href=\"https://screencast-o-matic.com/download\">screencast-o-matic.com/download</a>. "
        "It is not available for Linux: on this system the button explains the feature only.</p>"
        "<p>More about this feature: <a href=\"https://www.corvantausa.example/lumora-screen-recording\">"
        "Lumora and Screencast-O-Matic</a>.</p>"
        "<h3>Why is there a Screencast-O-Matic button?</h3>"
        "<p>Recording lessons helps teachers build flipped classrooms: students watch the lesson at home "
        "and practise in class.</p>"
        "<p>The Screencast-O-Matic button <img src=\":/themeMetro/icons/launchSom.svg\" width=\"16\" "
        "height=\"16\"/> launches the desktop version of Screencast-O-Matic.</p>"
        "<p>Watch the <a href=\"https://screencast-o-matic.com/tutorials\">Screencast-O-Matic tutorial "
        "videos</a>.</p>"
        "</body></html>"));
    frameLayout->addWidget(text);

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("bottomHorizontalLayout"));
    bottom->setSpacing(6);
    bottom->setContentsMargins(0, 9, 0, 0);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // Must run after every child is named, since it matches slots named on_<objectName>_<signal>;
    // renaming mainTextLabel or closeButton silently drops that connection.
    QMetaObject::connectSlotsByName(this);
}

void AboutSomDialog::on_mainTextLabel_linkActivated(const QString& link)
{
    // Each activated link is parsed as a URL and handed to DesktopLink with the dialog as parent.
    DesktopLink::openOrWarn(QUrl(link), this);
}

void AboutSomDialog::on_closeButton_clicked()
{
    reject();
}
