#pragma once

#include "app/updateversioninfo.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QSettings;
class QUrl;

// The notice that a newer version exists: its links and the choice of remind later, skip this
// version or stop notifying, stored in the settings group "update" on OK.
class UpdateNotificationForm : public QDialog
{
    Q_OBJECT

public:
    UpdateNotificationForm(QWidget* parent, QSettings* settings, std::function<void(const QUrl&)> openUrl);

    void setInfo(const UpdateVersionInfo& info);
    void accept() override;

    // Whether a link from the index may be shown and opened: https, or http to this machine.
    static bool isOfferableLink(const QString& link);

private slots:
    void labelLinkActivated(const QString& link);

private:
    static QString linkText(const QString& templ, const QString& link);

    UpdateVersionInfo _info;
    QSettings* _settings;
    std::function<void(const QUrl&)> _openUrl;
    QLabel* _headerLabel;
    QLabel* _downloadLabel;
    QLabel* _verInfoLabel;
    QRadioButton* _laterRadioButton;
    QRadioButton* _skipRadioButton;
    QRadioButton* _disableRadioButton;
    QPushButton* _closeButton;
};
