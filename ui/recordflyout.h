#pragma once

#include "view/widgethelper.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QSettings;
class RecordManager;

namespace Ui {
class FlyoutRecord;
}

// The record-size question under the main toolbar's record button: four sizes (the stored one
// in bold) and "don't ask again". A size is stored and the recording started at once.
class RecordFlyout : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit RecordFlyout(QWidget* parent = nullptr);
    ~RecordFlyout() override;

    // Where the choice is stored and who records; null for none.
    void setServices(RecordManager* recorder, QSettings* settings);

public slots:
    // Reloads the stored choice before the menu opens.
    void showData();

private slots:
    void on_resolution720btn_clicked();
    void on_resolution1080btn_clicked();
    void on_resolution1440btn_clicked();
    void on_resolution2160btn_clicked();
    void on_dontAskCheck_clicked(bool checked);

signals:
    // A size was picked and the recording started.
    void close();
    // Never emitted; kept for the toolbar's wiring.
    void start();

private:
    void choose(QPushButton* button, int resolution);

    Ui::FlyoutRecord* ui;
    QPointer<RecordManager> m_recorder;
    QSettings* m_settings = nullptr;
};
