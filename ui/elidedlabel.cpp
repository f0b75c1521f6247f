/*
 * Shows plain or simple rich text and cuts it with an ellipsis when it is wider than the label.
 * The text is split into runs of plain and bold characters and measured with the label's font and
 * a bold copy of it. When too wide, it is shortened one character at a time until it fits, then
 * shown as rich text with the full plain text as the tooltip. All of this is redone when the text,
 * the size or the font changes.
 */
#include "ui/elidedlabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtMath>

#include <vector>

namespace {

const QChar Ellipsis(0x2026);

struct Run
{
    QString text;
    bool bold = false;
};

// The text as runs of plain and bold characters.
std::vector<Run> runsOf(const QString& text)
{
    // Text that does not look like markup stays one plain run. Otherwise only boldness survives
    // the parsing, and each later block is joined on by a single space.
    if (!Qt::mightBeRichText(text))
        return {Run{text, false}};
    QTextDocument document;
    document.setHtml(text);
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!runs.empty())
            runs.push_back(Run{QStringLiteral(" "), false});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                runs.push_back(Run{fragment.text(), fragment.charFormat().fontWeight() > QFont::Normal});
        }
    }
    return runs;
}

class RunMeasure
{
public:
    explicit RunMeasure(const QFont& font)
        : m_plain(font)
        , m_bold([&] {
            QFont bold(font);
            bold.setBold(true);
            return bold;
        }())
    {
    }
    qreal width(const std::vector<Run>& runs) const
    {
        qreal total = 0;
        for (const Run& run : runs)
            total += (run.bold ? m_bold : m_plain).horizontalAdvance(run.text);
        return total;
    }

private:
    QFontMetricsF m_plain;
    QFontMetricsF m_bold;
};

// The first `count` characters of the runs followed by the ellipsis.
std::vector<Run> cut(const std::vector<Run>& runs, int count)
{
    // For example, runs "ab" plain and "cde" bold with count 3 give "ab" and a bold "c…". Count 0
    // gives the ellipsis alone, as a plain run.
    std::vector<Run> kept;
    for (const Run& run : runs) {
        if (count <= 0)
            break;
        kept.push_back(Run{run.text.left(count), run.bold});
        count -= run.text.size();
    }
    if (kept.empty())
        kept.push_back(Run{QString(), false});
    // The ellipsis joins the last kept run, so it takes that run's weight.
    kept.back().text += Ellipsis;
    return kept;
}

QString htmlOf(const std::vector<Run>& runs)
{
    QString html;
    for (const Run& run : runs) {
        // Escaped so that a character such as < from the runs shows as itself under the rich-text
        // format.
        const QString escaped = run.text.toHtmlEscaped();
        html += run.bold ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return html;
}

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
}

void ElidedLabel::setText(const QString& text)
{
    m_fullText = text;
    updateShownText();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The hint asks for the full text's width, rounded up, while minimumSizeHint allows 1 pixel,
    // so layouts may shrink the label and leave it to elide.
    const int width = qCeil(RunMeasure(font()).width(runsOf(m_fullText))) + margins.left() + margins.right() + 2 * margin();
    return QSize(width, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(1, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateShownText();
}

void ElidedLabel::updateShownText()
{
    const std::vector<Run> runs = runsOf(m_fullText);
    const RunMeasure measure(font());
    const qreal available = contentsRect().width() - 2 * margin();
    if (measure.width(runs) <= available) {
        // Text that fits goes in as given, with AutoText, and the tooltip is cleared.
        setTextFormat(Qt::AutoText);
        QLabel::setText(m_fullText);
        setToolTip(QString());
        return;
    }
    int characters = 0;
    for (const Run& run : runs)
        characters += run.text.size();
    int kept = characters - 1;
    // The measured width includes the ellipsis. When nothing fits, kept reaches 0 and only the
    // ellipsis is shown.
    while (kept > 0 && measure.width(cut(runs, kept)) > available)
        --kept;
    setTextFormat(Qt::RichText);
    QLabel::setText(htmlOf(cut(runs, kept)));
    QString plain;
    for (const Run& run : runs)
        plain += run.text;
    setToolTip(plain);
}
