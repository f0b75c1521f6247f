/*
 * Builds the dialog that asks for a snapshot before exit, with the question, the Yes/No buttons
 * and the check box stacked top to bottom. Yes accepts and No rejects. The check box writes to the
 * settings each time it is toggled, not when the dialog closes, so the stored choice holds even if
 * the dialog is then dismissed.
 */
#include "ui/annotexitconfirm.h"

#include "core/settingskeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

AnnotExitConfirm::AnnotExitConfirm(QWidget* parent, QSettings* settings)
    : QDialog(parent)
    , m_settings(settings)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AnnotExitConfirm"));
    resize(247, 99);
    setWindowTitle(tr("LumoraHD"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(14);
    auto* text = new QLabel(tr("Do you want to take a snapshot before exiting?"), this);
    text->setObjectName(QStringLiteral("text"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_checkBox = new QCheckBox(tr("Do not show this message again."), this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(text);
    layout->addWidget(m_buttonBox);
    layout->addWidget(m_checkBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_checkBox, &QCheckBox::toggled, this, &AnnotExitConfirm::on_checkBox_toggled);
}

void AnnotExitConfirm::on_checkBox_toggled(bool checked)
{
    // With no settings, toggling only changes the box on screen.
    if (!m_settings)
        return;
    m_settings->beginGroup(SGroup::AnnotationOptions);
    // Stored inverted: a checked box means "don't ask again", so PromptSaveOnExit becomes false.
    // Unchecking writes true back.
    m_settings->setValue(SKey::PromptSaveOnExit, !checked);
    m_settings->endGroup();
}
