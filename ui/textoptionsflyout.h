#pragma once

#include "ui/textstyleform.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

class QSettings;
class TextTab;

// The default style of new text items, kept in group "text": each control writes its key as
// soon as it changes, and every show by the program reloads the group (a stored value a control
// cannot hold is written back as the value it shows).
class TextOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // settings may be null: then nothing is read or written.
    TextOptionsFlyout(QAction* action, QToolBar* toolBar, QSettings* settings);

    void setSize(int n);
    void setOpacity(int n);
    void setColor(const QColor& color);
    void setFont(const QString& family);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);

    const TextStyleForm& form() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void write(const QString& key, const QVariant& value);
    QVariant read(const QString& key) const;

    QSettings* m_settings;
    bool m_loading = true;
    TextTab* m_tab;
};
