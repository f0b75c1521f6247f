#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

// Asks for a new title (the file name without its suffix) of one media file; OK is refused
// for names that cannot be file names.
class RenameMediaDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RenameMediaDialog(QWidget* parent = nullptr);

    void setOriginalName(const QString& name);
    QString newName() const;

private slots:
    void on_nameEdit_textEdited(const QString& text);

private:
    QLineEdit* _nameEdit;
    QDialogButtonBox* _buttonBox;
};
