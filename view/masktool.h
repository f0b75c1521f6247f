#pragma once

#include <QObject>

// Stand-in for the GUI-side state of the four edge masks.
class MaskTool : public QObject
{
    Q_OBJECT

public:
    explicit MaskTool(QObject* parent);
};
