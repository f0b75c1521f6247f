#pragma once

#include "view/viewout.h"

class QMimeData;

// Stand-in for the main view widget of the main window.
class SceneViewport : public ViewOut
{
    Q_OBJECT

public:
    explicit SceneViewport(QWidget* parent = nullptr);

public slots:
    // Puts copied item data on the system clipboard, which takes ownership of it.
    void pushMimeDataToClipboard(QMimeData* data);
};
