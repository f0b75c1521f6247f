/*
 * Loads an icon from a JSON pack file. Each member names one or more mode and state keys and gives
 * either an image file or an object describing a generated image. File images are added first and
 * also kept in _images by key; generated entries are then made from those images or from a base
 * file over repeated passes, and _images is cleared when addFile ends. Painting, sizes and pixmaps
 * all go to the wrapped QIcon.
 */
#include "view/iconpackengine.h"

#include "snapshots/imaging.h"
#include "view/viewlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

using ImageOperation = std::function<void(QImage&)>;

// The operation of an entry's generator, or an empty function (with a warning) when the
// entry cannot be made.
ImageOperation generatorFor(const QJsonObject& description)
{
    const QString generator = description.value(QStringLiteral("generator")).toString();
    if (generator == QLatin1String("rgbAdd")) {
        // A missing or non-numeric "all" reads as 0.
        const double all = description.value(QStringLiteral("all")).toDouble();
        if (!std::isfinite(all)) {
            qCWarning(lcView).noquote() << "Bad icon generator amount:" << generator;
            return {};
        }
        // halves round upward: 0.2 gives 51, -0.1 gives -25
        const int amount = int(std::floor(std::clamp(all, -2.0, 2.0) * 255.0 + 0.5));
        return [amount](QImage& image) {
            // rgbAdd is given ARGB32 images only; other formats are converted first.
            if (image.format() != QImage::Format_ARGB32)
                image = image.convertToFormat(QImage::Format_ARGB32);
            Imaging::rgbAdd(image, amount);
        };
    }
    if (generator == QLatin1String("bottomBubble")) {
        QColor colour;
        colour.setNamedColor(description.value(QStringLiteral("color")).toString());
        const double size = description.value(QStringLiteral("size")).toDouble();
        // A colour name QColor cannot parse, or a size that is not a positive finite number,
        // rejects the entry.
        if (!colour.isValid() || !std::isfinite(size) || size <= 0) {
            qCWarning(lcView).noquote() << "Bad icon generator colour or size:" << generator;
            return {};
        }
        return [colour, size](QImage& image) { Imaging::drawBottomBubble(image, colour, size); };
    }
    qCWarning(lcView).noquote() << "Unknown icon generator:" << generator;
    return {};
}

}  // namespace

IconPackEngine::IconPackEngine(const IconPackEngine& other)
    : QIconEngine(other)
    , _icon(other._icon)
{
}

IconPackEngine::~IconPackEngine() = default;

void IconPackEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    _icon.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize IconPackEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return _icon.actualSize(size, mode, state);
}

QPixmap IconPackEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return _icon.pixmap(size, mode, state);
}

void IconPackEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state)
{
    _icon.addPixmap(pixmap, mode, state);
}

QString IconPackEngine::key() const
{
    return QIconEngine::key();
}

QIconEngine* IconPackEngine::clone() const
{
    return new IconPackEngine(*this);
}

QList<QSize> IconPackEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    return _icon.availableSizes(mode, state);
}

void IconPackEngine::addImage(const QImage& image, const IconKey& key)
{
    _icon.addPixmap(QPixmap::fromImage(image), key.first, key.second);
    // A key collects every image added for it, so a generator deriving from that key runs on each
    // of them.
    _images[key].append(image);
}

void IconPackEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // The size, mode and state arguments are ignored; the pack's own keys decide where each image
    // goes.
    Q_UNUSED(size)
    Q_UNUSED(mode)
    Q_UNUSED(state)
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A file that is not valid JSON yields an empty object, so nothing is added and no warning is
    // logged.
    const QJsonObject pack = QJsonDocument::fromJson(file.readAll()).object();
    const QFileInfo packInfo(fileName);

    QList<GenerateImageInfo> generated;
    for (auto member = pack.begin(); member != pack.end(); ++member) {
        const QList<IconKey> keys = parseIconKeys(member.key());
        if (keys.isEmpty()) {
            qCWarning(lcView) << "Empty icon keys entry";
            continue;
        }
        if (member.value().isObject()) {
            generated.append({keys, member.value().toObject()});
            continue;
        }
        const QString value = member.value().toString();
        // A non-string value reads as an empty string and takes the load-failure warning.
        const QImage image = value.isEmpty() ? QImage() : QImage(makeSourceFileName(packInfo, value));
        if (image.isNull()) {
            qCWarning(lcView).noquote() << "IconPack entry load failed: " + value;
            continue;
        }
        for (const IconKey& key : keys)
            addImage(image, key);
    }
    // Generated entries wait until every file image is in, since they may derive from any of them.
    createGeneratedImages(packInfo, generated);
    _images.clear();
}

QList<IconPackEngine::IconKey> IconPackEngine::parseIconKeys(const QString& text)
{
    QList<IconKey> keys;
    // Keys are case-insensitive and comma-separated: "disabled-on,active" gives (Disabled, On) and
    // (Active, Off).
    const QStringList keyTexts = text.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& keyText : keyTexts)
        keys.append(parseIconKey(keyText, QIcon::Normal, QIcon::Off));
    return keys;
}

IconPackEngine::IconKey IconPackEngine::parseIconKey(
    const QString& text, QIcon::Mode defaultMode, QIcon::State defaultState)
{
    IconKey key(defaultMode, defaultState);
    const QStringList tokens = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        // Unknown tokens are ignored, and a later token overrides an earlier one of the same kind.
        if (token == QLatin1String("normal"))
            key.first = QIcon::Normal;
        else if (token == QLatin1String("disabled"))
            key.first = QIcon::Disabled;
        else if (token == QLatin1String("active"))
            key.first = QIcon::Active;
        else if (token == QLatin1String("selected"))
            key.first = QIcon::Selected;
        else if (token == QLatin1String("on"))
            key.second = QIcon::On;
        else if (token == QLatin1String("off"))
            key.second = QIcon::Off;
    }
    return key;
}

QString IconPackEngine::makeSourceFileName(const QFileInfo& pack, const QString& name)
{
    const QDir folder = pack.absoluteDir();
    // A name starting with "*." takes the pack's base name: "*.png" beside "app.iconpack" becomes
    // "app.png" in the pack's folder.
    if (name.startsWith(QLatin1String("*.")))
        return folder.absoluteFilePath(pack.baseName() + name.mid(1));
    return folder.absoluteFilePath(name);
}

void IconPackEngine::createGeneratedImages(const QFileInfo& pack, const QList<GenerateImageInfo>& entries)
{
    QList<GenerateImageInfo> pending = entries;
    bool madeAny = true;
    // An entry may derive from a key that another entry generates: each pass makes what it
    // can, and the rest waits for the next pass, until a pass makes nothing.
    while (!pending.isEmpty() && madeAny) {
        madeAny = false;
        QList<GenerateImageInfo> deferred;
        for (const GenerateImageInfo& entry : qAsConst(pending)) {
            const ImageOperation operation = generatorFor(entry.description);
            if (!operation)
                continue;
            const QString base = entry.description.value(QStringLiteral("base")).toString();
            // An empty base derives from the (Normal, Off) images; "#on" keeps each target's own
            // mode with state On, so target (Disabled, Off) reads from (Disabled, On).
            if (base.isEmpty() || base.startsWith(QLatin1Char('#'))) {
                const QString baseKey = base.mid(1).toLower();
                GenerateImageInfo waiting{{}, entry.description};
                for (const IconKey& target : entry.keys) {
                    const IconKey source = base.isEmpty() ? IconKey(QIcon::Normal, QIcon::Off)
                                                          : parseIconKey(baseKey, target.first, target.second);
                    // value() returns a copy, so addImage growing _images, even under this same
                    // key, leaves this list unchanged.
                    const QList<QImage> sources = _images.value(source);
                    if (sources.isEmpty()) {
                        waiting.keys.append(target);
                        continue;
                    }
                    // Each source is copied before the operation runs, so the stored image stays
                    // as it was.
                    for (QImage image : sources) {
                        operation(image);
                        addImage(image, target);
                    }
                    madeAny = true;
                }
                // Only the targets still missing a source are carried to the next pass.
                if (!waiting.keys.isEmpty())
                    deferred.append(waiting);
                continue;
            }
            // Any other base is a file name resolved like a member value, and the one image made
            // from it goes to every target.
            QImage image(makeSourceFileName(pack, base));
            if (image.isNull()) {
                qCWarning(lcView).noquote() << "Fail to load image base: " + base;
                continue;
            }
            operation(image);
            for (const IconKey& target : entry.keys)
                addImage(image, target);
            madeAny = true;
        }
        // When a pass makes nothing, the entries still waiting are dropped without a warning.
        pending = deferred;
    }
}
