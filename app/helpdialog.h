#pragma once

#include <QDialog>

// Stand-in for the what's-new dialog: an empty dialog with its title.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget* parent = nullptr);
};
