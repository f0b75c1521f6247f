#pragma once

#include "app/widgethelper.h"

#include <QMainWindow>

class SceneViewport;

// Stand-in for the main window: the scene viewport fills it, and closing it runs the close
// protocol over the application's managers.
class MainWindow : public QMainWindow, public WidgetHelper
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Exists as soon as the constructor returns.
    SceneViewport* sceneViewport() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SceneViewport* _sceneViewport;
};
