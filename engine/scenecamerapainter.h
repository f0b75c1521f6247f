#pragma once

class QPainter;
class QPoint;

// What the scene's composition needs of the cameras: paint the main picture at an offset and
// the inset picture(s), and say on which side of the annotations the inset lies.
class SceneCameraPainter
{
public:
    virtual ~SceneCameraPainter() = default;
    virtual void drawMainCamera(QPainter& painter, const QPoint& offset) = 0;
    virtual void drawPip(QPainter& painter) = 0;
    // True when the inset is painted under the annotations.
    virtual bool drawAnnotationsOverPip() const = 0;
};
