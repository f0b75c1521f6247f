#include "view/sceneviewport.h"

#include "app/corvantaapplication.h"
#include "app/guiserver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

SceneViewport::SceneViewport(QWidget* parent)
    : ViewOut(parent)
{
    if (auto* app = CorvantaApplication::instance(); app && app->_guiServer)
        connect(app->_guiServer, &GuiInterface::pushMimeDataToClipboard, this, &SceneViewport::pushMimeDataToClipboard);
}

void SceneViewport::pushMimeDataToClipboard(QMimeData* data)
{
    if (!data)
        return;
    auto* copy = new QMimeData;
    const QStringList formats = data->formats();
    for (const QString& format : formats)
        copy->setData(format, data->data(format));
    // Pictures, links and text are kept as values, not bytes: carry them over as such.
    if (data->hasImage())
        copy->setImageData(data->imageData());
    if (data->hasUrls())
        copy->setUrls(data->urls());
    if (data->hasText())
        copy->setText(data->text());
    if (data->hasHtml())
        copy->setHtml(data->html());
    QGuiApplication::clipboard()->setMimeData(copy, QClipboard::Clipboard);
}
