#pragma once

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QUuid>

class Debounce;
class DrawEngineScene;

// The pictures that leave the scene: snapshots asked for by request id, the composed frames
// handed to the recorder, and the annotations alone for region snapshots. Every request of one
// kind that arrives before the event loop comes back is answered by one picture. Main thread
// only; the record frame is the one picture read on another thread.
class SceneSnapshots
{
public:
    explicit SceneSnapshots(DrawEngineScene& scene);
    SceneSnapshots(const SceneSnapshots&) = delete;
    SceneSnapshots& operator=(const SceneSnapshots&) = delete;

    // Regions are in view pixels.
    void getSnapshot(const QUuid& uuid);
    void getSnapshotRect(const QUuid& tag, const QRectF& rect);
    void getSnapshotFree(const QUuid& tag, const QPolygonF& poly);
    void returnSnapshotSimple();
    void returnSnapshotRect();
    void returnSnapshotPoly();
    QImage renderSnapshot();

    // At the end of every composition of `rect` (frame pixels; empty is the whole frame).
    void handOverRecordFrame(const QRectF& rect);
    void recordStarted();
    void recordStopped();

    // The annotations alone on transparent at the main camera's resolution, each on the camera
    // pixel the view shows it over.
    QImage lastFrame() const;
    void annotationsCash(QImage& resalt) const;

private:
    DrawEngineScene& m_scene;
    QList<QUuid> m_snapshotTags;
    Debounce* m_snapshotDebounce = nullptr;
    QRectF m_snapshotRect{0, 0, 0, 0};
    QList<QUuid> m_snapshotRectTags;
    Debounce* m_snapshotRectDebounce = nullptr;
    QPolygonF m_snapshotPolygon;
    QList<QUuid> m_snapshotPolyTags;
    Debounce* m_snapshotPolyDebounce = nullptr;
    // Partial compositions since the last frame handed to the recorder.
    int m_partialsSinceRecordFrame = 0;
};
