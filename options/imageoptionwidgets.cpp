/*
 * Small builders the option pages share for folder rows, folder browsing, quality lists and the
 * quality check of image formats.
 */
#include "options/imageoptionwidgets.h"

#include "core/savenames.h"

#include "snapshots/imageformat.h"
#include "snapshots/imagequality.h"
#include "view/browsebutton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>

namespace ImageOptionWidgets {

QHBoxLayout* folderRow(QWidget* parent, const char* editName, const char* buttonName, QLineEdit** edit,
                       QPushButton** button)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    *edit = new QLineEdit(parent);
    (*edit)->setObjectName(QLatin1String(editName));
    (*edit)->setReadOnly(true);
    *button = new BrowseButton(parent);
    (*button)->setObjectName(QLatin1String(buttonName));
    (*button)->setText(QStringLiteral("..."));
    (*button)->setMaximumWidth(30);
    (*button)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    (*button)->setProperty("openBrowser", true);
    row->addWidget(*edit);
    row->addWidget(*button);
    // The returned row has no parent, so the caller must add it to a layout; the edit and the
    // button are parented to parent.
    return row;
}

void browseFolder(QWidget* parent, QLineEdit* edit)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, QString(), savenames::existingDialogFolder(edit->text()),
                                                             QFileDialog::ShowDirsOnly);
    // Cancelling the folder dialog returns an empty string, which leaves the edit unchanged.
    if (!folder.isEmpty())
        edit->setText(folder);
}

void fillQualities(QComboBox* box)
{
    // Item indexes follow this order: 0 Low, 1 Medium, 2 High.
    for (const ImageQuality* quality : {&ImageQuality::Low, &ImageQuality::Medium, &ImageQuality::High})
        box->addItem(quality->name(), quality->id());
}

bool formatHasQuality(const QString& formatId)
{
    // Any other id, unknown ones included, counts as having a quality.
    return formatId != ImageFormat::Bmp.id() && formatId != ImageFormat::Tiff.id();
}

}  // namespace ImageOptionWidgets
