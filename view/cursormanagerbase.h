#pragma once

#include "core/applicaionmanagerbase.h"
#include "core/cursortypes.h"
#include "core/transformparameter.h"

#include <QCursor>
#include <QPointer>

class EngineInterface;
class GuiClient;
class QMouseEvent;
class ViewOut;

// Puts cursors on the live view. Holds the tool pictures, the two bus ends, and the view it
// watches for button presses; the cursor choice itself is CursorManager's. Main thread only.
class CursorManagerBase : public ApplicaionManagerBase
{
    Q_OBJECT

public:
    // Watches `parent` (the view) from the start.
    explicit CursorManagerBase(QObject* parent);
    ~CursorManagerBase() override;

    void setServer(EngineInterface* server);
    void setGuiClient(GuiClient* client);
    // Moves the button watch and the cursors to `view`.
    void setView(ViewOut* view);
    ViewOut* view() const;

    // Shows `cursor` on the watched view; the view id is kept for callers that name one.
    void setCursor(const QCursor& cursor, int id = 0);

    // The picture's own ".hotspot" file gives the hot spot.
    static QCursor loadCursor(const QString& image);
    static QCursor loadCursor(const QString& image, const QString& hotSpotFile);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    virtual void connectServer() {}
    virtual void disconnectServer() {}
    virtual void connectGuiClient();
    virtual void disconnectGuiClient();
    virtual void on_scene_mousePress(const QMouseEvent* event);
    virtual void on_scene_mouseRelease(const QMouseEvent* event);

protected slots:
    virtual void setCustomCursor(const CursorTypes& type, int id = 0);
    virtual void setAnnotItemCursor(const CursorTypes& type, const TransformParameter& param, int id = 0);
    virtual void saveCursor() {}
    virtual void refreshSaveCursor() {}

protected:
    void loadCursors();

    QCursor _eraserCursor;
    QCursor _imageCursor;
    QCursor _penCursor;
    QCursor _selectCursor;
    QCursor _snapFreeCursor;
    QCursor _snapRectCursor;
    QCursor _textCursor;
    QPointer<GuiClient> _guiClient;
    QPointer<EngineInterface> _server;
    QPointer<QObject> _watched;
};
