/*
 * Opens a URL through QDesktopServices; when that fails, shows a translated warning with an empty
 * title over parent and returns false.
 */
#include "view/desktoplink.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace DesktopLink {

bool openOrWarn(const QUrl& url, QWidget* parent)
{
    if (QDesktopServices::openUrl(url))
        return true;
    QMessageBox::warning(parent, QString(),
        QCoreApplication::translate("CorvantaApplication", "No application is associated with this type of media."),
        QMessageBox::Ok);
    return false;
}

}  // namespace DesktopLink
