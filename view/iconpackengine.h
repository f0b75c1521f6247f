#pragma once

#include <QMap>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>

class QFileInfo;

// An icon made from an ".icon-pack" file: a JSON object whose members name, per icon mode and
// state, a picture or a generated variant of another key's picture. Everything is built once
// in addFile; later requests are answered by an ordinary pixmap icon.
class IconPackEngine : public QIconEngine
{
public:
    using IconKey = QPair<QIcon::Mode, QIcon::State>;

    // A generated entry waiting to be made: its target keys and its description.
    struct GenerateImageInfo
    {
        QList<IconKey> keys;
        QJsonObject description;
    };

    IconPackEngine() = default;
    IconPackEngine(const IconPackEngine& other);
    ~IconPackEngine() override;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    // Loads the pack; size, mode and state are not used.
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;

    // A member name: keys separated by ",", each a "-"-separated list of mode
    // and state tokens (lower-cased first; unknown tokens are ignored).
    static QList<IconKey> parseIconKeys(const QString& text);
    static IconKey parseIconKey(const QString& text, QIcon::Mode defaultMode, QIcon::State defaultState);
    // "*.ext" names the pack's own base name with ext; anything else is relative to the pack.
    static QString makeSourceFileName(const QFileInfo& pack, const QString& name);

    void createGeneratedImages(const QFileInfo& pack, const QList<GenerateImageInfo>& entries);

private:
    void addImage(const QImage& image, const IconKey& key);

    QIcon _icon;
    // The pictures added so far per key, the sources of generated variants; only filled while
    // the pack loads.
    QMap<IconKey, QList<QImage>> _images;
};
