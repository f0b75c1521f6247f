#pragma once

#include "options/optionsservices.h"
#include "view/widgethelper.h"

#include <QButtonGroup>
#include <QWidget>

#include <memory>

class ImageFormat;

// The Snapshot Options tab: image format and quality, folder, naming, flash and annotations
// over scanned documents of the group "snapshots". Main thread only.
class SnapshotOptionsPage : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit SnapshotOptionsPage(const OptionsServices& services, QWidget* parent = nullptr);
    ~SnapshotOptionsPage() override;

    // Disables the quality for formats that have none (Bmp, Tiff).
    void updateImageFormatQuality(const ImageFormat& format);

public slots:
    void load();
    void save();
    void on_saveToBrowseButton_clicked();
    void on_autoNameRadio_toggled(bool checked);
    void on_imageFormatComboBox_currentIndexChanged(int index);

private:
    struct Form;

    void postSetupUi();

    OptionsServices m_services;
    std::unique_ptr<Form> ui;
    QButtonGroup namingGroup;
};
