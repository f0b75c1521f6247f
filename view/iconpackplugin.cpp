// Must come before any Qt header: makes moc's output define qt_static_plugin_IconPackPlugin.
#define QT_STATICPLUGIN

#include "view/iconpackplugin.h"

#include "view/iconpackengine.h"

QIconEngine* IconPackPlugin::create(const QString& fileName)
{
    Q_UNUSED(fileName)
    return new IconPackEngine;
}

#include "moc_iconpackplugin.cpp"
