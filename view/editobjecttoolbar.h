#pragma once

#include "core/annotationtextproperties.h"
#include "view/editobjectoptions.h"
#include "view/smarttoolbar.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QPointer>
#include <QRect>

#include <memory>

class QAction;

// The small toolbar under the selected annotation item: Options opens the item's style panel
// (closing it records the edits as one undo step), Copy, Delete (after asking) and Close. A move
// or state change of the watched window hides it and asks the engine to let go of it; the
// viewport deletes it later.
class EditObjectToolBar : public SmartToolBar, public WidgetHelper
{
    Q_OBJECT

public:
    // window: the main window to watch; parent: the viewport, which owns the toolbar. Without
    // an options factory the Options action opens nothing.
    EditObjectToolBar(const UiServices& services, const EditObjectOptionsFactory& optionsFactory, QWidget* window,
                      QWidget* parent);
    ~EditObjectToolBar() override;

    // Both rectangles in global logical pixels: the item's, and the one to stay inside. The bar
    // stands 10 pixels under the item, centred on it, pushed left and up to stay inside.
    void locate(const QRect& rect, const QRect& bounds);
    void setConfig(const AnnotationTextProperties& prop, int typeOpt, int toolBarId);

    // The arguments of the last locate and setConfig.
    QRect objectRect() const { return m_objectRect; }
    QRect viewRect() const { return m_viewRect; }
    int typeOpt() const { return m_typeOpt; }

    QAction* optionsAction() const { return m_options; }
    QAction* copyAction() const { return m_copy; }
    QAction* deleteAction() const { return m_delete; }
    QAction* exitAction() const { return m_exit; }
    EditObjectOptions* optionsPanel() const { return m_optionsPanel.get(); }

protected:
    virtual void postSetupUi();
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_actionEditObject_Options_toggled(bool checked);
    void on_actionEditObject_Copy_triggered();
    void on_actionEditObject_Delete_triggered();
    void on_actionEditObject_Exit_triggered();

private:
    QAction* addEditAction(const QString& name, const QString& text, const QString& toolTip, const QIcon& icon);

    UiServices m_services;
    EditObjectOptionsFactory m_optionsFactory;
    QPointer<QWidget> m_window;
    QAction* m_options = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_exit = nullptr;
    std::unique_ptr<EditObjectOptions> m_optionsPanel;
    QRect m_objectRect;
    QRect m_viewRect;
    int m_typeOpt = 0;
};
