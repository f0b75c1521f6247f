#include "view/sceneviewport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

SceneViewport::SceneViewport(QWidget* parent)
    : ViewOut(parent)
{
}

void SceneViewport::pushMimeDataToClipboard(QMimeData* data)
{
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}
