/*
 * Builds a non-modal tool window holding one media browser that fills it edge to edge, with a
 * title and a close button.
 */
#include "ui/folderbrowser.h"

#include "ui/mediabrowserwidget.h"

#include <QVBoxLayout>

FolderBrowser::FolderBrowser(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , _mediaBrowser(new MediaBrowserWidget(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FolderBrowser"));
    resize(706, 568);
    setWindowTitle(tr("View Captured Files"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    _mediaBrowser->setObjectName(QStringLiteral("mediaBrowser"));
    _mediaBrowser->setProperty("browserMode", true);
    verticalLayout->addWidget(_mediaBrowser);
    // A non-modal dialog leaves the main window usable while it is open; the owner shows it with
    // show().
    setModal(false);
}
