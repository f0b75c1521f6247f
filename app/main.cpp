#include "app/corvantaapplication.h"
#include "core/corelog.h"
#include "core/messagelog.h"
#include "recording/recordinglog.h"

#include <QtPlugin>

// ".icon-pack" icons of the theme (view/iconpackplugin.h)
Q_IMPORT_PLUGIN(IconPackPlugin)

int main(int argc, char** argv)
{
    routeMessages(isLogRequested(argc, argv));
    // before any camera or encoder thread can log through FFmpeg
    routeFfmpegLog();

    QCoreApplication::setOrganizationName(QStringLiteral("CorvantaUSA"));
    // a reserved name that can never be a real site
    QCoreApplication::setOrganizationDomain(QStringLiteral("corvantausa.invalid"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora HD Viewer"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    std::unique_ptr<CorvantaApplication> app = CorvantaApplication::createSingle(argc, argv);
    const int exitCode = app->run();
    app.reset();
    return exitCode;
}
