#pragma once

#include "view/widgethelper.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;

// The modal About box: version, the screen recorder's attribution and the licence texts.
class AboutDialog : public QDialog, public WidgetHelper
{
    Q_OBJECT

public:
    static constexpr int CopyrightYear = 2022;

    explicit AboutDialog(QWidget* parent = nullptr);

    void updateVersionInfo();
    void displayLicenesTexts();

private slots:
    void on_lblSomText_linkActivated(const QString& link);

private:
    void buildForm();

    QTabWidget* _tabWidget = nullptr;
    QLabel* _lblLmText = nullptr;
    QLabel* _lblSomText = nullptr;
    QTextBrowser* _lumoraLicenseTextBrowser = nullptr;
    QTextBrowser* _thirdPartyLicenseTextBrowser = nullptr;
};
