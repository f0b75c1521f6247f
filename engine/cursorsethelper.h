#pragma once

#include "core/cursortypes.h"
#include "core/orthogonalrotation.h"
#include "core/transformparameter.h"

#include <QObject>
#include <QPointer>

class EngineInterface;
class GuiInterface;

// Engine-side chooser of item cursors. The selection frame reports its handles as if the
// item and the view were upright; this helper turns the handle index into the one that points
// the same way on screen, given the item's own rotation and the view's rotation and mirror,
// and passes the request on to the cursor manager. While the laser is on it passes nothing.
class CursorSetHelper : public QObject
{
    Q_OBJECT

public:
    explicit CursorSetHelper(QObject* parent = nullptr);

    // Follows the view's rotation and mirror there; null disconnects. The laser switch reaches
    // forbitChangeCursor through the engine hub.
    void setEngineInterface(EngineInterface* engine);
    // Where the cursor requests go; null forgets the client.
    void setGuiInterface(GuiInterface* gui);

    // The screen sector (0 to 3, quarter turns clockwise) that an item turned by
    // `itemRotation` degrees faces in a view turned by `sceneRotation`.
    static int sector(double itemRotation, const OrthogonalRotation& sceneRotation);
    // The handle index that points on screen as `index` does upright; indices outside 0 to 3
    // are kept.
    static int screenHandle(int index, int sector, bool mirrored);

signals:
    void setAnnotItemCursor(const CursorTypes& type, const TransformParameter& param, int id = 0);

public slots:
    void setSceneRotation(const OrthogonalRotation& rotation);
    void setMirrorScene(bool mirror);
    void forbitChangeCursor(bool forbid);
    void setAnnotItemCursorHelper(const CursorTypes& type, const TransformParameter& param, int id = 0,
                                  double itemRotation = 0.0);

private:
    void connectGuiInterface();
    void disconnectGuiInterface();
    void connectEngineInterface();
    void disconnectEngineInterface();

    QPointer<GuiInterface> _gui;
    QPointer<EngineInterface> _engine;
    OrthogonalRotation _rotation;
    bool _mirror = false;
    bool _forbidden = false;
};
