/*
 * Builds the floating Manual SnapSet tool window in code and relays its buttons to the owner. Add
 * Snapshot emits snapshot(), Scan Document emits scanDocument(), Cancel rejects the dialog and
 * Done accepts it. The button slots are bound by connectSlotsByName, so each button's object name
 * must match its on_<name>_clicked slot. The owner sends state in through setSnapshotsCount,
 * setActionAllowed and setScanDocumentAllowed, and the two permission flags are combined in
 * updateButtons. Show and hide requests, and the main window's minimising, are passed to the
 * SnapSetWindowFollower member.
 */
#include "ui/manualsnapsetcontroldialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a button with no parent; the layout it is added to later takes ownership. The object name
// is what connectSlotsByName matches against, and an icon is set at 32x32 only when a resource
// path is given.
QPushButton* button(const QString& text, const char* name, const QString& icon = QString())
{
    auto* result = new QPushButton(text);
    result->setObjectName(QString::fromLatin1(name));
    if (!icon.isEmpty()) {
        result->setIcon(QIcon(icon));
        result->setIconSize(QSize(32, 32));
    }
    return result;
}

}  // namespace

ManualSnapSetControlDialog::ManualSnapSetControlDialog(QWidget* parent)
    : ManualSnapSetControl(parent)
    , WidgetHelper(this)
{
    // A name already set by the caller is kept; only an unnamed dialog gets the class name.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ManualSnapSetControlDialog"));
    setWindowTitle(tr("Manual SnapSet"));
    setFixedSize(240, 200);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    // The frame has no parent yet; outer->addWidget reparents it to the dialog.
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::Box);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* actions = new QVBoxLayout;
    actions->setObjectName(QStringLiteral("verticalLayout"));
    actions->setSpacing(10);
    m_addButton = button(tr("Add Snapshot"), "addButton", QStringLiteral(":/themeMetro/icons/snapshotScreen.svg"));
    m_scanButton = button(tr("Scan Document"), "scanButton", QStringLiteral(":/themeMetro/icons/snapshotDocument.svg"));
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* endRow = new QHBoxLayout;
    endRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_cancelButton = button(tr("Cancel"), "cancelButton");
    m_createButton = button(tr("Done"), "createButton");
    endRow->addWidget(m_cancelButton);
    endRow->addWidget(m_createButton);
    actions->addWidget(m_addButton);
    actions->addWidget(m_scanButton);
    actions->addWidget(line);
    actions->addLayout(endRow);
    inner->addLayout(actions, 1);

    auto* countRow = new QHBoxLayout;
    countRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* label = new QLabel(tr("Pages:"));
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumWidth(32);
    label->setMaximumWidth(40);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    m_countLabel = new QLabel(QStringLiteral("0"));
    m_countLabel->setObjectName(QStringLiteral("snapshotsCountLabel"));
    m_countLabel->setMinimumWidth(46);
    m_countLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_countLabel->setMargin(3);
    QFont bold = m_countLabel->font();
    bold.setBold(true);
    m_countLabel->setFont(bold);
    countRow->addWidget(label);
    countRow->addWidget(m_countLabel);
    inner->addLayout(countRow);

    // Runs after every button has its object name; otherwise the on_..._clicked slots would stay
    // unconnected.
    QMetaObject::connectSlotsByName(this);
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
        | Qt::WindowCloseButtonHint);
    applyThemeStyle();
    // m_shownCount starts at -1, so this first call with 0 gets past the equality check, writes
    // "0" into the label and disables Done.
    setSnapshotsCount(0);
    setFocus();
}

void ManualSnapSetControlDialog::setSnapshotsCount(const int& count)
{
    // A repeated count changes nothing, so the label and Done's state are only touched when the
    // value really differs.
    if (count == m_shownCount)
        return;
    m_shownCount = count;
    m_countLabel->setText(QString::number(count));
    // Done needs at least one page: with a count of 0 it is disabled, with 3 it is enabled.
    m_createButton->setEnabled(count > 0);
}

void ManualSnapSetControlDialog::setActionAllowed(const bool& allowed)
{
    m_actionsAllowed = allowed;
    updateButtons();
}

void ManualSnapSetControlDialog::setScanDocumentAllowed(const bool& allowed)
{
    m_scanAllowed = allowed;
    updateButtons();
}

void ManualSnapSetControlDialog::updateButtons()
{
    m_addButton->setEnabled(m_actionsAllowed);
    // Scan needs both flags. With actions allowed but scanning not allowed, Add stays enabled and
    // Scan is disabled; with actions not allowed, both are disabled.
    m_scanButton->setEnabled(m_actionsAllowed && m_scanAllowed);
}

void ManualSnapSetControlDialog::on_addButton_clicked()
{
    emit snapshot();
}

void ManualSnapSetControlDialog::on_scanButton_clicked()
{
    emit scanDocument();
}

void ManualSnapSetControlDialog::on_cancelButton_clicked()
{
    reject();
}

void ManualSnapSetControlDialog::on_createButton_clicked()
{
    accept();
}

void ManualSnapSetControlDialog::setVisible(bool visible)
{
    // The follower is told before the base class applies the change, so it sees the requested
    // visibility before the window actually shows or hides.
    m_follower.visibilityChanging(visible);
    ManualSnapSetControl::setVisible(visible);
}

void ManualSnapSetControlDialog::followMainWindow(bool mainWindowMinimised)
{
    m_follower.followMainWindow(mainWindowMinimised);
}
