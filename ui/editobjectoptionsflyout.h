#pragma once

#include "view/editobjectoptions.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

#include <QColor>
#include <QFont>

class EngineClient;
class PenTab;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class TextTab;

// The style of the selected annotation item beside the object toolbar's Options button: a pen
// page (lines and shapes), a picture page or a text page. Every change the user makes goes to
// the engine at once; showing the item's style sends nothing.
class EditObjectOptionsFlyout : public ToolBarFlyout, public WidgetHelper, public EditObjectOptions
{
    Q_OBJECT

public:
    // The pages in the stack, also the engine's kinds of item (typeOpt).
    enum Page { PenPage = 0, PicturePage = 1, TextPage = 2 };

    // action anchors and opens the flyout; engine may be null: then nothing is sent.
    EditObjectOptionsFlyout(QAction* action, QToolBar* toolBar, EngineClient* engine);

    void setConfig(const AnnotationTextProperties& prop, int typeOpt, int toolBarId) override;
    // 2 text, 1 picture, anything else the pen page.
    void setTypeOptions(int typeOpt);
    void setFont(const QFont& font);
    void setColor(const QColor& color);
    void setToolBarId(int toolBarId);

    int typeOpt() const { return m_typeOpt; }
    int toolBarId() const { return m_toolBarId; }
    QColor color() const { return m_color; }
    QFont font() const { return m_font; }
    QStackedWidget* stackedWidget() const { return m_stack; }
    PenTab* penTab() const { return m_penTab; }
    TextTab* textTab() const { return m_textTab; }
    QSlider* pictureOpacitySlider() const { return m_pictureOpacitySlider; }
    QLabel* pictureOpacityLabel() const { return m_pictureOpacityLabel; }

private slots:
    void on_penColorChanged(const QColor& color);
    void on_penSizeChanged(int value);
    void on_penOpacityChanged(int value);
    void on_fontColorChanged(const QColor& color);
    void on_fontFamilyChanged(const QString& family);
    void on_fontSizeChanged(int value);
    void on_boldChanged(bool on);
    void on_italicChanged(bool on);
    void on_underlineChanged(bool on);
    void on_fontOpacityChanged(int value);
    void on_pictureOpacitySlider_valueChanged(int value);
    void on_closeFlyoutButton_clicked();

private:
    void buildForm();
    // Null while the flyout fills itself in, so a control moved by it sends nothing back.
    EngineClient* engineToSend() const;
    void sendColor();
    void sendOpacity(int value);
    void sendFont();

    EngineClient* m_engine;
    int m_toolBarId = 0;
    int m_typeOpt = -1;
    QColor m_color;
    QFont m_font;
    bool m_loading = false;

    QFrame* m_mainFrame = nullptr;
    QStackedWidget* m_stack = nullptr;
    PenTab* m_penTab = nullptr;
    QWidget* m_picturePage = nullptr;
    QSlider* m_pictureOpacitySlider = nullptr;
    QLabel* m_pictureOpacityLabel = nullptr;
    TextTab* m_textTab = nullptr;
    QPushButton* m_closeButton = nullptr;
};
