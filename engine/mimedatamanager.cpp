#include "engine/mimedatamanager.h"

#include "engine/iteminterface.h"

#include <QMimeData>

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
    auto data = std::make_unique<QMimeData>();
    data->setData(item->mimeDataType(), QByteArray());
    emit pushMimeDataToClipboard(data.get());
}

void MimeDataManager::addObject(const QMimeData&, const ObjectPosition&, const QRectF&) {}
