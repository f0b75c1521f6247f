#pragma once

#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QWidget>

class CountdownRecordDrawer;
class DrawEngineScene;
class PresenterManager;
class SnapShotDrawer;
class TransformManager;

// Stand-in for the view widget that shows the engine's composed picture: keeps what it is
// attached to, paints black and forwards nothing yet.
class ViewOut : public QWidget
{
    Q_OBJECT

public:
    explicit ViewOut(QWidget* parent = nullptr);

    // A preview view's size is used without the device pixel ratio.
    bool isPreview() const;
    void setPreview(bool preview);

    // Repaints a rectangle given in logical widget pixels.
    void repaintPartial(const QRect& rect);

    // Null or empty pointers detach.
    void setScene(DrawEngineScene* scene);
    void setSnapshotDrawer(const QSharedPointer<SnapShotDrawer>& drawer);
    void setCountdownRecordDrawer(const QSharedPointer<CountdownRecordDrawer>& drawer);
    void resetCountdownRecordDrawer();
    void setPresenterManager(const QSharedPointer<PresenterManager>& manager);
    void setTransformManager(const QSharedPointer<TransformManager>& manager);
    void resetTransformManager();

    DrawEngineScene* scene() const;
    QSharedPointer<TransformManager> transformManager() const;

signals:
    // Positions in device pixels of the view.
    void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);
    void mouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _preview = false;
    DrawEngineScene* _scene = nullptr;
    QSharedPointer<SnapShotDrawer> _snapshotDrawer;
    QSharedPointer<CountdownRecordDrawer> _countdownDrawer;
    QSharedPointer<PresenterManager> _presenterManager;
    QSharedPointer<TransformManager> _transformManager;
};
