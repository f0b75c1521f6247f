/*
 * Loads theme style sheets and icons from one theme folder shared by the whole process. It also
 * sets up frameless floating tool windows, cutting them to their painted shape when translucency
 * cannot be shown. Its other helpers select combo-box items and swap widgets into tool bars. The
 * folder is a single static string read on each load, so setThemePath affects only icons and
 * sheets loaded afterwards. Floating tool bars over a host share a running vertical offset kept as
 * a dynamic property on that host.
 */
#include "view/widgethelper.h"
#include "view/viewlog.h"

#include "view/x11compositor.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QPainterPath>
#include <QRegion>
#include <QToolBar>
#include <QWidget>

const char* const WidgetHelper::FloatingToolbarSlotProperty = "floatingToolbarSlotY";

namespace {

// Data and text lookups both need an exact, case-sensitive match.
constexpr auto ComboMatch = Qt::MatchExactly | Qt::MatchCaseSensitive;

QString& themeFolder()
{
    static QString folder = QStringLiteral(":/themeMetro/");
    return folder;
}

// A negative index, which is findData's -1 for no match, reports failure and leaves the combo box
// untouched.
bool selectIndex(QComboBox* combo, int index)
{
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

}  // namespace

void WidgetHelper::setThemePath(const QString& path)
{
    themeFolder() = path;
}

QString WidgetHelper::themePath()
{
    return themeFolder();
}

QIcon WidgetHelper::themeIcon(const QString& name, bool withChecked)
{
    // With the default folder, name "pen" gives ":/themeMetro/icons/pen.svg".
    const QString path = themeFolder() + QStringLiteral("icons/") + name;
    QIcon icon(path + QStringLiteral(".svg"));
    if (withChecked)
        icon.addFile(path + QStringLiteral("-checked.svg"), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

WidgetHelper::WidgetHelper(QWidget* widget)
    : _widget(widget)
{
}

void WidgetHelper::loadThemeQss(const QString& name)
{
    QFile file(themeFolder() + QStringLiteral("styles/") + name + QStringLiteral(".qss"));
    // A missing file leaves the widget's current style sheet in place and only logs a warning.
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcView, "Resource QSS not found");
        return;
    }
    const QByteArray content = file.readAll();
    // qstrnlen stops at the first NUL byte, so anything after a NUL in the file is left out of the
    // style sheet.
    _widget->setStyleSheet(QString::fromUtf8(content.constData(), qstrnlen(content.constData(), content.size())));
}

void WidgetHelper::applyThemeStyle()
{
    loadThemeQss(QString::fromLatin1(_widget->metaObject()->className()));
}

Qt::WindowFlags WidgetHelper::floatingWindowFlags(bool acceptsFocus)
{
    const Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    return acceptsFocus ? flags : flags | Qt::WindowDoesNotAcceptFocus;
}

void WidgetHelper::setupFloatingWindow(QWidget* widget, bool acceptsFocus)
{
    // setWindowFlags hides a visible widget, so this belongs before it is shown.
    widget->setWindowFlags(floatingWindowFlags(acceptsFocus));
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_TranslucentBackground);
}

void WidgetHelper::updateFloatingShape(QWidget* widget, const QPainterPath& shape)
{
    // The mask is the shape flattened to an integer polygon, so rounded corners become pixel
    // steps.
    if (widget->isWindow() && !shape.isEmpty() && !X11Compositor::isRunning())
        widget->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    else if (!widget->mask().isEmpty())
        widget->clearMask();
}

void WidgetHelper::updateFloatingShape(QWidget* widget, int cornerRadius)
{
    QPainterPath shape;
    // A radius of 0 or less leaves the path empty, which the overload above treats as a request to
    // clear the mask.
    if (cornerRadius > 0)
        shape.addRoundedRect(QRectF(widget->rect()), cornerRadius, cornerRadius, Qt::AbsoluteSize);
    updateFloatingShape(widget, shape);
}

QPoint WidgetHelper::allocateFloatingToolbarSlot(QWidget* host, int height)
{
    // The property starts unset and reads as 0. Heights 40 then 30 give slots at y 0 and 40, and
    // leave 70 stored.
    const int y = host->property(FloatingToolbarSlotProperty).toInt();
    host->setProperty(FloatingToolbarSlotProperty, y + height);
    // The global position is taken at call time; it does not follow the host if the host moves
    // later.
    return host->mapToGlobal(QPoint(0, y));
}

bool WidgetHelper::selectComboBoxDataOrFirst(QComboBox* combo, const QVariant& value)
{
    if (selectIndex(combo, combo->findData(value, Qt::UserRole, ComboMatch)))
        return true;
    combo->setCurrentIndex(0);
    return false;
}

bool WidgetHelper::selectComboBoxData(QComboBox* combo, const QVariant& value)
{
    return selectIndex(combo, combo->findData(value, Qt::UserRole, ComboMatch));
}

bool WidgetHelper::selectComboBoxText(QComboBox* combo, const QString& text)
{
    return selectIndex(combo, combo->findData(text, Qt::DisplayRole, ComboMatch));
}

void WidgetHelper::installToolBarWidget(QToolBar* toolBar, QWidget* widget, QAction** placeholder)
{
    // The widget goes in before the placeholder, which is then removed, so the widget takes its
    // place.
    QAction* widgetAction = toolBar->insertWidget(*placeholder, widget);
    toolBar->removeAction(*placeholder);
    (*placeholder)->deleteLater();
    *placeholder = widgetAction;
}
