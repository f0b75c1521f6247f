#include "engine/mimedatamanager.h"

#include "engine/drawenginescene.h"
#include "engine/enginelog.h"
#include "engine/itemcreator.h"
#include "engine/iteminterface.h"
#include "engine/picturereader.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannottext.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {
// A picture another program offers as encoded bytes is read with the pixel cap, before any
// decoder sizes its buffer from the header.
QImage encodedPicture(const QMimeData& mimeData)
{
    for (const QString& format : mimeData.formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        QByteArray bytes = mimeData.data(format);
        if (bytes.isEmpty())
            continue;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            continue;
        QImageReader reader(&buffer);
        const QImage picture = PictureReader::read(reader);
        if (!picture.isNull())
            return picture;
    }
    return QImage();
}
}  // namespace

MimeDataManager::MimeDataManager(QObject* parent)
    : QObject(parent)
{
}

MimeDataManager::~MimeDataManager() = default;

void MimeDataManager::copyObjectToClipboard(const ItemInterface* item)
{
    if (!item)
        return;
    auto data = std::make_unique<QMimeData>();
    data->setData(item->mimeType(), item->serialise());
    if (item->typeItem() == ItemInterface::TextKind) {
        if (const auto* text = dynamic_cast<const SimpleAnnotText*>(item))
            data->setText(text->text());
    } else if (item->typeItem() == ItemInterface::ImageKind) {
        if (const auto* picture = dynamic_cast<const SimpleAnnotImage*>(item))
            data->setImageData(picture->image());
    } else {
        data->setImageData(item->bufferedItem(Qt::transparent));
    }
    emit pushMimeDataToClipboard(data.get());
}

ItemInterface* MimeDataManager::itemInMimeData(const QStringList& formats, QString& format)
{
    for (const QString& name : formats) {
        if (!name.contains(ItemInterface::MIME_TYPE_PREFIX))
            continue;
        const QStringList parts = name.split(QLatin1Char('-'));
        if (parts.size() != 3)
            continue;
        bool isNumber = false;
        const int kind = parts.at(1).toInt(&isNumber);
        if (!isNumber || kind < ItemInterface::TriangleKind || kind > ItemInterface::ImageKind)
            continue;
        ItemInterface* item = ItemCreator::create(kind, nullptr, -1);
        if (!item)
            continue;
        format = name;
        return item;
    }
    return nullptr;
}

void MimeDataManager::addObject(const QMimeData& mimeData, const ObjectPosition& position, const QRectF& rc)
{
    QString format;
    if (std::unique_ptr<ItemInterface> item{itemInMimeData(mimeData.formats(), format)}) {
        // Any program can offer data under our MIME type: a blob that is not a whole record
        // is refused rather than inserted half-read.
        if (!item->deserialize(mimeData.data(format))) {
            qCWarning(lcEngine) << "pasted data under" << format << "is not a valid item; ignored";
            return;
        }
        emit insertItemToScene(item.release(), position, rc, false);
        return;
    }
    if (mimeData.hasUrls()) {
        qCDebug(lcEngine) << "1";
        for (const QUrl& url : mimeData.urls()) {
            QImageReader reader(url.toLocalFile());
            reader.setDecideFormatFromContent(true);
            const QImage picture = PictureReader::read(reader);
            if (picture.isNull())
                continue;
            auto* item = new SimpleAnnotImage(nullptr, -1);
            item->setImage(picture);
            emit insertItemToScene(item, position, rc, false);
        }
        return;
    }
    if (mimeData.hasText()) {
        auto* item = new SimpleAnnotText(nullptr, -1);
        item->setText(mimeData.text());
        emit insertItemToScene(item, position, rc, true);
        return;
    }
    if (mimeData.hasImage()) {
        QImage picture = encodedPicture(mimeData);
        if (picture.isNull())
            picture = qvariant_cast<QImage>(mimeData.imageData());
        if (qint64(picture.width()) * picture.height() > PictureReader::MaxPicturePixels) {
            const double factor =
                std::sqrt(double(PictureReader::MaxPicturePixels) / (double(picture.width()) * picture.height()));
            picture = picture.scaled(int(picture.width() * factor), int(picture.height() * factor), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
        }
        auto* item = new SimpleAnnotImage(nullptr, -1);
        item->setImage(picture.convertToFormat(DrawEngineScene::ImageCreateFormat));
        emit insertItemToScene(item, position, rc, false);
    }
}
