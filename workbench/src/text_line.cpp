/*
 * A widget that paints one text, optionally after a small rounded colour square, and breaks it
 * over several lines when a wrap mode is set and the width is too small. The text's advance and
 * the last height for a width are cached, and invalidate() clears both and asks for a new layout,
 * so any change to the text, the font or the square's presence goes through it. heightForWidth()
 * and paintEvent() break lines the same way: the first line is narrowed by the indent, and later
 * lines start at the left edge.
 */
#include <workbench/text_line.h>

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// The square's side in pixels; with SWATCH_GAP the text indent is 16 with a square and 0 without.
constexpr int SWATCH = 10;
constexpr int SWATCH_GAP = 6;

} // namespace

TextLine::TextLine(QWidget* parent, Wrap wrap)
    : QWidget(parent)
    , m_wrap(wrap) {
    // Preferred height: a fixed one would cap a wrapped text at its one-line hint.
    QSizePolicy policy(wrap == Wrap::None ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                       wrap == Wrap::None ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only when this is set, so without it a wrapping line would keep
    // its one-line height.
    policy.setHeightForWidth(wrap != Wrap::None);
    setSizePolicy(policy);
}

void TextLine::invalidate() {
    // -1 marks both caches empty; advance() and heightForWidth() refill them on their next call.
    m_advance = -1;
    m_cachedWidth = -1;
    updateGeometry();
    update();
}

void TextLine::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void TextLine::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TextLine::setSwatch(const QColor& color) {
    if (color == m_swatch)
        return;
    // Only the square appearing or vanishing moves the text (indent 0 ↔ 16), so only that needs a
    // new size; a recoloured square just repaints.
    const bool geometry = color.isValid() != m_swatch.isValid();
    m_swatch = color;
    if (geometry)
        invalidate();
    else
        update();
}

int TextLine::textIndent() const {
    return m_swatch.isValid() ? SWATCH + SWATCH_GAP : 0;
}

int TextLine::advance() const {
    // Rounded up, so a text 41.3 px wide asks for 42 px, not 41.
    if (m_advance < 0)
        m_advance = static_cast<int>(std::ceil(fontMetrics().horizontalAdvance(m_text)));
    return m_advance;
}

int TextLine::heightForWidth(int width) const {
    if (width == m_cachedWidth)
        return m_cachedHeight;
    const int lineHeight = fontMetrics().height();
    int height = lineHeight;
    // Most lines fit: only a line too long for the width is laid out in full.
    if (m_wrap != Wrap::None && textIndent() + advance() > width) {
        QTextLayout layout(m_text, font());
        QTextOption option;
        option.setWrapMode(m_wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                                    : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal h = 0;
        for (bool first = true;; first = false) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Keeps the width at least 1 when the indent takes it all, e.g. width 12 with a 16 px
            // indent.
            line.setLineWidth(std::max(1, width - (first ? textIndent() : 0)));
            h += line.height();
        }
        layout.endLayout();
        // Never less than one font line, whatever the layout returned.
        height = std::max(static_cast<int>(std::ceil(h)), lineHeight);
    }
    m_cachedWidth = width;
    m_cachedHeight = height;
    return height;
}

QSize TextLine::sizeHint() const {
    return {textIndent() + advance(), fontMetrics().height()};
}

QSize TextLine::minimumSizeHint() const {
    if (m_wrap == Wrap::None)
        return sizeHint();
    // A wrapping line may shrink to its indent plus 20 px, far below its one-line advance.
    return {textIndent() + 20, fontMetrics().height()};
}

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int indent = textIndent();
    if (m_swatch.isValid()) {
        // Centred on the first line, as an inline block sits on the text's middle.
        painter.setRenderHint(QPainter::Antialiasing);
        // The square is centred on the first line: with a font height of 17, top = (17 − 10) / 2 =
        // 3.5.
        const qreal top = (fontMetrics().height() - SWATCH) / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_swatch);
        painter.drawRoundedRect(QRectF(0, top, SWATCH, SWATCH), 2, 2);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    // The same fit test as heightForWidth(), so a text given one line's height is also drawn on
    // one line.
    if (m_wrap == Wrap::None || indent + advance() <= width()) {
        painter.drawText(QPointF(indent, fontMetrics().ascent()), m_text);
        return;
    }
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(m_wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        const int x = first ? indent : 0;
        line.setLineWidth(std::max(1, width() - x));
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}

void TextLine::changeEvent(QEvent* event) {
    // A new font changes the advance and the line heights, so both caches go.
    if (event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

} // namespace korvane
