/*
 * Builds the 3D options page in code and stores three check boxes under the "the3d" group. The two
 * slider rows come from sliderRow with fixed ranges and starting values. load and save touch only
 * the check boxes and do nothing without an AppSettings.
 */
#include "options/the3dpage.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Builds one indented row holding a label and a horizontal slider, both parented to parent. The
// 75-pixel side margins inset the row, and the slider keeps a fixed size of 246 by 18. The
// caller's layout takes ownership of the returned row.
QHBoxLayout* sliderRow(const QString& text, const char* labelName, const char* sliderName, int minimum, int maximum,
                       int value, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(75, 0, 75, 0);
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(labelName));
    label->setMinimumWidth(90);
    row->addWidget(label);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(sliderName));
    slider->setFixedSize(246, 18);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    row->addWidget(slider);
    return row;
}

}  // namespace

The3DPage::The3DPage(AppSettings* settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("The3DPage"));
    resize(744, 449);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(9, 9, 9, 9);
    enable3dCheckBox = new QCheckBox(tr("Enable 3D"), this);
    enable3dCheckBox->setObjectName(QStringLiteral("enable3dCheckBox"));
    layout->addWidget(enable3dCheckBox);
    auto* todo = new QLabel(tr("By adjusting the depth and image alignment it is possible to create the effect of a "
                               "deeper field of view. Adjust depth and then use alignment slider to shift image right "
                               "or left until the 3D image appears as a single image rather than two overlapping "
                               "images."), this);
    todo->setObjectName(QStringLiteral("todoLabel"));
    todo->setWordWrap(true);
    layout->addWidget(todo);
    // Depth runs from 0 to 90 and starts at 30; alignment runs from -50 to 50 and starts at 25.
    // The sliders are not kept as members, so nothing in this class reads them back.
    layout->addLayout(sliderRow(tr("Depth:"), "depthLabel", "depthSlider", 0, 90, 30, this));
    layout->addLayout(sliderRow(tr("Alignment:"), "alignmentLabel", "alignmentSlider", -50, 50, 25, this));
    pipCheckBox = new QCheckBox(tr("Apply 3D to Picture-in-Picture frame"), this);
    pipCheckBox->setObjectName(QStringLiteral("pipCheckBox"));
    layout->addWidget(pipCheckBox);
    annotationsCheckBox = new QCheckBox(tr("Apply 3D to annotations"), this);
    annotationsCheckBox->setObjectName(QStringLiteral("annotationsCheckBox"));
    layout->addWidget(annotationsCheckBox);
    layout->addStretch();
    auto* buttonRow = new QHBoxLayout;
    // A flat button, pushed to the left by the stretch added after it.
    auto* defaultButton = new QPushButton(tr("Default"), this);
    defaultButton->setObjectName(QStringLiteral("defaultButton"));
    defaultButton->setFlat(true);
    buttonRow->addWidget(defaultButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
}

void The3DPage::load()
{
    // Without AppSettings the boxes keep their current state. An absent key reads as false and
    // clears its box.
    if (!m_settings)
        return;
    QSettings* settings = m_settings->settings();
    settings->beginGroup(SGroup::The3d);
    enable3dCheckBox->setChecked(settings->value(SKey::Enable3d).toBool());
    annotationsCheckBox->setChecked(settings->value(SKey::Annotations3d).toBool());
    pipCheckBox->setChecked(settings->value(SKey::Pip3d).toBool());
    settings->endGroup();
}

void The3DPage::save()
{
    // Writes only the three booleans; nothing is written without AppSettings.
    if (!m_settings)
        return;
    QSettings* settings = m_settings->settings();
    settings->beginGroup(SGroup::The3d);
    settings->setValue(SKey::Enable3d, enable3dCheckBox->isChecked());
    settings->setValue(SKey::Annotations3d, annotationsCheckBox->isChecked());
    settings->setValue(SKey::Pip3d, pipCheckBox->isChecked());
    settings->endGroup();
}
