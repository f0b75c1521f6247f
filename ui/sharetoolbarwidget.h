#pragma once

#include <QWidget>

// Stand-in for the bar offered while a scanned document waits for the user: hidden until
// a scan asks for it.
class ShareToolBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ShareToolBarWidget(QWidget* parent = nullptr);

signals:
    void toolBarActiveChanged(bool isActive);
};
