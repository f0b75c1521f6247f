#pragma once

#include <QIconEnginePlugin>

// Serves ".icon-pack" files to QIcon; compiled into the program as a static plug-in and
// imported by the executable (Q_IMPORT_PLUGIN(IconPackPlugin)).
class IconPackPlugin : public QIconEnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE "iconpackplugin.json")

public:
    QIconEngine* create(const QString& fileName = QString()) override;
};
