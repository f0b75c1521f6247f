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
    // Puts a copy of the copied item data on the system clipboard; the sender keeps and
    // deletes data itself.
    void pushMimeDataToClipboard(QMimeData* data);
};
