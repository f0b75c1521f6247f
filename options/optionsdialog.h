#pragma once

#include <QDialog>

// Stand-in for the modal options dialog: OK accepts, Cancel writes nothing.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* parent = nullptr);
};
