#pragma once

#include <QObject>

// Stand-in for the in-place text editing of text items.
class TextBlockTool : public QObject
{
    Q_OBJECT

public:
    explicit TextBlockTool(QObject* parent);
};
