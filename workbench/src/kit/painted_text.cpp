/*
 * Paints a plain text in its own font and colour, either one row per text line (elided when too
 * wide) or wrapped to the width. linesFor breaks the text into start and length spans and caches
 * them in mutable members, keyed by the width they were broken for. invalidate drops that cache
 * and the cached natural width whenever the text or the line height changes, then asks for new
 * geometry and a repaint. The size hints, heightForWidth and lineCount all read through these
 * caches, and paintEvent draws only the spans crossing the exposed rectangle.
 */
#include "kit/painted_text.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace korvane {

PaintedText::PaintedText(const QFont& font, const QColor& color, Wrap wrap, QWidget* parent)
    : QWidget(parent)
    , m_font(font)
    , m_color(color)
    , m_wrap(wrap) {
    // PreWrap gets a preferred vertical policy and height-for-width, so a layout can give it the
    // height its wrapped rows need. None keeps a fixed height, the one its sizeHint gives.
    QSizePolicy policy(QSizePolicy::Preferred,
                       wrap == Wrap::PreWrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap == Wrap::PreWrap);
    setSizePolicy(policy);
}

void PaintedText::invalidate() {
    // -1 marks the natural width as unknown. -2 matches no key linesFor can produce (-1 for None,
    // 1 or more for PreWrap), so its next call always rebuilds the spans.
    m_natural = -1;
    m_linesWidth = -2;
    m_lines.clear();
    updateGeometry();
    update();
}

void PaintedText::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // The accessible name holds at most the first 200 characters.
    setAccessibleName(text.size() <= 200 ? text : text.left(200));
    invalidate();
}

void PaintedText::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    // Only a repaint is needed: neither the geometry nor the cached spans depend on the colour.
    update();
}

void PaintedText::setLineHeight(double px) {
    m_lineHeight = px;
    invalidate();
}

double PaintedText::lineHeight() const {
    // Zero or a negative value falls back to the font's own height.
    return m_lineHeight > 0 ? m_lineHeight : QFontMetricsF(m_font).height();
}

int PaintedText::naturalWidth() const {
    if (m_natural < 0) {
        const QFontMetricsF fm(m_font);
        double widest = 0;
        // The widest of the text's own lines split at '\n'. Empty text gives 0, so only the
        // margins remain.
        for (const QStringView line : QStringView(m_text).split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line.toString()));
        const QMargins m = contentsMargins();
        m_natural = static_cast<int>(std::ceil(widest)) + m.left() + m.right();
    }
    return m_natural;
}

const std::vector<PaintedText::Line>& PaintedText::linesFor(int textWidth) const {
    // None keys every call to -1, so its spans are built once per text whatever the width. PreWrap
    // clamps the width to at least 1, so a zero or negative width still yields a positive line
    // width and never collides with -1 or -2.
    const int key = m_wrap == Wrap::PreWrap ? std::max(textWidth, 1) : -1;
    if (key == m_linesWidth)
        return m_lines;
    m_linesWidth = key;
    m_lines.clear();
    const QFontMetricsF fm(m_font);
    qsizetype start = 0;
    // With <= the loop runs once for an empty text, giving one empty span, and a text ending in
    // '\n' gets an empty final span.
    while (start <= m_text.size()) {
        qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = m_text.size();
        const int length = static_cast<int>(end - start);
        // A line that fits is not laid out: the summaries of long bars are hundreds of lines.
        if (key < 0 || fm.horizontalAdvance(m_text.mid(start, length)) <= key) {
            m_lines.push_back({static_cast<int>(start), length});
        } else {
            QTextLayout layout(m_text.mid(start, length), m_font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // Each laid-out line gets the full width. textStart is relative to the substring,
                // so the line's own start is added back.
                line.setLineWidth(key);
                m_lines.push_back({static_cast<int>(start) + line.textStart(), line.textLength()});
            }
            layout.endLayout();
        }
        if (end == m_text.size())
            break;
        start = end + 1;
    }
    // A text ending with a line break (the summaries do) has no empty last line.
    if (m_lines.size() > 1 && m_text.endsWith(QLatin1Char('\n')))
        m_lines.pop_back();
    return m_lines;
}

int PaintedText::lineCount(int width) const {
    const QMargins m = contentsMargins();
    return static_cast<int>(linesFor(width - m.left() - m.right()).size());
}

int PaintedText::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const double h = lineHeight() * static_cast<double>(linesFor(width - m.left() - m.right()).size());
    return static_cast<int>(std::ceil(h)) + m.top() + m.bottom();
}

QSize PaintedText::sizeHint() const {
    const int w = naturalWidth();
    if (m_wrap == Wrap::PreWrap) {
        // At its natural width no line wraps: the lines are the text's own, counted without a
        // layout, and the lines cached for the width it has stay.
        qsizetype lines = m_text.count(QLatin1Char('\n')) + 1;
        if (lines > 1 && m_text.endsWith(QLatin1Char('\n')))
            --lines;
        const QMargins m = contentsMargins();
        return {w, static_cast<int>(std::ceil(lineHeight() * static_cast<double>(lines))) + m.top() +
                       m.bottom()};
    }
    return {w, heightForWidth(w)};
}

QSize PaintedText::minimumSizeHint() const {
    if (m_wrap == Wrap::PreWrap)
        return {0, heightForWidth(width() > 0 ? width() : naturalWidth())};
    return {0, sizeHint().height()};
}

void PaintedText::paintEvent(QPaintEvent* event) {
    const QRect box = contentsRect();
    const auto& lines = linesFor(box.width());
    const double lh = lineHeight();
    const QFontMetricsF fm(m_font);
    // Half the leading above the glyphs, as a line height does on the web.
    const double baseline = (lh - fm.height()) / 2 + fm.ascent();
    // For example, with rows of 20 px and an exposed rect from y 45 to 84, first = floor(2.25) = 2
    // and last = ceil(4.25) = 5, clamped to the last span.
    const int first = std::max(0, static_cast<int>(std::floor((event->rect().top() - box.top()) / lh)));
    const int last = std::min(static_cast<int>(lines.size()) - 1,
                              static_cast<int>(std::ceil((event->rect().bottom() + 1 - box.top()) / lh)));
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_color);
    for (int i = first; i <= last; ++i) {
        const Line& line = lines[static_cast<std::size_t>(i)];
        QString text = m_text.mid(line.start, line.length);
        // Only None elides. PreWrap spans were already broken to fit the width.
        if (m_wrap == Wrap::None && fm.horizontalAdvance(text) > box.width())
            text = fm.elidedText(text, Qt::ElideRight, box.width());
        p.drawText(QPointF(box.left(), box.top() + lh * i + baseline), text);
    }
}

} // namespace korvane
