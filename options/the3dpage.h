#pragma once

#include <QWidget>

class AppSettings;
class QCheckBox;

// Options of a stereoscopic picture (group "the3d"). No dialog shows this page and nothing
// reads its settings; the sliders and the Default button are not stored.
class The3DPage : public QWidget
{
    Q_OBJECT

public:
    The3DPage(AppSettings* settings, QWidget* parent = nullptr);

public slots:
    void load();
    void save();

private:
    AppSettings* m_settings;
    QCheckBox* enable3dCheckBox;
    QCheckBox* pipCheckBox;
    QCheckBox* annotationsCheckBox;
};
