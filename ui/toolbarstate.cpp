#include "ui/toolbarstate.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "ui/toolstoolbar.h"
#include "view/widgethelper.h"

#include <QEvent>
#include <QSettings>
#include <QToolBar>

#include <climits>

namespace {

const QPoint NoPosition(INT_MIN, INT_MIN);

}  // namespace

ToolBarState::ToolBarState(QToolBar* toolbar)
    : QObject(toolbar)
    , _toolbar(toolbar)
{
    toolbar->installEventFilter(this);
    if (auto* tools = qobject_cast<ToolsToolbar*>(toolbar)) {
        connect(tools->displayAction(), &QAction::toggled, this, &ToolBarState::on_displayToolBarAction_toggled);
        _visible = tools->displayAction()->isChecked();
    } else {
        _visible = toolbar->isVisible();
    }
}

QString ToolBarState::group() const
{
    return QString::fromLatin1(_toolbar->metaObject()->className()) + SGroup::THE_UNDERSCOPE + _toolbar->objectName();
}

void ToolBarState::load(AppSettings* settings)
{
    if (settings && settings->settings()) {
        QSettings* s = settings->settings();
        s->beginGroup(group());
        const QPoint position = s->value(SKey::FloatingPosition, NoPosition).toPoint();
        _positionKnown = position != NoPosition;
        if (_positionKnown)
            _floatingPosition = position;
        _visible = s->value(SKey::Visible, _visible).toBool();
        s->endGroup();
    }
    auto* tools = qobject_cast<ToolsToolbar*>(_toolbar);
    // Restoring the main window's state docks or re-floats the toolbar with Qt's own window
    // flags (above every program, taking the focus): make it our floating window again.
    if (tools && tools->windowFlags() != WidgetHelper::floatingWindowFlags())
        tools->patchFlags4Floating();
    if (_positionKnown)
        _toolbar->move(_floatingPosition);
    if (tools) {
        tools->displayAction()->setChecked(_visible);
        tools->syncUi();
    }
}

void ToolBarState::save(AppSettings* settings)
{
    if (!settings || !settings->settings())
        return;
    QSettings* s = settings->settings();
    s->beginGroup(group());
    if (_positionKnown)
        s->setValue(SKey::FloatingPosition, _floatingPosition);
    else
        s->remove(SKey::FloatingPosition);
    s->setValue(SKey::Visible, _visible);
    s->endGroup();
}

void ToolBarState::on_displayToolBarAction_toggled(bool on)
{
    _visible = on;
}

bool ToolBarState::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _toolbar || !_toolbar->isFloating())
        return false;
    if (event->type() == QEvent::Show && !_positionKnown) {
        QWidget* host = _toolbar->parentWidget();
        if (host) {
            _floatingPosition = WidgetHelper::allocateFloatingToolbarSlot(host, _toolbar->height() + 10) + QPoint(20, 20);
            _positionKnown = true;
            _toolbar->move(_floatingPosition);
        }
    } else if (event->type() == QEvent::Move && _toolbar->isVisible() && !event->spontaneous()) {
        // Only the program moves the toolbar: the user's drag and its own placing. A move
        // reported by the window system is the window manager placing the window as it maps
        // it (at a free spot of its choice), which must not replace the user's place.
        _floatingPosition = _toolbar->pos();
        _positionKnown = true;
    }
    return false;
}
