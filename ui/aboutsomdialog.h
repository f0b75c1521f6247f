#pragma once

#include <QDialog>

class QLabel;

// Explains the screen-recorder button and tells the user how to get the recorder.
class AboutSomDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutSomDialog(QWidget* parent = nullptr);

private slots:
    void on_mainTextLabel_linkActivated(const QString& link);
    void on_closeButton_clicked();
};
