/*
 * Builds and runs the fixed-size "What's News" dialog for version 2.9, which holds a bold title, a
 * scrolling page of text and pictures, and two buttons. The constructor builds the widgets in code
 * and then lets Qt connect the on_<name>_clicked slots to the buttons by their object names, so
 * buildForm must run first and the names must match the slot names. showEvent returns the page to
 * its top on every showing, through the scroll area kept in _page.
 */
#include "app/helpdialog.h"

#include "view/desktoplink.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

const char* const HelpDialog::ReleaseNotesUrl = "https://www.corvantausa.example/lumora-2-9-release-notes";

namespace {

// Makes a label aligned to the top left; a pointSize of 0 or less keeps the inherited font size,
// which is what the descriptions use.
QLabel* textLabel(const QString& objectName, const QString& text, int pointSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    if (pointSize > 0) {
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
    }
    return label;
}

// The theme's pictures are vector images, drawn here at a readable size.
QLabel* pictureLabel(const QString& objectName, const QString& iconPath, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(QIcon(iconPath).pixmap(128, 128));
    return label;
}

}  // namespace

HelpDialog::HelpDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
              | Qt::WindowCloseButtonHint)
    , WidgetHelper(this)
{
    buildForm();
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();
}

void HelpDialog::buildForm()
{
    setObjectName(QStringLiteral("HelpDialog"));
    // The dialog stays at 640 by 480 because both of its size policies are Fixed.
    resize(640, 480);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    setWindowTitle(tr("What's News"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    QLabel* title = textLabel(QStringLiteral("titleLabel"), tr("New Features in Lumora version 2.9"), 22, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* scrollArea = new QScrollArea(this);
    // Kept so that showEvent can reset both scroll bars.
    _page = scrollArea;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFrameShadow(QFrame::Plain);
    // The area is not widget-resizable, so the contents keep their 608 by 504 and the area
    // scrolls: 504 is taller than the space left in the 480-high dialog once the title and buttons
    // are laid out.
    scrollArea->setWidgetResizable(false);
    scrollArea->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->resize(608, 504);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->addWidget(textLabel(QStringLiteral("titleThemeLabel"), tr("Scan Document"), 16, contents));
    QLabel* description1 = textLabel(QStringLiteral("description1Label"),
        tr("This feature allows to recognize and capture the page of the document. Click \"Scan Document\" from "
           "\"Snapshots\" group to start."),
        0, contents);
    description1->setWordWrap(true);
    contentsLayout->addWidget(description1);
    contentsLayout->addWidget(
        pictureLabel(QStringLiteral("label"), QStringLiteral(":/themeMetro/icons/snapshotDocument.svg"), contents));
    contentsLayout->addWidget(textLabel(QStringLiteral("description2Label"),
        tr("Also, use \"Scan Document\" to create multipage document."), 0, contents));
    contentsLayout->addWidget(
        pictureLabel(QStringLiteral("label_2"), QStringLiteral(":/themeMetro/icons/snapset.svg"), contents));
    // The stretch takes up any height beyond what the labels need, so they stay packed at the top.
    contentsLayout->addStretch(1);
    scrollArea->setWidget(contents);
    layout->addWidget(scrollArea);

    auto* buttons = new QHBoxLayout;
    auto* learnMore = new QPushButton(tr("Learn more"), this);
    // connectSlotsByName matches the object names learnMoreButton and gotItButton to the
    // on_..._clicked slots, so renaming a button leaves its slot unconnected.
    learnMore->setObjectName(QStringLiteral("learnMoreButton"));
    buttons->addWidget(learnMore);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* gotIt = new QPushButton(tr("Got it!"), this);
    gotIt->setObjectName(QStringLiteral("gotItButton"));
    buttons->addWidget(gotIt);
    layout->addLayout(buttons);
}

void HelpDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown again without having been closed, it would come back where the reader left it.
    _page->verticalScrollBar()->setValue(_page->verticalScrollBar()->minimum());
    _page->horizontalScrollBar()->setValue(_page->horizontalScrollBar()->minimum());
}

void HelpDialog::on_learnMoreButton_clicked()
{
    // Opens the release-notes address through DesktopLink::openOrWarn, with this dialog passed as
    // the widget.
    DesktopLink::openOrWarn(QUrl(QLatin1String(ReleaseNotesUrl)), this);
}

void HelpDialog::on_gotItButton_clicked()
{
    // Closes the dialog with the Accepted result.
    accept();
}
