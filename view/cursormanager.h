#pragma once

#include "core/messagebus.h"
#include "view/cursormanagerbase.h"

#include <QHash>
#include <QMap>
#include <QPair>

#include <memory>

// Chooses the cursor of the live view from the kinds asked on the notification bus: each kind
// has a normal and a pressed cursor (shown while the left button is down). Hidden and Arrow
// stay until Restore comes; Restore brings back the tool cursor chosen last; Resize is
// worked out from the frame of the selected item. Main thread only.
class CursorManager : public CursorManagerBase
{
    Q_OBJECT

public:
    struct CurrentCursor {
        CursorTypes type;
        QCursor normal;
        QCursor pressed;
    };
    // The last tool kind's pair; a new entry holds two arrows.
    struct CursorState {
        QCursor normal{Qt::ArrowCursor};
        QCursor pressed{Qt::ArrowCursor};
    };

    // `parent` is the view; the manager joins the application's bus ends when there is an
    // application object, and starts with the open hand.
    // Follows the tool choices on the bus's engine client and answers its GUI client.
    CursorManager(const MessageBus& bus, QObject* parent);

    // The kind shown on view `id`, or Restore when none has been asked yet.
    CursorTypes currentType(int id = 0) const;

    std::shared_ptr<CurrentCursor> calkResizeCursor(const CursorTypes& type, const TransformParameter& param) const;
    // The kinds whose cursor Restore brings back.
    static bool isAnnotType(const CursorTypes& type);
    // The direction from a to b in degrees, y growing downward.
    static double getVectorAngleToOx(QPointF a, QPointF b);

protected:
    void on_scene_mousePress(const QMouseEvent* event) override;
    void on_scene_mouseRelease(const QMouseEvent* event) override;

protected slots:
    void setCustomCursor(const CursorTypes& type, int id = 0) override;
    void setAnnotItemCursor(const CursorTypes& type, const TransformParameter& param, int id = 0) override;
    void saveCursor() override;
    void refreshSaveCursor() override;

private:
    using CursorPair = QPair<QCursor, QCursor>;

    void loadMapCursors();
    void show(int id, std::shared_ptr<CurrentCursor> cursor);

    QMap<int, CursorPair> _cursorMap;
    QHash<int, std::shared_ptr<CurrentCursor>> _currentCursors;
    QHash<int, std::shared_ptr<CurrentCursor>> _savedCursors;
    QHash<int, CursorState> _toolCursors;
};
