#include "app/updatechecker.h"

UpdateChecker::UpdateChecker(const QString& productKey, const QString& url, QObject* parent)
    : QObject(parent)
    , _productKey(productKey)
    , _url(url)
{
}

QString UpdateChecker::productKey() const
{
    return _productKey;
}

QString UpdateChecker::url() const
{
    return _url;
}

void UpdateChecker::checkUpdate(bool manual)
{
    Q_UNUSED(manual)
}
