#pragma once

// Shared by the scene benchmarks: a camera picture under the annotations and the pen the
// engine hub would hand to new strokes.

#include "engine/drawenginescene.h"
#include "engine/scenecamerapainter.h"

#include <QLinearGradient>
#include <QPainter>

namespace bench {

const QSize kFrame(1920, 1080);

class PictureCamera : public SceneCameraPainter
{
public:
    PictureCamera()
        : m_picture(kFrame, QImage::Format_ARGB32_Premultiplied)
    {
        QPainter painter(&m_picture);
        QLinearGradient gradient(0, 0, kFrame.width(), kFrame.height());
        gradient.setColorAt(0, QColor(30, 60, 90));
        gradient.setColorAt(1, QColor(200, 180, 120));
        painter.fillRect(m_picture.rect(), gradient);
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

}  // namespace bench
