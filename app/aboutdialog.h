#pragma once

#include <QDialog>

// Stand-in for the About dialog: an empty dialog with its title.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
