#pragma once

#include "view/widgethelper.h"

#include <QDialog>

class QScrollArea;

// The modeless "What's News" dialog about the features of version 2.9.
class HelpDialog : public QDialog, public WidgetHelper
{
    Q_OBJECT

public:
    static const char* const ReleaseNotesUrl;

    explicit HelpDialog(QWidget* parent = nullptr);

protected:
    // Every showing starts at the top of the page, also of a dialog shown again.
    void showEvent(QShowEvent* event) override;

private slots:
    void on_learnMoreButton_clicked();
    void on_gotItButton_clicked();

private:
    void buildForm();

    QScrollArea* _page = nullptr;
};
