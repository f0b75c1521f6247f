#pragma once

#include "options/optionsservices.h"
#include "view/widgethelper.h"

#include <QButtonGroup>
#include <QWidget>

#include <memory>

// The Snapset Options tab: format, folder and naming of snap-set files ("snapSetFile"),
// format, quality and folder of snap-set folders ("snapSetFolder"), and the flash of
// "snapSets". Main thread only.
class SnapsetOptionsPage : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit SnapsetOptionsPage(const OptionsServices& services, QWidget* parent = nullptr);
    ~SnapsetOptionsPage() override;

public slots:
    void load();
    void save();
    void on_saveToBrowseButton_clicked();
    void on_saveToFolderBrowseButton_clicked();
    void on_autoNameRadio_toggled(bool checked);
    void on_folderImageFormatComboBox_currentIndexChanged(int index);

private:
    struct Form;

    void postSetupUi();

    OptionsServices m_services;
    std::unique_ptr<Form> ui;
    QButtonGroup namingGroup;
};
