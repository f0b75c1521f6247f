#pragma once

#include <QWidget>

// Stand-in for the record-size chooser shown in the main toolbar's record menu.
class RecordFlyout : public QWidget
{
    Q_OBJECT

public:
    explicit RecordFlyout(QWidget* parent = nullptr);

public slots:
    // Reloads the stored choice before the menu opens.
    void showData();

signals:
    // A size was picked and the recording started.
    void close();
};
