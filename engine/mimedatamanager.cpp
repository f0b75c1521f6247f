/*
 * Converts between scene items and clipboard data. Copying puts the item's serialised record under
 * its own MIME type, plus text or a picture for other programs. Pasting tries an own-format record
 * first, then picture files named by URLs, then text, then image data. Each new item goes to the
 * scene by signal, and refused pictures are reported in one list per paste.
 */
#include "engine/mimedatamanager.h"

#include "engine/drawenginescene.h"
#include "engine/enginelog.h"
#include "engine/itemcreator.h"
#include "engine/iteminterface.h"
#include "engine/picturereader.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannottext.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <memory>

MimeDataManager::MimeDataManager(QObject* parent)
    : QObject(parent)
{
}

MimeDataManager::~MimeDataManager() = default;

void MimeDataManager::copyObjectToClipboard(const ItemInterface* item)
{
    if (!item)
        return;
    // The unique_ptr deletes the data when the function returns, after the emit.
    auto data = std::make_unique<QMimeData>();
    data->setData(item->mimeType(), item->serialise());
    // Text and picture items offer their own content; every other item offers a render on a
    // transparent background. A failed cast leaves only the own format.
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
    // A format counts when its name contains the prefix anywhere and splits on '-' into exactly
    // three parts, the middle one a kind number from TriangleKind to ImageKind. The item returned
    // is new and belongs to the caller; a kind ItemCreator cannot build moves on to the next
    // format.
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
    // The unique_ptr owns the item until it is released to the scene, so a rejected record is
    // deleted on return.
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
        QStringList refused;
        // Each URL is read as a local file under the pixel cap. Every readable one becomes its own
        // picture item, and the rest are collected for one report.
        for (const QUrl& url : mimeData.urls()) {
            QString refusal;
            const QString file = url.toLocalFile();
            const QImage picture = PictureReader::readFile(file, PictureReader::MaxPicturePixels, &refusal);
            if (picture.isNull()) {
                // A URL that is not a local file has an empty path and is named by its display
                // form instead.
                refused << PictureReader::refusedText(file.isEmpty() ? url.toDisplayString() : QDir::toNativeSeparators(file), refusal);
                continue;
            }
            auto* item = new SimpleAnnotImage(nullptr, -1);
            item->setImage(picture);
            emit insertItemToScene(item, position, rc, false);
        }
        if (!refused.isEmpty())
            emit picturesRefused(refused);
        return;
    }
    if (mimeData.hasText()) {
        auto* item = new SimpleAnnotText(nullptr, -1);
        item->setText(mimeData.text());
        // Only text items are inserted with needPrepare set.
        emit insertItemToScene(item, position, rc, true);
        return;
    }
    if (mimeData.hasImage()) {
        QString refusal;
        const QImage picture = PictureReader::fromMimeData(mimeData, PictureReader::MaxPicturePixels, &refusal);
        if (picture.isNull()) {
            // An empty reason means the data held no picture at all, and that is not reported.
            if (!refusal.isEmpty())
                emit picturesRefused({PictureReader::refusedPasteText(refusal)});
            return;
        }
        auto* item = new SimpleAnnotImage(nullptr, -1);
        item->setImage(picture);
        emit insertItemToScene(item, position, rc, false);
    }
}
