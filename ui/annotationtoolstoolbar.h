#pragma once

#include "snapshots/imageformat.h"
#include "ui/eraserflyout.h"
#include "ui/shapesflyout.h"
#include "ui/toolstoolbar.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QUuid>

#include <functional>

class EraserOptionsFlyout;
class HighlighterOptionsFlyout;
class PenOptionsFlyout;
class QSettings;
class TextOptionsFlyout;

// The floating toolbar for annotating the live picture: pen, highlighter, eraser modes,
// shapes, text, image, select, undo and redo. It turns clicks into the engine's tool commands,
// keeps the buttons and their flyouts consistent, and when it is hidden with annotations on
// the view offers to save them as a picture before they are erased.
class AnnotationToolsToolBar : public ToolsToolbar, public WidgetHelper
{
    Q_OBJECT

public:
    struct Actions
    {
        QAction* pen = nullptr;
        QAction* highlighter = nullptr;
        QAction* useEraser = nullptr;
        QAction* useShapes = nullptr;
        QAction* text = nullptr;
        QAction* image = nullptr;
        QAction* select = nullptr;
        QAction* undo = nullptr;
        QAction* redo = nullptr;
        QAction* showShapes = nullptr;
        QAction* showEraser = nullptr;
        QAction* showEraserOptions = nullptr;
    };

    // The path of the picture to save the annotations to, with its suffix; empty when the
    // user cancelled.
    using SaveFileNameAsker = std::function<QString(QWidget* parent, const QString& folder, const QList<ImageFormat>& formats)>;
    // The picture to place; empty when the user cancelled.
    using OpenImageAsker = std::function<QString(QWidget* parent, const QString& folder)>;

    static const QString EraserIcon;
    static const QString EraseObjectIcon;
    static const QString ErasePathIcon;

    // parent must be the main window; services without a bus make a toolbar that sends nothing.
    AnnotationToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent,
        const UiServices& services = UiServices());
    ~AnnotationToolsToolBar() override;

    const Actions& actions() const { return m_actions; }
    PenOptionsFlyout* penOptionsFlyout() const { return m_penOptions; }
    HighlighterOptionsFlyout* highlighterOptionsFlyout() const { return m_highlighterOptions; }
    TextOptionsFlyout* textOptionsFlyout() const { return m_textOptions; }
    ShapesFlyout* shapesFlyout() const { return m_shapes; }
    EraserFlyout* eraserFlyout() const { return m_eraser; }
    EraserOptionsFlyout* eraserOptionsFlyout() const { return m_eraserOptions; }
    // The icon file the Eraser button shows: plain, object erase or path erase.
    QString eraserIconPath() const { return m_eraserIconPath; }

    void setSaveFileNameAsker(SaveFileNameAsker asker) { m_askSaveFileName = std::move(asker); }
    void setOpenImageAsker(OpenImageAsker asker) { m_askOpenImage = std::move(asker); }

    Q_INVOKABLE void hideToolButton(QObject* button) override;
    void postSetupUi() override;
    void collapse() override;
    void visibilityToggled(bool on) override;

private slots:
    void on_presenterToolChange(PresenterControl::PresenterTool& tool);
    void on_actionAnnotation_Pen_toggled(bool checked);
    void on_actionAnnotation_Highlighter_toggled(bool checked);
    void on_actionAnnotation_Select_toggled(bool checked);
    void on_actionAnnotation_Text_toggled(bool checked);
    void on_actionAnnotation_Pen_triggered();
    void on_actionAnnotation_Highlighter_triggered();
    void on_actionAnnotation_Image_triggered();
    void on_actionAnnotation_Undo_triggered();
    void on_actionAnnotation_Redo_triggered();
    void on_beginInteraction();
    void on_activateSelectTool();
    void on_actionAnnotation_Text_triggered();
    void on_engineNoneToolSelected(int screenId);
    void on_shapeCommiting(ShapesFlyout::Shape shape);
    void on_action_useShapes_triggered();
    void deactivateShapes();
    void on_eraserCommiting(EraserFlyout::Eraser eraser);
    void on_action_useEraser_triggered();
    void deactivateEraser();
    void on_deactivateSnapShot();
    void confirmExit(int sceneObjectsCount);
    void getSnapshotBeforeExit(QList<QUuid> tags, QImage img);
    void exit();

private:
    void buildActions();
    void connectServices();
    void announceCurrentTool();
    void hideFlyouts(const QAction* keep);
    void setEraserIcon(const QString& path);
    // Writes the picture; false (the user told why) when nothing was saved.
    bool saveExitPicture(const QString& path, const QImage& img);
    QSettings* settings() const;
    QWidget* dialogParent() const;

    UiServices m_services;
    Actions m_actions;
    PenOptionsFlyout* m_penOptions = nullptr;
    HighlighterOptionsFlyout* m_highlighterOptions = nullptr;
    TextOptionsFlyout* m_textOptions = nullptr;
    ShapesFlyout* m_shapes = nullptr;
    EraserFlyout* m_eraser = nullptr;
    EraserOptionsFlyout* m_eraserOptions = nullptr;
    QUuid m_pendingSnapshot;
    bool m_exitConfirmed = false;
    bool m_imageDialogUsed = false;
    QString m_eraserIconPath;
    QMetaObject::Connection m_countConnection;
    QMetaObject::Connection m_snapshotConnection;
    SaveFileNameAsker m_askSaveFileName;
    OpenImageAsker m_askOpenImage;
};
