/*
 * Builds a flyout with three pages (pen, picture, text) and forwards each change the user makes to
 * the engine, tagged with the current toolbar id. setConfig fills the pages from an item's
 * properties with m_loading set, so engineToSend returns null for the signals the pages emit
 * meanwhile and nothing is sent. Colour and opacity are shared by all pages. Font changes edit the
 * kept m_font and send it whole.
 */
#include "ui/editobjectoptionsflyout.h"

#include "core/engineclient.h"
#include "ui/pentab.h"
#include "ui/texttab.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Above this weight the text page shows bold.
constexpr int BoldFromWeight = 57;

QString percentText(int value)
{
    // For example, 40 gives "40%".
    return QStringLiteral("%1%").arg(value);
}

}  // namespace

EditObjectOptionsFlyout::EditObjectOptionsFlyout(QAction* action, QToolBar* toolBar, EngineClient* engine)
    : ToolBarFlyout(action, toolBar)
    , WidgetHelper(this)
    , m_engine(engine)
{
    buildForm();
    applyThemeStyle();
    // Every page starts ignored for sizing. setTypeOptions makes the shown page Expanding, so the
    // flyout takes its size from that page rather than from the largest one.
    for (QWidget* page : {static_cast<QWidget*>(m_penTab), m_picturePage, static_cast<QWidget*>(m_textTab)})
        page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(m_penTab, &PenTab::colorChanged, this, &EditObjectOptionsFlyout::on_penColorChanged);
    connect(m_penTab, &PenTab::sizeChanged, this, &EditObjectOptionsFlyout::on_penSizeChanged);
    connect(m_penTab, &PenTab::opacityChanged, this, &EditObjectOptionsFlyout::on_penOpacityChanged);
    connect(m_textTab, &TextTab::colorChanged, this, &EditObjectOptionsFlyout::on_fontColorChanged);
    connect(m_textTab, &TextTab::fontFamilyChanged, this, &EditObjectOptionsFlyout::on_fontFamilyChanged);
    connect(m_textTab, &TextTab::fontSizeChanged, this, &EditObjectOptionsFlyout::on_fontSizeChanged);
    connect(m_textTab, &TextTab::boldChanged, this, &EditObjectOptionsFlyout::on_boldChanged);
    connect(m_textTab, &TextTab::italicChanged, this, &EditObjectOptionsFlyout::on_italicChanged);
    connect(m_textTab, &TextTab::underlineChanged, this, &EditObjectOptionsFlyout::on_underlineChanged);
    connect(m_textTab, &TextTab::opacityChanged, this, &EditObjectOptionsFlyout::on_fontOpacityChanged);
    connect(m_pictureOpacitySlider, &QSlider::valueChanged, this,
            &EditObjectOptionsFlyout::on_pictureOpacitySlider_valueChanged);
    connect(m_closeButton, &QPushButton::clicked, this, &EditObjectOptionsFlyout::on_closeFlyoutButton_clicked);
    // The user closes the flyout with the Options button again.
    m_closeButton->hide();
    adjustSize();
}

void EditObjectOptionsFlyout::buildForm()
{
    setObjectName(QStringLiteral("EditObjectOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(230, 139);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(Margin, Margin, Margin, Margin + 8);

    m_mainFrame = new QFrame(this);
    m_mainFrame->setObjectName(QStringLiteral("mainFrame"));
    m_mainFrame->setMinimumSize(230, 40);
    auto* frameLayout = new QHBoxLayout(m_mainFrame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(m_mainFrame);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    frameLayout->addWidget(m_stack);
    outer->addWidget(m_mainFrame);

    m_penTab = new PenTab(m_stack);
    m_penTab->setObjectName(QStringLiteral("penTab"));
    m_stack->addWidget(m_penTab);

    m_picturePage = new QWidget(m_stack);
    m_picturePage->setObjectName(QStringLiteral("picturePage"));
    auto* pictureLayout = new QVBoxLayout(m_picturePage);
    pictureLayout->setSpacing(2);
    pictureLayout->setContentsMargins(10, 10, 10, 10);
    auto* opacityCaption = new QLabel(tr("Opacity"), m_picturePage);
    opacityCaption->setObjectName(QStringLiteral("labelOpacity"));
    pictureLayout->addWidget(opacityCaption);
    auto* opacityRow = new QHBoxLayout;
    m_pictureOpacitySlider = new QSlider(Qt::Horizontal, m_picturePage);
    m_pictureOpacitySlider->setObjectName(QStringLiteral("pictureOpacitySlider"));
    // The slider cannot go below 10, so the picture page never sends an opacity under 10.
    m_pictureOpacitySlider->setRange(10, 100);
    m_pictureOpacitySlider->setValue(100);
    m_pictureOpacityLabel = new QLabel(percentText(100), m_picturePage);
    m_pictureOpacityLabel->setObjectName(QStringLiteral("pictureOpacityValueLabel"));
    m_pictureOpacityLabel->setMinimumWidth(40);
    opacityRow->addWidget(m_pictureOpacitySlider);
    opacityRow->addWidget(m_pictureOpacityLabel);
    pictureLayout->addLayout(opacityRow);
    m_stack->addWidget(m_picturePage);

    m_textTab = new TextTab(m_stack);
    m_textTab->setObjectName(QStringLiteral("textTab"));
    m_stack->addWidget(m_textTab);
    // The text page shows first, but m_typeOpt starts at -1, so the first setTypeOptions call
    // always switches pages and sizes the flyout, even for the text page.
    m_stack->setCurrentIndex(TextPage);

    auto* closeRow = new QHBoxLayout;
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeFlyoutButton"));
    m_closeButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_closeButton->setIconSize(QSize(19, 15));
    closeRow->addStretch();
    closeRow->addWidget(m_closeButton);
    closeRow->addStretch();
    outer->addLayout(closeRow);
}

void EditObjectOptionsFlyout::setConfig(const AnnotationTextProperties& prop, int typeOpt, int toolBarId)
{
    // m_loading stays true until this function returns, then gets its previous value back.
    QScopedValueRollback<bool> loading(m_loading, true);
    QFont font;
    // An empty font string leaves the default QFont.
    if (!prop.font.isEmpty())
        font.fromString(prop.font);
    m_toolBarId = toolBarId;
    setColor(prop.color);
    setFont(font);
    setTypeOptions(typeOpt);
    m_penTab->setSize(prop.size);
    m_penTab->setOpacity(prop.opacity);
    // The same opacity goes to all three pages, whatever kind the item is.
    m_textTab->setOpacity(prop.opacity);
    m_pictureOpacityLabel->setText(percentText(prop.opacity));
    m_pictureOpacitySlider->setValue(prop.opacity);
}

void EditObjectOptionsFlyout::setTypeOptions(int typeOpt)
{
    // Returns early on the same kind, so showing another item of that kind does not resize the
    // flyout.
    if (typeOpt == m_typeOpt)
        return;
    m_typeOpt = typeOpt;
    // 2 picks the text page and 1 the picture page; any other value, 0 or 7 alike, picks the pen
    // page.
    QWidget* page = typeOpt == TextPage ? static_cast<QWidget*>(m_textTab)
                    : typeOpt == PicturePage ? m_picturePage
                                             : static_cast<QWidget*>(m_penTab);
    m_stack->setCurrentWidget(page);
    // A page never shown keeps the ignored policy and does not size the flyout.
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Resized from the inside out, so each outer widget measures a child that already has its new
    // size.
    m_stack->adjustSize();
    m_mainFrame->adjustSize();
    adjustSize();
}

void EditObjectOptionsFlyout::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    // The weight must be strictly greater than BoldFromWeight, so a weight of exactly 57 shows
    // plain. Any style other than normal, oblique included, shows as italic.
    m_textTab->setBold(font.weight() > BoldFromWeight);
    m_textTab->setItalic(font.style() != QFont::StyleNormal);
    m_textTab->setUnderline(font.underline());
    // A font sized in pixels has pointSize -1, and that is the value the size control receives.
    m_textTab->setSize(font.pointSize());
    m_textTab->setFont(font.family());
}

void EditObjectOptionsFlyout::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    // The item's colour carries its opacity in the alpha; the palettes show the colour alone.
    QColor shown = color;
    // For example, a stored colour with alpha 128 stays in m_color as it is, while both tabs
    // receive it with alpha 255.
    shown.setAlpha(255);
    m_penTab->setColor(shown);
    m_textTab->setColor(shown);
}

void EditObjectOptionsFlyout::setToolBarId(int toolBarId)
{
    m_toolBarId = toolBarId;
}

EngineClient* EditObjectOptionsFlyout::engineToSend() const
{
    return m_loading ? nullptr : m_engine;
}

void EditObjectOptionsFlyout::sendColor()
{
    if (EngineClient* engine = engineToSend())
        emit engine->colorChange(m_color, m_toolBarId);
}

void EditObjectOptionsFlyout::sendOpacity(int value)
{
    // The percentage goes as a number, not a fraction: slider value 40 is sent as 40.0.
    if (EngineClient* engine = engineToSend())
        emit engine->opacityChanged(double(value), m_toolBarId);
}

// The whole font travels, not just the attribute that changed.
void EditObjectOptionsFlyout::sendFont()
{
    if (EngineClient* engine = engineToSend())
        emit engine->fontChange(m_font, m_toolBarId);
}

void EditObjectOptionsFlyout::on_penColorChanged(const QColor& color)
{
    // Pen and text share m_color, and a colour from either tab replaces it whole, alpha included,
    // before it is sent.
    m_color = color;
    sendColor();
}

void EditObjectOptionsFlyout::on_penSizeChanged(int value)
{
    // The pen width is only forwarded; the flyout keeps no copy of it.
    if (EngineClient* engine = engineToSend())
        emit engine->penWidthChange(double(value), m_toolBarId);
}

void EditObjectOptionsFlyout::on_penOpacityChanged(int value)
{
    sendOpacity(value);
}

void EditObjectOptionsFlyout::on_fontColorChanged(const QColor& color)
{
    m_color = color;
    sendColor();
}

void EditObjectOptionsFlyout::on_fontFamilyChanged(const QString& family)
{
    // Only the changed attribute is edited in m_font; sendFont then sends the whole font, with the
    // family, size and styles it already had.
    m_font.setFamily(family);
    sendFont();
}

void EditObjectOptionsFlyout::on_fontSizeChanged(int value)
{
    m_font.setPointSize(value);
    sendFont();
}

void EditObjectOptionsFlyout::on_boldChanged(bool on)
{
    // Turning bold off sets Normal, not the weight the font had before.
    m_font.setWeight(on ? QFont::Bold : QFont::Normal);
    sendFont();
}

void EditObjectOptionsFlyout::on_italicChanged(bool on)
{
    m_font.setStyle(on ? QFont::StyleItalic : QFont::StyleNormal);
    sendFont();
}

void EditObjectOptionsFlyout::on_underlineChanged(bool on)
{
    m_font.setUnderline(on);
    sendFont();
}

void EditObjectOptionsFlyout::on_fontOpacityChanged(int value)
{
    sendOpacity(value);
}

void EditObjectOptionsFlyout::on_pictureOpacitySlider_valueChanged(int value)
{
    // The label follows the slider even while the flyout is filling; only the sending is held
    // back.
    m_pictureOpacityLabel->setText(percentText(value));
    sendOpacity(value);
}

void EditObjectOptionsFlyout::on_closeFlyoutButton_clicked()
{
    // Nothing happens when the flyout has no anchor action.
    if (QAction* action = anchorAction())
        action->setChecked(false);
}
