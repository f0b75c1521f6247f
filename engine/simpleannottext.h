#pragma once

#include "core/textmirrorwritemode.h"
#include "engine/iteminterface.h"

#include <QStringList>

#include <functional>

class QFontMetricsF;

// A block of text laid out into its frame: lines too wide break between characters, lines
// below the frame are dropped. Remembers the view's rotation and scale at creation.
class SimpleAnnotText : public ItemInterface
{
public:
    static constexpr int MaxTextLength = 8000;

    explicit SimpleAnnotText(DrawEngineScene* scene = nullptr, int id = -1);

    void setText(const QString& text);
    QString text() const;
    void findMaxLetterWidth(const QString& text);
    double maxLetterWidth() const { return m_maxLetterWidth; }
    double fontScaleFactor() const;
    double metricWidth() const;
    // The next layout sizes the frame to the text.
    void flashBoundingRect();
    void setDrawOnMirrorMode(const TextMirrorWriteMode& mode);
    QTransform initSceneTransform() const;
    void setInitSceneTransform(const QTransform& transform);

    // The output lines of `text` for a frame `limit` wide (world units), as the layout breaks
    // them; `advances` are the characters' widths in world units.
    static QStringList breakLines(const QString& text, double limit, const std::function<double(QChar)>& advance);
    // The layout font: the item font at a fixed logical resolution, whatever the screen.
    static QFont layoutFont(const QFont& font);

    void setFontItem(const QFont& font) override;
    QColor defaultColor() const override;
    int defaultOpacity() const override;
    void setDefaultColor(const QColor& color) override;
    void setDefaultOpacity(double percent) override;
    void setDefaultSize(int size) override;
    AnnotationTextProperties annotProperties() const override;
    bool canEditInPoint(const ItemInterface* other) const override;
    void setMirror(bool mirror, QSizeF area) override;
    void setPos(const QPointF& offset) override;
    void draw(QPainter* painter, const QTransform& transform) const override;
    QPointF center() override;
    void endDrawByMouse(const QPointF& point) override;
    void recalcPath() override;
    QRectF boundingRect() const override;
    QRectF boundingRectWithoutRotate() const override;
    int gridBoxMode() const override;
    bool intersection(const QRectF& rect) override;
    QSizeF minBoundingRect() const override;
    bool isEmpty() const override;
    void setTransformItem(const QTransform& transform) override;
    void endTransform() override;

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
    void serialiseChild(QDataStream& out) const override;
    bool deserializeChild(ItemStreamReader& in, ItemMemento& record) override;

private:
    double sceneRotationAngle() const;
    // The text's lines as the layout breaks them for a frame `frameWidth` wide (world units).
    QStringList laidOutLines(const QFontMetricsF& metrics, double frameWidth) const;
    // The world height the whole text takes in the current frame's width.
    double laidOutHeight() const;
    double worldScale() const;

    double m_maxLetterWidth = 1.0;
    TextMirrorWriteMode m_mirrorWriteMode;
};
