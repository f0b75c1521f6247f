#pragma once

#include "capture/orthogonalrotation.h"

#include <QObject>
#include <QPointer>

class EngineInterface;
class GuiInterface;
struct CursorTypes;
struct TransformParameter;

// Stand-in for the engine-side chooser of item cursors: keeps what it follows and passes the
// scene's cursor requests on unchanged.
class CursorSetHelper : public QObject
{
    Q_OBJECT

public:
    explicit CursorSetHelper(QObject* parent = nullptr);

    // Null disconnects.
    void setEngineInterface(EngineInterface* engine);
    // Null forgets the client.
    void setGuiInterface(GuiInterface* gui);

public slots:
    void setSceneRotation(const OrthogonalRotation& rotation);
    void setMirrorScene(bool mirror);
    void forbitChangeCursor(bool forbid);
    void setAnnotItemCursorHelper(const CursorTypes& type, const TransformParameter& param, int id,
                                  double itemRotation);

private:
    QPointer<EngineInterface> _engine;
    QPointer<GuiInterface> _gui;
    OrthogonalRotation _rotation;
    bool _mirror = false;
    bool _forbidden = false;
};
