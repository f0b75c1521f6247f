#pragma once

#include "core/objectposition.h"

#include <QObject>
#include <QRectF>
#include <QStringList>

class ItemInterface;
class QMimeData;

// Turns an item into clipboard data (the item format under its MIME type, with a picture or
// text for other programs) and pasted or dropped data into new items: the own format first,
// then picture files, then text, then a picture.
class MimeDataManager : public QObject
{
    Q_OBJECT
public:
    explicit MimeDataManager(QObject* parent = nullptr);
    ~MimeDataManager() override;

    // The item of the first usable own format in `formats`, and that format's name.
    static ItemInterface* itemInMimeData(const QStringList& formats, QString& format);

public slots:
    void copyObjectToClipboard(const ItemInterface* item);
    void addObject(const QMimeData& mimeData, const ObjectPosition& position, const QRectF& rc);

signals:
    // A new item, in no scene yet, for the scene to place and own.
    void insertItemToScene(ItemInterface* item, ObjectPosition position, QRectF rc, bool needPrepare);
    // The sender deletes `data` after the emit; a receiver that keeps it keeps a copy.
    void pushMimeDataToClipboard(QMimeData* data);
    // Pasted or dropped pictures that were not inserted, one sentence each saying which and
    // why; once per paste or drop.
    void picturesRefused(const QStringList& reasons);
};
