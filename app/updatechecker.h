#pragma once

#include <QObject>
#include <QString>

// Stand-in for the update check: remembers what to ask and asks nobody yet.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    UpdateChecker(const QString& productKey, const QString& url, QObject* parent = nullptr);

    QString productKey() const;
    QString url() const;

    // manual is true when the user asked for the check.
    void checkUpdate(bool manual);

private:
    QString _productKey;
    QString _url;
};
