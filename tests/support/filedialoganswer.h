#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>

namespace testsupport {

// Answers an open file dialog with `path` as a user does, by typing the name into its folder:
// once the dialog has listed that folder, QFileDialog::selectFile() no longer fills the name in.
inline void answerFileDialog(QFileDialog* dialog, const QString& path)
{
    dialog->setDirectory(QFileInfo(path).absolutePath());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own is protected
}

}  // namespace testsupport
