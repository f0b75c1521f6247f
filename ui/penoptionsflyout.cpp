/*
 * Keeps four pen presets and the current pen in settings, with one group per preset plus the "pen"
 * group. showEvent fills the buttons and editor from settings while m_loading blocks writes.
 * Choosing a preset copies its colour, opacity and size into "pen". Palette clicks and slider
 * changes pass through the sizeChanged and opacityChanged signals into the write slots. Those
 * slots store each value in both "pen" and the edited preset. A preset's opacity lives in the
 * alpha of its button colour, while stored colours are kept opaque.
 */
#include "ui/penoptionsflyout.h"

#include "core/settingskeys.h"
#include "ui/colorpalette.h"
#include "ui/penpresetbutton.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const char* const OptionsIcon = ":/themeMetro/icons/contextTools/options.svg";
const char* const OptionsCheckedIcon = ":/themeMetro/icons/contextTools/optionsChecked.svg";

QFrame* separatorLine(const QString& name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// For example, 40 gives alphaF 0.4. An invalid colour stays invalid and gets no alpha.
QColor withOpacity(QColor color, int percent)
{
    if (color.isValid())
        color.setAlphaF(percent / 100.0);
    return color;
}

}  // namespace

PenOptionsFlyout::PenOptionsFlyout(QAction* anchor, QToolBar* toolBar, QSettings* settings)
    : ToolBarFlyout(anchor, toolBar)
    , WidgetHelper(this)
    , m_settings(settings)
    , m_presetGroup(new QButtonGroup)
{
    buildForm();
    applyThemeStyle();
    connect(this, &PenOptionsFlyout::sizeChanged, this, &PenOptionsFlyout::on_penSizeChanged);
    connect(this, &PenOptionsFlyout::opacityChanged, this, &PenOptionsFlyout::on_penOpacityChanged);
    connect(m_palette, &ColorPalette::colorClicked, this, &PenOptionsFlyout::on_colorPaletteClicked);
    connect(m_presetGroup, &QButtonGroup::idToggled, this, &PenOptionsFlyout::on_idToggled);
    connect(m_optionsButton, &QPushButton::toggled, this, &PenOptionsFlyout::on_presetOptionsButtonToggled);
    // m_loading starts true and is cleared only once the form and every connection exist. From
    // here on, user changes are written to settings.
    m_loading = false;

    m_presetGroup->setExclusive(true);
    // Ids 1 to 4 pair the buttons that buildForm named preset1 to preset4 with the preset groups
    // in the same order. findChild needs buildForm to have run already.
    const QString groups[] = {SGroup::PenPreset1, SGroup::PenPreset2, SGroup::PenPreset3, SGroup::PenPreset4};
    for (int id = 1; id <= 4; ++id) {
        PenPresetButton* button = findChild<PenPresetButton*>(QStringLiteral("preset%1").arg(id));
        m_presetButtons.insert(id, button);
        m_presetGroups.insert(id, groups[id - 1]);
        button->setMinValue(1);
        button->setMaxValue(30);
        m_presetGroup->addButton(button, id);
    }
}

PenOptionsFlyout::~PenOptionsFlyout()
{
    // The group was created without a parent, so it is deleted here. It is disconnected first, so
    // nothing it emits while it goes reaches on_idToggled.
    disconnect(m_presetGroup, nullptr, this, nullptr);
    delete m_presetGroup;
}

void PenOptionsFlyout::buildForm()
{
    setObjectName(QStringLiteral("PenOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(282, 194);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(8);
    outer->setContentsMargins(Margin + 6, Margin + 8, Margin + 4, Margin + 12);

    auto* presets = new QHBoxLayout;
    presets->setObjectName(QStringLiteral("presetsLayout"));
    presets->setSpacing(2);
    presets->setContentsMargins(0, 0, 0, 0);
    // The buttons are found again by these object names in the constructor.
    for (int id = 1; id <= 4; ++id) {
        auto* button = new PenPresetButton(this);
        button->setObjectName(QStringLiteral("preset%1").arg(id));
        button->setFixedSize(44, 44);
        presets->addWidget(button);
    }
    m_optionsButton = new QPushButton(this);
    m_optionsButton->setObjectName(QStringLiteral("presetOptionsButton"));
    m_optionsButton->setMaximumSize(44, 44);
    m_optionsButton->setIconSize(QSize(44, 44));
    m_optionsButton->setIcon(QIcon(QString::fromLatin1(OptionsIcon)));
    m_optionsButton->setCheckable(true);
    presets->addWidget(m_optionsButton);
    outer->addLayout(presets);

    m_optionsWidget = new QWidget(this);
    m_optionsWidget->setObjectName(QStringLiteral("presetOptionsWidget"));
    auto* editor = new QVBoxLayout(m_optionsWidget);
    editor->setObjectName(QStringLiteral("verticalLayout_2"));
    editor->setSpacing(8);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->addWidget(separatorLine(QStringLiteral("separator"), m_optionsWidget));
    m_palette = new ColorPalette(m_optionsWidget);
    m_palette->setObjectName(QStringLiteral("colorPalette"));
    editor->addWidget(m_palette);
    editor->addWidget(separatorLine(QStringLiteral("separator2"), m_optionsWidget));

    // The grid's controls are children of m_optionsWidget, so hiding that widget hides the sliders
    // too.
    m_grid = PenStyleGrid::create(m_optionsWidget);
    m_grid.layout->setObjectName(QStringLiteral("gridLayout"));
    m_grid.layout->setSpacing(8);
    m_grid.layout->setContentsMargins(0, 0, 0, 0);
    editor->addLayout(m_grid.layout);
    outer->addWidget(m_optionsWidget);
    connect(m_grid.sizeSlider, &QSlider::valueChanged, this, &PenOptionsFlyout::on_sizeSlider_valueChanged);
    connect(m_grid.sizeSlider, &QSlider::sliderReleased, this, &PenOptionsFlyout::on_sizeSlider_sliderReleased);
    connect(m_grid.opacitySlider, &QSlider::valueChanged, this, &PenOptionsFlyout::on_opacitySlider_valueChanged);
    connect(m_grid.opacitySlider, &QSlider::sliderReleased, this, &PenOptionsFlyout::on_opacitySlider_sliderReleased);
}

int PenOptionsFlyout::editedId() const
{
    // For example, a stored id of 0 or 7 edits preset 1.
    return m_presetButtons.contains(m_currentId) ? m_currentId : 1;
}

QString PenOptionsFlyout::editedGroup() const
{
    return m_presetGroups.value(editedId());
}

void PenOptionsFlyout::write(const QString& group, const QString& key, const QVariant& value)
{
    // Each write is made in its own group and ended at once. With no settings, nothing is stored.
    if (!m_settings)
        return;
    m_settings->beginGroup(group);
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

QVariant PenOptionsFlyout::read(const QString& group, const QString& key) const
{
    return readSetting(m_settings, group, key);
}

void PenOptionsFlyout::setOpacity(int value)
{
    m_grid.showOpacity(value);
    // The alpha of the edited preset's button follows the opacity. A value of 40 gives alphaF 0.4.
    PenPresetButton* button = m_presetButtons.value(editedId());
    button->setColor(withOpacity(button->color(), value));
}

void PenOptionsFlyout::setSize(int size)
{
    m_grid.showSize(size);
    // A size of 0 hides the thickness row (see showSize). The dot of the edited preset follows the
    // size.
    m_presetButtons.value(editedId())->setValue(size);
}

void PenOptionsFlyout::showEvent(QShowEvent* event)
{
    ToolBarFlyout::showEvent(event);
    // A show the system makes, such as a re-exposed window, keeps the current state. Only shows
    // the program makes reload from settings.
    if (event->spontaneous())
        return;
    {
        // Filling the controls writes nothing; only the preset choice below does.
        QScopedValueRollback<bool> loading(m_loading, true);
        for (int id = 1; id <= 4; ++id) {
            const QString group = m_presetGroups.value(id);
            // Each preset group names its own button through its stored id. The values go to that
            // button, not to the group's position. A group whose id is not 1 to 4 fills no button,
            // because value() gives null.
            const int storedId = read(group, SKey::Id).toInt();
            QColor color(read(group, SKey::Color).value<QColor>());
            color = withOpacity(color, read(group, SKey::Opacity).toInt());
            if (PenPresetButton* button = m_presetButtons.value(storedId)) {
                button->setColor(color);
                button->setValue(read(group, SKey::Size).toInt());
            }
        }
        // The id is taken as stored, even when out of range. editedId() then falls back to preset
        // 1.
        m_currentId = read(SGroup::Pen, SKey::Id).toInt();
        m_palette->selectCurrentColor(read(SGroup::Pen, SKey::Color).value<QColor>());
        setOpacity(read(SGroup::Pen, SKey::Opacity).toInt());
        setSize(read(SGroup::Pen, SKey::Size).toInt());
    }
    // This runs outside the loading scope. If the button was not checked before, on_idToggled
    // copies the preset into "pen". If it was already checked, nothing toggles and nothing is
    // written. An out-of-range id checks no button.
    if (PenPresetButton* button = m_presetButtons.value(m_currentId))
        button->setChecked(true);
    // The flyout always opens with the editor collapsed.
    m_optionsButton->setChecked(false);
    m_optionsWidget->hide();
    adjustSize();
}

void PenOptionsFlyout::on_idToggled(int id, bool checked)
{
    // The exclusive group reports the old button unchecked and the new one checked. Only the
    // checked report acts.
    if (!checked)
        return;
    m_currentId = id;
    write(SGroup::Pen, SKey::Id, id);
    PenPresetButton* button = m_presetButtons.value(id);
    QColor color = button->color();
    // The alpha carries the opacity: alphaF 0.4 gives 40. The colour is then made opaque for the
    // palette and for "pen".
    const int opacity = qRound(color.alphaF() * 100);
    color.setAlpha(255);
    m_palette->selectCurrentColor(color);
    {
        // Loading keeps the slider updates from emitting changes. Colour, opacity and size are
        // written once, explicitly, below.
        QScopedValueRollback<bool> loading(m_loading, true);
        setOpacity(opacity);
        setSize(int(button->value()));
    }
    write(SGroup::Pen, SKey::Color, color);
    write(SGroup::Pen, SKey::Opacity, opacity);
    write(SGroup::Pen, SKey::Size, int(button->value()));
}

void PenOptionsFlyout::on_colorPaletteClicked()
{
    on_penColorChanged(m_palette->color());
}

void PenOptionsFlyout::on_penColorChanged(QColor value)
{
    if (m_loading)
        return;
    // Stored colours are opaque. The button shows the colour with the opacity stored in "pen".
    value.setAlpha(255);
    write(SGroup::Pen, SKey::Color, value);
    const int opacity = read(SGroup::Pen, SKey::Opacity).toInt();
    m_presetButtons.value(editedId())->setColor(withOpacity(value, opacity));
    // If the current id is out of range, the colour goes to preset 1's group.
    write(editedGroup(), SKey::Color, value);
}

void PenOptionsFlyout::on_penSizeChanged(int value)
{
    if (m_loading)
        return;
    // The size goes both to the current pen and to the preset being edited.
    write(SGroup::Pen, SKey::Size, value);
    write(editedGroup(), SKey::Size, value);
}

void PenOptionsFlyout::on_penOpacityChanged(int value)
{
    if (m_loading)
        return;
    write(SGroup::Pen, SKey::Opacity, value);
    write(editedGroup(), SKey::Opacity, value);
}

void PenOptionsFlyout::on_sizeSlider_valueChanged(int value)
{
    // setSize updates the label and the preset's dot even during a drag; only the stored value
    // waits for the release.
    setSize(value);
    // A mouse drag is stored once, at its release; keys, page steps and the wheel at once.
    if (!m_loading && !m_grid.sizeSlider->isSliderDown())
        emit sizeChanged(value);
}

void PenOptionsFlyout::on_opacitySlider_valueChanged(int value)
{
    setOpacity(value);
    if (!m_loading && !m_grid.opacitySlider->isSliderDown())
        emit opacityChanged(value);
}

void PenOptionsFlyout::on_sizeSlider_sliderReleased()
{
    // This is emitted even while m_loading is set, with the value the slider holds at release.
    emit sizeChanged(m_grid.sizeSlider->value());
}

void PenOptionsFlyout::on_opacitySlider_sliderReleased()
{
    emit opacityChanged(m_grid.opacitySlider->value());
}

void PenOptionsFlyout::on_presetOptionsButtonToggled(bool checked)
{
    // Re-fits the flyout, because showing or hiding the editor changes its height.
    m_optionsButton->setIcon(QIcon(QString::fromLatin1(checked ? OptionsCheckedIcon : OptionsIcon)));
    m_optionsWidget->setVisible(checked);
    adjustSize();
}
