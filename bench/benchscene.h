#pragma once

// Shared by the scene benchmarks: a camera picture under the annotations, the pen the engine
// hub would hand to new strokes, and finished strokes drawn as the view's mouse input draws them.

#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/scenecamerapainter.h"
#include "engine/simpleannotpen.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QSharedPointer>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace bench {

const QSize kFrame(1920, 1080);

// A kFrame-sized diagonal gradient from dark blue to sand.
inline QImage gradientPicture(QImage::Format format)
{
    QImage picture(kFrame, format);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, kFrame.width(), kFrame.height());
    gradient.setColorAt(0, QColor(30, 60, 90));
    gradient.setColorAt(1, QColor(200, 180, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    return picture;
}

class PictureCamera : public SceneCameraPainter
{
public:
    PictureCamera()
        : m_picture(gradientPicture(QImage::Format_ARGB32_Premultiplied))
    {
    }
    void drawMainCamera(QPainter& painter, const QPoint& offset) override { painter.drawImage(offset, m_picture); }
    void drawPip(QPainter&) override {}
    bool drawAnnotationsOverPip() const override { return true; }

private:
    QImage m_picture;
};

// A 40-unit pen at opacity 100 (alpha 254), as the built-in pen settings give it.
inline void answerPenLikeTheHub(DrawEngineScene& scene)
{
    QObject::connect(&scene, &DrawEngineScene::getActualPen, &scene, [](QPen& pen, int) {
        pen = QPen(QColor(220, 20, 20, 254), 40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    });
}

// The scene over a PictureCamera, in a kFrame view, with the hub's pen.
inline void setUpPictureScene(DrawEngineScene& scene, const QSharedPointer<TransformManager>& transforms)
{
    scene.setCameraPainter(std::make_shared<PictureCamera>());
    scene.setTransformManager(transforms);
    transforms->setViewSize(kFrame);
    answerPenLikeTheHub(scene);
}

// Lets the outline jobs on the global pool finish and their results arrive.
inline void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// One full composition, as the 5 ms update timer and the 40 ms render timer run it.
inline void composeFrame(DrawEngineScene& scene)
{
    QMetaObject::invokeMethod(&scene, "onUpdateTimer", Qt::DirectConnection);
}

// `strokes` finished 30-point wavy strokes spread over the frame, drawn with `prototype`; the
// scene is left with no tool and a fresh buffer.
inline void drawFinishedStrokes(DrawEngineScene& scene, SimpleAnnotPen& prototype, int strokes)
{
    prototype.setPenItem(QPen(Qt::black, 40));
    scene.drawItemTypeChange(&prototype, DrawEngineScene::Draw);
    for (int s = 0; s < strokes; ++s) {
        const QPointF start(40 + (s * 37) % 1800, 40 + (s * 53) % 1000);
        scene.mousePress(start, Qt::LeftButton, Qt::NoModifier, 0);
        for (int i = 1; i <= 30; ++i) {
            const QPointF point = start + QPointF(i * 3.0, 20.0 * std::sin(i / 4.0));
            scene.mouseMoveMulti2({{0, {point}}}, Qt::LeftButton, Qt::NoModifier);
        }
        scene.mouseRelease(start + QPointF(90, 0), Qt::NoButton, Qt::NoModifier, 0);
    }
    settle();
    scene.drawItemTypeChange(nullptr, DrawEngineScene::None);
    scene.redrawBuffer(false);
}

}  // namespace bench
