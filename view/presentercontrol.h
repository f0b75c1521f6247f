#pragma once

#include "core/intvalue.h"
#include "core/laserproperties.h"
#include "core/magnifyproperties.h"
#include "core/spotlightproperties.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QRectF>

class EngineInterface;
class GuiInterface;
class QSettings;

// The GUI side of the presenter tools: which one owns the mouse, and the option records the
// engine's laser, spotlight and magnifier draw with. The option widgets edit the records in
// place through the pointers below; this object outlives them. Main thread only.
class PresenterControl : public QObject
{
    Q_OBJECT

public:
    // The presenter tool that owns the mouse. Any value other than SpotLight, Magnify and
    // Laser means none. Not the numbering of the engine tools' own type tags.
    struct PresenterTool : IntValue {
        enum : int { None = 0, SpotLight = 1, Magnify = 2, Laser = 4 };
        using IntValue::IntValue;
    };

    // Uses the given ones; null ends are left out.
    PresenterControl(QSettings* settings, GuiInterface* guiServer, GuiInterface* guiClient,
        EngineInterface* engineClient, QObject* parent = nullptr);

    PresenterTool presenterTool() const { return _tool; }
    void setPresenterTool(PresenterTool tool);

    // Each switches the tool's mouse ownership first, then the engine tool.
    void enableLaser(bool on);
    void enableSpotLight(bool on);
    void enableMagnify(bool on);

    LaserProperties* laserProperties() { return &_laser; }
    SpotLightProperties* spotLightProperties() { return &_spotLight; }
    MagnifyProperties* magnifyProperties() { return &_magnify; }

signals:
    void presenterToolChanged(PresenterControl::PresenterTool& tool);

public slots:
    // An engine tool asks for its options (request false): read them from the settings and
    // send them. A request with true is the double click's edit toolbar, not answered here.
    void getLaserProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void getSpotLightProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void getMagnifyProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());

private:
    void initializeProperties();

    QPointer<QSettings> _settings;
    QPointer<GuiInterface> _guiServer;
    QPointer<GuiInterface> _guiClient;
    QPointer<EngineInterface> _engineClient;
    PresenterTool _tool;
    LaserProperties _laser{QColor(Qt::yellow), 10};
    SpotLightProperties _spotLight{1, QColor(Qt::yellow), 10, 0.5};
    MagnifyProperties _magnify{1, 10, 3.0};
};

Q_DECLARE_METATYPE(PresenterControl::PresenterTool)
