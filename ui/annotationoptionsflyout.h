#pragma once

#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

#include <QColor>

#include <functional>

class MediaLibraryModule;
class PenTab;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSettings;
class QTabWidget;
class TextTab;

// Editor of the stored default styles of the pen, the highlighter and text, and of the
// annotation save options, in four tabs. Each change is written to its key at once; showing the
// flyout reloads the active tab. Nothing in the program opens it.
class AnnotationOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    enum Tab { PenTabIndex = 0, HighlighterTabIndex = 1, FontTabIndex = 2, OptionsTabIndex = 3 };

    // Asks for a folder starting at `folder`; empty when the user chose none.
    using FolderAsker = std::function<QString(QWidget* parent, const QString& folder)>;

    // action anchors and opens the flyout; settings and library may be null.
    AnnotationOptionsFlyout(QAction* action, QToolBar* toolBar, QSettings* settings, MediaLibraryModule* library);

    void setFolderAsker(const FolderAsker& asker) { m_askFolder = asker; }
    void setActiveTab(Tab tab);
    Tab activeTab() const { return m_activeTab; }
    void updateActiveTabData();

    QTabWidget* tabs() const { return m_tabs; }
    PenTab* penTab() const { return m_penTab; }
    PenTab* highlighterTab() const { return m_highlighterTab; }
    TextTab* fontTab() const { return m_fontTab; }
    QCheckBox* saveOnExitCheckBox() const { return m_saveOnExit; }
    QLineEdit* saveToEdit() const { return m_saveTo; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_penColorChanged(const QColor& color);
    void on_penSizeChanged(int value);
    void on_penOpacityChanged(int value);
    void on_highlighterColorChanged(const QColor& color);
    void on_hilighterSizeChanged(int value);
    void on_hilighterOpacityChanged(int value);
    void on_fontColorChanged(const QColor& color);
    void on_fontFamilyChanged(const QString& family);
    void on_fontSizeChanged(int value);
    void on_boldChanged(bool on);
    void on_italicChanged(bool on);
    void on_underlineChanged(bool on);
    void on_fontOpacityChanged(int value);
    void on_checkboxSaveOnExit_clicked();
    void on_buttonBrowseSaveOnExit_clicked();
    void on_closeFlyoutButton_clicked();
    void on_tabs_currentChanged(int index);

private:
    void buildForm();
    void write(const QString& group, const QString& key, const QVariant& value, bool evenWhileLoading = false);
    QVariant read(const QString& group, const QString& key) const;
    void loadPen(PenTab* tab, const QString& group);

    QSettings* m_settings;
    MediaLibraryModule* m_library;
    FolderAsker m_askFolder;
    Tab m_activeTab = PenTabIndex;
    bool m_loading = true;

    QTabWidget* m_tabs = nullptr;
    PenTab* m_penTab = nullptr;
    PenTab* m_highlighterTab = nullptr;
    TextTab* m_fontTab = nullptr;
    QCheckBox* m_saveOnExit = nullptr;
    QLineEdit* m_saveTo = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_closeButton = nullptr;
};
