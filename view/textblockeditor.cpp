/*
 * Provides the overlay editor for a text item and keeps it fitted to the item. The constructor
 * lays the editor out once while it is hidden, to measure how far the text area sits inside it.
 * edit then sizes the editor around the item's rectangle and styles the text area with the item's
 * scaled font and colour. Event filters on the text area and its scroll bars catch the commit and
 * cancel keys and resize the editor when a scroll bar appears. Committing and cancelling are only
 * reported through the accepted and rejected signals.
 */
#include "view/textblockeditor.h"

#include "core/settingskeys.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Writes one CSS colour rule; for example, property color with opaque black gives
// color:rgba(0,0,0,255).
QString colourRule(const QString& property, const QColor& c)
{
    return QStringLiteral("%1:rgba(%2,%3,%4,%5)").arg(property).arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A family name is free text: quotes, backslashes and line breaks must not end the rule.
QString quotedFamily(const QString& family)
{
    QString escaped;
    // Each backslash or single quote gets a backslash before it, and control characters are
    // dropped; for example, O'Neil becomes 'O\'Neil'.
    for (const QChar c : family) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            escaped += QLatin1Char('\\');
        if (c.category() == QChar::Other_Control)
            continue;
        escaped += c;
    }
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
}  // namespace

TextBlockEditor::TextBlockEditor(QWidget* parent, QSettings* settings)
    : QWidget(parent)
    , WidgetHelper(this)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("TextBlockEditor"));
    setWindowTitle(QStringLiteral("Form"));
    resize(260, 228);
    setMinimumSize(10, 10);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setMinimumSize(10, 10);
    m_textEdit->setPlaceholderText(QStringLiteral("Enter text..."));
    column->addWidget(m_textEdit);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(16);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setMinimumWidth(50);
    m_okButton->setCursor(Qt::ArrowCursor);
    m_okButton->setAutoDefault(true);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setMinimumWidth(75);
    m_cancelButton->setCursor(Qt::ArrowCursor);
    row->addWidget(m_okButton);
    row->addWidget(m_cancelButton);
    column->addLayout(row);
    connect(m_okButton, &QPushButton::clicked, this, &TextBlockEditor::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &TextBlockEditor::reject);

    applyThemeStyle();
    ensurePolished();
    adjustSize();
    // Shown with WA_DontShowOnScreen so layout and polish run and real geometries exist, without
    // the editor ever appearing.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    // The text area's offset and size within the editor, measured once here; edit uses them to
    // turn an item's rectangle into the editor's outer rectangle.
    m_textAreaRect = QRect(m_textEdit->mapTo(this, QPoint(0, 0)), m_textEdit->size());
    m_editorRect = rect();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    // The text area filter handles the commit and cancel keys; the scroll bar filters watch for
    // show and hide.
    m_textEdit->installEventFilter(this);
    m_textEdit->verticalScrollBar()->installEventFilter(this);
    m_textEdit->horizontalScrollBar()->installEventFilter(this);
}

QString TextBlockEditor::styleSheetFor(const QString& objectName, const QFont& font, const QColor& color)
{
    QString fontRules;
    fontRules += QStringLiteral("font-family:") + quotedFamily(font.family()) + QLatin1Char(';');
    // Up to six significant digits, in points; a pixel-sized font reports a negative point size
    // and is written as it is.
    fontRules += QStringLiteral("font-size:") + QString::number(font.pointSizeF(), 'g', 6) + QStringLiteral("pt;");
    fontRules += QStringLiteral("font-style:") + (font.italic() ? QStringLiteral("italic") : QStringLiteral("normal")) +
                 QLatin1Char(';');
    // Weights above 74 are written as bold; for example, weight 75 gives font-weight:bold, and
    // anything lower gives normal.
    fontRules += QStringLiteral("font-weight:") + (font.weight() > 74 ? QStringLiteral("bold") : QStringLiteral("normal")) +
                 QLatin1Char(';');
    fontRules += QStringLiteral("text-decoration:") +
                 (font.underline() ? QStringLiteral("underline") : QStringLiteral("none")) + QLatin1Char(';');
    // The font rules already end in ';', so the result reads like #textEdit
    // {font-family:'Sans';…;color:rgba(0,0,0,255);background-color:rgba(255,255,255,100);}.
    return QStringLiteral("#%1 {%2%3;%4;}")
        .arg(objectName, fontRules, colourRule(QStringLiteral("color"), color),
             colourRule(QStringLiteral("background-color"), QColor(255, 255, 255, 100)));
}

void TextBlockEditor::edit(const QRectF& position, double scale, const AnnotationTextProperties& props,
                           const QString& text, bool isNew)
{
    QFont font = m_textEdit->font();
    // Font priority: the item's own font string, then the settings' text style, then the text
    // area's current font.
    if (!props.font.isEmpty())
        font.fromString(props.font);
    else if (m_settings)
        font = textSettingsFont();
    // Only point-sized fonts are scaled; for example, 12 pt at scale 1.5 becomes 18 pt.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    m_textEdit->setStyleSheet(styleSheetFor(m_textEdit->objectName(), font, props.color));
    // A reused editor keeps what has been typed; only a new one gets the text, selects all of it
    // and records it as the initial text for a revert.
    if (isNew) {
        m_initialText = text;
        m_textEdit->setPlainText(text);
        m_textEdit->selectAll();
    }
    // Margins between the editor's edges and the text area's, from the constructor's measurement.
    const int dx1 = m_textAreaRect.left() - m_editorRect.left();
    const int dy1 = m_textAreaRect.top() - m_editorRect.top();
    const int dx2 = m_editorRect.right() - m_textAreaRect.right();
    const int dy2 = m_editorRect.bottom() - m_textAreaRect.bottom();
    // For example, with dx1 = dy1 = dx2 = 0 and dy2 = 28, a position of (100,50) sized 80×20 gives
    // corners (94,41) and (185,103); the fixed -6, -9 and +5 pads widen the editor beyond the
    // text.
    m_baseGeometry = QRect(QPoint(qRound(position.x() - dx1) - 6, qRound(position.y() - dy1) - 9),
                           QPoint(qRound(position.x() + position.width() + dx2) + 5,
                                  qRound(position.y() + position.height() + dy2) + 5));
    // Saved as the base for adjustmentsOfScroll, which widens it again for each visible scroll
    // bar.
    setGeometry(m_baseGeometry);
    show();
    m_textEdit->setFocus(Qt::OtherFocusReason);
}

// Only called when m_settings is set; an absent italic, bold or underline value reads as false and
// turns that style off.
QFont TextBlockEditor::textSettingsFont() const
{
    // The editor's own font, not the text area's: that one carries the last style sheet's size.
    QFont font = this->font();
    m_settings->beginGroup(SGroup::Text);
    // An absent family, or an absent or unusable size, keeps the editor's own.
    const QString family = m_settings->value(SKey::FontFamily).toString();
    if (!family.isEmpty())
        font.setFamily(family);
    const double size = m_settings->value(SKey::Size).toDouble();
    if (size > 0)
        font.setPointSizeF(size);
    font.setItalic(m_settings->value(SKey::Italic).toBool());
    font.setWeight(m_settings->value(SKey::Bold).toBool() ? QFont::Bold : QFont::Normal);
    font.setUnderline(m_settings->value(SKey::Underline).toBool());
    m_settings->endGroup();
    return font;
}

QString TextBlockEditor::text() const
{
    return m_textEdit->toPlainText();
}

void TextBlockEditor::accept()
{
    emit accepted();
}

void TextBlockEditor::reject()
{
    emit rejected();
}

bool TextBlockEditor::handleSpecialEditorKeys(QKeyEvent* event)
{
    const int key = event->key();
    // Return needs Control to commit, so a plain Return still reaches the text area and starts a
    // new line.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers().testFlag(Qt::ControlModifier)) {
        // Accepted, and true is returned, so the text area never also handles the key.
        event->accept();
        emit accepted();
        return true;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_Cancel) {
        event->accept();
        emit rejected();
        return true;
    }
    return false;
}

bool TextBlockEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Returning the helper's result stops the key from reaching the text area only when it was a
    // commit or cancel key.
    if (watched == m_textEdit && event->type() == QEvent::KeyPress)
        return handleSpecialEditorKeys(static_cast<QKeyEvent*>(event));
    // Queued, so the resize runs after the scroll bar has finished showing or hiding and its
    // visibility can be read.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        (watched == m_textEdit->verticalScrollBar() || watched == m_textEdit->horizontalScrollBar()))
        QMetaObject::invokeMethod(this, &TextBlockEditor::adjustmentsOfScroll, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void TextBlockEditor::keyPressEvent(QKeyEvent* event)
{
    // Catches the same keys when focus is on the editor itself, such as on a button.
    if (!handleSpecialEditorKeys(event))
        QWidget::keyPressEvent(event);
}

void TextBlockEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The distance from OK's left edge to Cancel's right edge; when the editor is narrower, both
    // buttons are hidden together.
    const int span = m_cancelButton->geometry().right() - m_okButton->geometry().left();
    const bool room = width() >= span;
    m_okButton->setVisible(room);
    m_cancelButton->setVisible(room);
}

void TextBlockEditor::wheelEvent(QWheelEvent* event)
{
    // Accepting stops the wheel from reaching the parent view behind the editor.
    event->accept();
}

void TextBlockEditor::adjustmentsOfScroll()
{
    // Starting from the base geometry every time keeps the growth from adding up over repeated
    // calls.
    QRect wanted = m_baseGeometry;
    if (m_textEdit->verticalScrollBar()->isVisible())
        wanted.setRight(wanted.right() + m_textEdit->verticalScrollBar()->width());
    if (m_textEdit->horizontalScrollBar()->isVisible())
        wanted.setBottom(wanted.bottom() + m_textEdit->horizontalScrollBar()->height());
    // Only a real change is applied, so the resize does not set off another round of this
    // adjustment.
    if (wanted != geometry())
        setGeometry(wanted);
}
