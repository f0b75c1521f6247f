#include "ui/toolbarstate.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "ui/toolstoolbar.h"
#include "view/widgethelper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include <algorithm>
#include <climits>

namespace {

const QPoint NoPosition(INT_MIN, INT_MIN);
// Beside the place and visibility: the toolbar sits in the main window's toolbar area.
const QString DockedKey = QStringLiteral("docked");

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
    bool docked = isDocked();
    if (settings && settings->settings()) {
        QSettings* s = settings->settings();
        s->beginGroup(group());
        const QPoint position = s->value(SKey::FloatingPosition, NoPosition).toPoint();
        _positionKnown = position != NoPosition;
        if (_positionKnown)
            _floatingPosition = position;
        _visible = s->value(SKey::Visible, _visible).toBool();
        docked = s->value(DockedKey, false).toBool();
        s->endGroup();
    }
    auto* tools = qobject_cast<ToolsToolbar*>(_toolbar);
    if (docked) {
        dock();
    } else {
        // Restoring the main window's state docks or re-floats the toolbar with Qt's own
        // window flags (above every program, taking the focus): make it our floating window
        // again.
        if (tools && tools->windowFlags() != WidgetHelper::floatingWindowFlags())
            tools->patchFlags4Floating();
        if (_positionKnown)
            placeFromStore();
    }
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
    if (isDocked())
        s->setValue(DockedKey, true);
    else
        s->remove(DockedKey);
    s->endGroup();
}

bool ToolBarState::isDocked() const
{
    auto* window = qobject_cast<QMainWindow*>(_toolbar->parentWidget());
    return window && !_toolbar->isFloating() && window->toolBarArea(_toolbar) != Qt::NoToolBarArea;
}

void ToolBarState::dock()
{
    auto* window = qobject_cast<QMainWindow*>(_toolbar->parentWidget());
    if (!window || isDocked())
        return;
    _toolbar->setAttribute(Qt::WA_TranslucentBackground, false);
    _toolbar->setWindowFlags(Qt::Widget);
    window->addToolBar(Qt::TopToolBarArea, _toolbar);
}

void ToolBarState::setKeepClearOf(QWidget* mainToolBar, const QList<QWidget*>& otherToolBars)
{
    _mainToolBar = mainToolBar;
    _otherToolBars.clear();
    for (QWidget* toolbar : otherToolBars)
        _otherToolBars.append(toolbar);
}

bool ToolBarState::isWhollyOnAScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(), [&](QScreen* screen) { return screen->geometry().contains(rect); });
}

void ToolBarState::placeFromStore()
{
    if (isWhollyOnAScreen(QRect(_floatingPosition, _toolbar->size()))) {
        placeAt(_floatingPosition);
        return;
    }
    const auto globalRect = [](QWidget* widget) {
        return widget && widget->isVisible() ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
    };
    QWidget* host = _toolbar->parentWidget();
    QScreen* screen = host ? host->screen() : _toolbar->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QList<QRect> keepClear{globalRect(_mainToolBar)};
    QPoint position = fittedPosition(_floatingPosition, _toolbar->size(), area, keepClear);
    if (position != _floatingPosition) {
        // The place does not fit this screen: the toolbars moved onto it must not hide
        // one another either.
        for (const QPointer<QWidget>& other : qAsConst(_otherToolBars))
            keepClear.append(globalRect(other));
        position = fittedPosition(_floatingPosition, _toolbar->size(), area, keepClear);
    }
    placeAt(position);
}

void ToolBarState::placeAt(const QPoint& position)
{
    _placing = true;
    _toolbar->move(position);
    _placing = false;
}

QPoint ToolBarState::fittedPosition(const QPoint& position, const QSize& size, const QRect& screen,
    const QList<QRect>& keepClear)
{
    QPoint fitted = screen.isValid() ? ToolsToolbar::clampedInto(position, size, screen) : position;
    // Each step moves past one covered rectangle; as many steps as rectangles settle it.
    for (int step = 0; step <= keepClear.size(); ++step) {
        const QRect placed(fitted, size);
        const auto covered = std::find_if(keepClear.cbegin(), keepClear.cend(),
            [&](const QRect& rect) { return rect.isValid() && rect.intersects(placed); });
        if (covered == keepClear.cend())
            break;
        const int above = covered->top() - size.height();
        const int below = covered->bottom() + 1;
        if (!screen.isValid() || above >= screen.top())
            fitted.setY(above);
        else if (below + size.height() <= screen.bottom() + 1)
            fitted.setY(below);
        else
            break;
    }
    return fitted;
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
    } else if (event->type() == QEvent::Move && event->spontaneous()) {
        // The window system may report a place the toolbar had before the program moved it,
        // after that move (the notice of the window's first configuration arriving late), and
        // report nothing more: Qt then takes the toolbar, and every flyout placed beside its
        // buttons, to be where it is not. Moving it once more to where the program put it
        // makes the window system confirm that place.
        if (_toolbar->isVisible() && _programPlace && _toolbar->pos() != *_programPlace
            && _placeCorrections < MaxPlaceCorrections) {
            ++_placeCorrections;
            const int corrections = _placeCorrections;
            placeAt(*_programPlace);
            _placeCorrections = corrections;
        }
    } else if (event->type() == QEvent::Move && !event->spontaneous()) {
        _programPlace = _toolbar->pos();
        _placeCorrections = 0;
    }
    if (event->type() == QEvent::Move && _toolbar->isVisible() && !event->spontaneous() && !_placing) {
        // Only the program moves the toolbar: the user's drag and its own placing of a toolbar
        // without a place. A move reported by the window system is the window manager placing
        // the window as it maps it (at a free spot of its choice), and fitting a stored place
        // to a smaller screen is no choice of the user's: neither replaces the user's place.
        _floatingPosition = _toolbar->pos();
        _positionKnown = true;
    }
    return false;
}
