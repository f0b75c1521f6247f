#pragma once

#include <QDialog>

// Stand-in for the "View Captured Files" window: an empty dialog with its title.
class FolderBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit FolderBrowser(QWidget* parent = nullptr);
};
