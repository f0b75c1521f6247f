/*
 * Builds the Auto SnapSet control window in code and turns its buttons into the paused, resumed,
 * rejected and accepted signals, while the setters fill in the delay, duration and count labels.
 * Buttons are wired by connectSlotsByName, so each object name must match its on_<name>_clicked
 * slot. Pause and Resume share one place, and m_paused decides which of the two is visible. Every
 * visibility change is reported to m_follower before it takes effect.
 */
#include "ui/timersnapsetcontroldialog.h"

#include "snapshots/intervalunit.h"
#include "view/formwidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using formwidgets::named;

TimerSnapSetControlDialog::TimerSnapSetControlDialog(QWidget* parent)
    : TimerSnapSetControl(parent)
    , WidgetHelper(this)
{
    // A name the caller has already set is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TimerSnapSetControlDialog"));
    setWindowTitle(tr("Auto SnapSet"));
    resize(315, 162);
    setMinimumSize(315, 162);

    auto* outer = named(new QVBoxLayout(this), "verticalLayout");
    // The window takes its size from the layout's size hint and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = named(new QFrame, "frame");
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(2);
    outer->addWidget(frame);
    auto* row = named(new QHBoxLayout(frame), "horizontalLayout");
    row->setSpacing(9);
    auto* buttons = named(new QVBoxLayout, "verticalLayout_2");
    buttons->setSpacing(18);
    m_pauseButton = named(new QPushButton(tr("Pause")), "pauseButton");
    m_resumeButton = named(new QPushButton(tr("Resume")), "resumeButton");
    auto* cancelButton = named(new QPushButton(tr("Cancel")), "cancelButton");
    // The object name "accepButton" must stay exactly as it is: connectSlotsByName pairs it with
    // on_accepButton_clicked.
    m_acceptButton = named(new QPushButton(tr("Create SnapSet")), "accepButton");
    for (QPushButton* button : {m_pauseButton, m_resumeButton, cancelButton, m_acceptButton})
        buttons->addWidget(button);
    auto* verticalLine = named(new QFrame, "verticalLine");
    verticalLine->setFrameShape(QFrame::VLine);
    verticalLine->setFrameShadow(QFrame::Plain);
    verticalLine->setLineWidth(2);
    auto* grid = named(new QGridLayout, "gridLayout");
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(0);
    const auto label = [](const QString& text, const char* name) { return named(new QLabel(text), name); };
    m_delayLabel = label(QStringLiteral("0"), "delayLabel");
    m_delayUnitsLabel = label(QStringLiteral("<units>"), "delayUnitsLabel");
    m_durationLabel = label(QStringLiteral("0"), "durationLabel");
    m_durationUnitsLabel = label(QStringLiteral("<units>"), "durationUnitsLabel");
    m_countLabel = label(QStringLiteral("0"), "countLabel");
    grid->addWidget(label(tr("Delay:"), "label"), 0, 0);
    grid->addWidget(m_delayLabel, 0, 1);
    grid->addWidget(m_delayUnitsLabel, 0, 2);
    grid->addWidget(label(tr("Duration:"), "label_2"), 1, 0);
    grid->addWidget(m_durationLabel, 1, 1);
    grid->addWidget(m_durationUnitsLabel, 1, 2);
    grid->addWidget(label(tr("SnapSet:"), "label_3"), 2, 0);
    grid->addWidget(m_countLabel, 2, 1);
    grid->addWidget(label(tr("snapshots"), "label_8"), 2, 2);
    row->addLayout(buttons);
    row->addWidget(verticalLine);
    // Stretch 1 gives all spare width to the label grid, leaving the button column at its natural
    // width.
    row->addLayout(grid, 1);

    // This call must come after every child exists and has its name; a child added later would not
    // be wired.
    QMetaObject::connectSlotsByName(this);
    // m_paused starts false, so this call gets past the early return and leaves only Resume
    // visible. Called with m_paused already true, it would return early and leave both buttons
    // showing.
    setPaused(true);
    adjustSize();
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
        | Qt::WindowCloseButtonHint);
    applyThemeStyle();
    // A count of 0 keeps Create SnapSet disabled until the first snapshot is counted.
    setSnapshotsCount(0);
}

void TimerSnapSetControlDialog::setPaused(bool paused)
{
    // Repeating the current state does nothing, so only a real change swaps the buttons.
    if (paused == m_paused)
        return;
    m_paused = paused;
    m_pauseButton->setVisible(!paused);
    m_resumeButton->setVisible(paused);
}

void TimerSnapSetControlDialog::setSnapshotsCount(int count)
{
    m_countLabel->setText(QString::number(count));
    // Any count of zero or less disables the accept button.
    m_acceptButton->setEnabled(count > 0);
}

void TimerSnapSetControlDialog::setDelay(int ms, const IntervalUnit& unit)
{
    m_delayLabel->setText(QString::number(msToUnit(ms, unit)));
    m_delayUnitsLabel->setText(unitName(unit));
}

void TimerSnapSetControlDialog::setDuration(qint64 ms, const IntervalUnit& unit)
{
    m_durationLabel->setText(QString::number(msToUnit(ms, unit)));
    m_durationUnitsLabel->setText(unitName(unit));
}

qint64 TimerSnapSetControlDialog::msToUnit(qint64 ms, const IntervalUnit& unit)
{
    // A unit with no positive length falls back to seconds. ms times 1,000,000 gives nanoseconds,
    // and integer division rounds the result down. For example, 90,000 ms in a unit of
    // 60,000,000,000 ns gives 1. The product fits in qint64 for ms up to about 9.2 × 10^12.
    const IntervalUnit& known = unit.nanoseconds() > 0 ? unit : IntervalUnit::Seconds;
    return ms * 1000000 / known.nanoseconds();
}

QString TimerSnapSetControlDialog::unitName(const IntervalUnit& unit)
{
    // The name uses the same fallback as msToUnit, so the number and the unit word always agree;
    // the name is lower-cased.
    return (unit.nanoseconds() > 0 ? unit : IntervalUnit::Seconds).name().toLower();
}

void TimerSnapSetControlDialog::on_pauseButton_clicked()
{
    // The buttons swap before the signal goes out, so receivers see the window already in its new
    // state.
    setPaused(true);
    emit paused();
}

void TimerSnapSetControlDialog::on_resumeButton_clicked()
{
    setPaused(false);
    emit resumed();
}

void TimerSnapSetControlDialog::on_cancelButton_clicked()
{
    // Cancel and Create only emit; whatever happens next, including closing the window, is left to
    // the receivers.
    emit rejected();
}

void TimerSnapSetControlDialog::on_accepButton_clicked()
{
    emit accepted();
}

void TimerSnapSetControlDialog::setVisible(bool visible)
{
    // The follower is told of the change before the base class applies it.
    m_follower.visibilityChanging(visible);
    TimerSnapSetControl::setVisible(visible);
}

void TimerSnapSetControlDialog::followMainWindow(bool mainWindowMinimised)
{
    // The call is only passed on to the follower; this window keeps no minimised state of its own.
    m_follower.followMainWindow(mainWindowMinimised);
}
