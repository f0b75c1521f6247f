#pragma once

#include "core/objectposition.h"

#include <QObject>
#include <QRectF>

class ItemInterface;
class QMimeData;

// Stand-in for the clipboard format of annotation items: copies name the item's format
// without its data; pasted data makes no items yet.
class MimeDataManager : public QObject
{
    Q_OBJECT
public:
    explicit MimeDataManager(QObject* parent = nullptr);
    ~MimeDataManager() override;

public slots:
    void copyObjectToClipboard(const ItemInterface* item);
    void addObject(const QMimeData& mimeData, const ObjectPosition& position, const QRectF& rc);

signals:
    // A new item, in no scene yet, for the scene to place and own.
    void insertItemToScene(ItemInterface* item, ObjectPosition position, QRectF rc, bool needPrepare);
    // The sender deletes `data` after the emit; a receiver that keeps it keeps a copy.
    void pushMimeDataToClipboard(QMimeData* data);
};
