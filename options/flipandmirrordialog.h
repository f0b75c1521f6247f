#pragma once

#include <QWidget>

// Stand-in for the flip-and-mirror panel embedded over the live view; hidden, it only
// carries the two signals after which the cameras restart.
class FlipAndMirrorDialog : public QWidget
{
    Q_OBJECT

public:
    explicit FlipAndMirrorDialog(QWidget* parent = nullptr);

signals:
    void accepted();
    void changeValue();
};
