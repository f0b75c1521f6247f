/*
 * Builds the rename dialog in code: a label and line edit above an OK/Cancel box. setOriginalName
 * fills the edit and the title. While the user types, OK is enabled or disabled by
 * MediaLibrary::isValidTitleName. newName reads the edit once the dialog closes.
 */
#include "ui/renamemediadialog.h"

#include "snapshots/medialibrary.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameMediaDialog::RenameMediaDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , _nameEdit(new QLineEdit(this))
    , _buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("RenameMediaDialog"));
    resize(350, 93);
    setMinimumSize(350, 93);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(10);
    verticalLayout->setContentsMargins(10, 10, 10, 10);
    // With SetFixedSize, the layout sets the dialog to its own size hint, and the user cannot
    // resize it.
    verticalLayout->setSizeConstraint(QLayout::SetFixedSize);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto* label = new QLabel(tr("Name: "), this);
    label->setObjectName(QStringLiteral("label"));
    _nameEdit->setObjectName(QStringLiteral("nameEdit"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addWidget(_nameEdit, 0, Qt::AlignVCenter);
    verticalLayout->addLayout(horizontalLayout);

    _buttonBox->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* ok = _buttonBox->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    verticalLayout->addWidget(_buttonBox);
    connect(_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // This relies on the "nameEdit" object name set above to wire on_nameEdit_textEdited.
    QMetaObject::connectSlotsByName(this);
}

void RenameMediaDialog::setOriginalName(const QString& name)
{
    // An equal name returns early, leaving the text, selection and title unchanged.
    if (_nameEdit->text() == name)
        return;
    _nameEdit->setText(name);
    // The whole text is selected so that typing replaces it.
    _nameEdit->selectAll();
    setWindowTitle(tr("Rename '%1'").arg(name));
}

QString RenameMediaDialog::newName() const
{
    return _nameEdit->text();
}

// textEdited fires only on user edits, not on setText. After setOriginalName, OK keeps its
// previous state until the user types.
void RenameMediaDialog::on_nameEdit_textEdited(const QString& text)
{
    _buttonBox->button(QDialogButtonBox::Ok)->setEnabled(MediaLibrary::isValidTitleName(text));
}
