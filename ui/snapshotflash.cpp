/*
 * A frameless window that input passes through, which covers the whole screen of its parent's
 * window when shown and hides itself after a time read from the settings. It emits hidden on every
 * hide, whether the timer fired or not. setPixmap sets the centred picture.
 */
#include "ui/snapshotflash.h"

#include "core/settingskeys.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

SnapshotFlash::SnapshotFlash(QSettings* settings, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , m_settings(settings)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SnapshotFlash"));
    resize(821, 685);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_centerIcon = new QLabel(this);
    m_centerIcon->setObjectName(QStringLiteral("centerIcon"));
    m_centerIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_centerIcon);

    setWindowFlags(Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_InputMethodTransparent);
    setAttribute(Qt::WA_StyledBackground);
    // Disabled and transparent for input, so clicks pass to the windows below while the flash is
    // up.
    setEnabled(false);
    applyThemeStyle();
    coverParentScreen();
    // The style sheet sets the opacity and the picture; both must be there before the first show.
    ensurePolished();

    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void SnapshotFlash::setPixmap(const QString& path)
{
    // The same path again skips reloading the file.
    if (path == m_pixmapPath)
        return;
    m_pixmapPath = path;
    m_centerIcon->setPixmap(QPixmap(path));
}

void SnapshotFlash::coverParentScreen()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a parent, the widget's own screen is used; the flash takes that screen's full
    // geometry.
    if (QScreen* screen = window ? window->screen() : QWidget::screen())
        setGeometry(screen->geometry());
}

void SnapshotFlash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isVisible())
        return;
    // The main window may have moved to another screen since the last time.
    coverParentScreen();
    const int milliseconds = m_settings
        ? m_settings->value(SGroup::Snapshots + QLatin1Char('/') + SKey::SnapshotFlashTime, 0).toInt()
        : 0;
    // A missing setting reads 0, and negative values are raised to 0, so the flash hides at the
    // next timer turn; a stored 300 keeps it up for 300 ms.
    m_hideTimer.start(qMax(0, milliseconds));
}

void SnapshotFlash::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops the timer on any hide, so no timeout stays pending while the flash is hidden.
    m_hideTimer.stop();
    emit hidden();
}
