/*
 * HubRig wires an AnnotGuiProxyAcceptor to a server, a GUI client and a fixed-size view. Its
 * helpers compose the scene, capture clipboard data and map items into view coordinates, and
 * fractionOf() measures how much of a picture has one colour.
 */
#include "support/hubfixtures.h"

#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"

namespace testsupport {

HubRig::HubRig()
    : settings(AppSettings::initialize(nullptr))
    , hub(std::make_unique<AnnotGuiProxyAcceptor>(settings.get()))
{
    hub->setServer(&server);
    hub->setGuiClient(&guiClient);
    view.resize(ViewWidth, ViewHeight);
    hub->setView(&view);
}

HubRig::~HubRig()
{
    // The view is detached while the hub still exists, and only then is the hub destroyed.
    hub->setView(nullptr);
    hub.reset();
}

QImage HubRig::composeNow() const
{
    // Forces a redraw so the result reflects the current state, then deep-copies it; a null result
    // gives a null image.
    scene()->redrawForce();
    const QImage* frame = scene()->resultImage();
    return frame ? frame->copy() : QImage();
}

std::unique_ptr<QMimeData> HubRig::copySelected()
{
    auto copy = std::make_unique<QMimeData>();
    // Copies each format's bytes out of the emitted QMimeData. The connection is cut right after
    // the emit, so only data pushed during the emit is caught.
    const QMetaObject::Connection taking =
        QObject::connect(&guiServer, &GuiInterface::pushMimeDataToClipboard, [&copy](QMimeData* data) {
            for (const QString& format : data->formats())
                copy->setData(format, data->data(format));
        });
    emit client.copyObjectToClipboard();
    QObject::disconnect(taking);
    return copy;
}

QRectF HubRig::shownRect(const ItemInterface& item) const
{
    // The inverse maps the item's annotation-space bounds into view coordinates.
    return scene()->viewToAnnotationTransform().inverted().mapRect(item.boundingRect());
}

double fractionOf(const QImage& picture, const QColor& color)
{
    if (picture.isNull())
        return 0.0;
    // Converts to ARGB32 so pixels compare exactly with color.rgba(), alpha included; RGB32
    // sources become opaque.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb wanted = color.rgba();
    qint64 matching = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            matching += line[x] == wanted;
    }
    // The share of all pixels that match exactly, from 0 to 1.
    return double(matching) / (qint64(argb.width()) * argb.height());
}

}  // namespace testsupport
