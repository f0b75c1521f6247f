/*
 * Shows a colour as the button's background and, on a click, edits it in a non-native dialog that
 * is modal yet shown without blocking. The dialog's accepted or rejected signal then takes or
 * drops the choice, and m_dialog keeps at most one dialog open.
 */
#include "view/selectcolorbutton.h"

#include "core/colorstylesheet.h"

#include <QColorDialog>

SelectColorButton::SelectColorButton(QWidget* parent)
    : QPushButton(parent)
{
    displayColor();
    connect(this, &QPushButton::clicked, this, &SelectColorButton::on_clicked);
}

SelectColorButton::~SelectColorButton()
{
    // A dialog still open is rejected, so it closes together with the button.
    if (m_dialog)
        m_dialog->reject();
}

void SelectColorButton::setColor(const QColor& color)
{
    // The same colour again emits nothing and restyles nothing.
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    displayColor();
}

void SelectColorButton::displayColor()
{
    setStyleSheet(colorStyleSheet(QStringLiteral("background-color"), m_color));
}

void SelectColorButton::on_clicked()
{
    // A click does nothing when clicks are left to the owner or a dialog is already open.
    if (!m_editOnClick || m_dialog)
        return;
    m_dialog = new QColorDialog(m_color, parentWidget());
    m_dialog->setOption(QColorDialog::DontUseNativeDialog);
    m_dialog->setWindowFlags(m_dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_dialog->setAttribute(Qt::WA_ShowModal);
    m_dialog->setCurrentColor(m_color);
    connect(m_dialog, &QDialog::accepted, this, &SelectColorButton::on_acceptedColorDialog);
    connect(m_dialog, &QDialog::rejected, this, &SelectColorButton::on_rejectedColorDialog);
    m_dialog->show();
}

void SelectColorButton::on_acceptedColorDialog()
{
    if (!m_dialog)
        return;
    // Read before releaseDialog, which schedules the dialog's deletion.
    const QColor selected = m_dialog->selectedColor();
    releaseDialog();
    if (selected.isValid() && selected != m_color) {
        m_color = selected;
        emit colorChanged();
        displayColor();
    }
}

void SelectColorButton::on_rejectedColorDialog()
{
    releaseDialog();
}

void SelectColorButton::releaseDialog()
{
    if (!m_dialog)
        return;
    // Disconnecting first keeps a late signal from the dying dialog from reaching this button.
    disconnect(m_dialog, nullptr, this, nullptr);
    m_dialog->deleteLater();
    m_dialog = nullptr;
}
