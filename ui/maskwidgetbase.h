#pragma once

#include <QWidget>

// Stand-in for the edge-mask panels over the live view: hidden, they only follow the size
// of the scene place.
class MaskWidgetBase : public QWidget
{
    Q_OBJECT

public:
    explicit MaskWidgetBase(QWidget* parent = nullptr);

    void setSceneSize(const QSize& size);
    QSize sceneSize() const { return _sceneSize; }

private:
    QSize _sceneSize;
};
