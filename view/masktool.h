#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class EngineInterface;
class QSettings;

// The edge mask (curtain) state the panels, the presenter toolbar and the mask tab share:
// on, covered edge, colour and extent. Each change is stored in the "mask" group and sent to
// the engine; the values read at construction reach the engine when the mask is next enabled.
class MaskTool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor colorChnaged READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(Qt::Edges edges READ edges WRITE setEdges NOTIFY edgesChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)

public:
    // The smallest curtain extent, in pixels, whatever the size fraction.
    static constexpr double MinSizePx = 80.0;

    // Null ends are left out: nothing is stored or sent.
    MaskTool(QSettings* settings, EngineInterface* engineClient, QObject* parent);
    explicit MaskTool(QObject* parent) : MaskTool(nullptr, nullptr, parent) {}

    bool enabled() const { return _enabled; }
    Qt::Edges edges() const { return _edges; }
    QColor color() const { return _color; }
    // Fraction of the scene's height (top, bottom) or width (left, right), in [0, 1].
    double size() const { return _size; }

    void setEnabled(bool on);
    void setEdges(Qt::Edges edges);
    void setColor(const QColor& color);
    // Values that are not finite are refused; others are clamped to [0, 1].
    void setSize(double size);

signals:
    void enabledChanged();
    void edgesChanged();
    void colorChanged();
    void sizeChanged();

private:
    void store(const QString& key, const QVariant& value);

    QPointer<QSettings> _settings;
    QPointer<EngineInterface> _engineClient;
    bool _enabled = false;
    Qt::Edges _edges;
    QColor _color;
    double _size = 0.0;
};
