/*
 * Lays out and paints a bar's header: styled texts, optionally followed by a child widget, flowed
 * into lines whose items are spread to both ends. arrange() is the only source of positions;
 * heightForWidth, the size hints, the trailing widget's placement and painting all call it, so
 * they agree. Text sizes are measured once per setItems into m_sizes, while the widget's size hint
 * is read afresh each time.
 */
#include "drawing/bar_header.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <report/theme.h>
#include "kit/style.h"

namespace korvane {
namespace {

// GAP separates items on a line and separates lines from each other; the two spaces become the top
// and bottom contents margins.
constexpr int GAP = 10;
constexpr int SPACE_ABOVE = 16;
constexpr int SPACE_BELOW = 6;
constexpr int WRAP_FLAGS = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

BarHeader::BarHeader(QWidget* parent)
    : QWidget(parent) {
    // The height is fixed by heightForWidth, so the header grows as its items wrap onto more
    // lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setContentsMargins(0, SPACE_ABOVE, 0, SPACE_BELOW);
}

void BarHeader::setBar(const QString& name, const QString& meta) {
    static const QFont nameFont = themeFont(13.5, false, 700);
    static const QFont metaFont = themeFont(12, true);
    setItems({{name, nameFont, themeColor(theme::TEXT)}, {meta, metaFont, themeColor(theme::MUTED)}});
}

void BarHeader::setItems(std::vector<Item> items) {
    m_items = std::move(items);
    m_sizes.clear();
    QStringList names = texts();
    setAccessibleName(names.join(QLatin1Char(' ')));
    updateGeometry();
    placeTrailing();
    update();
}

void BarHeader::setTrailingWidget(QWidget* widget) {
    m_trailing = widget;
    if (widget)
        widget->setParent(this);
    updateGeometry();
    placeTrailing();
}

QStringList BarHeader::texts() const {
    QStringList list;
    for (const Item& item : m_items)
        list.append(item.text);
    return list;
}

std::vector<QSize> BarHeader::itemSizes() const {
    // The cache is valid while it holds one size per item: each text's one-line advance and its
    // font height.
    if (m_sizes.size() != m_items.size()) {
        m_sizes.clear();
        for (const Item& item : m_items) {
            const QFontMetrics fm(item.font);
            m_sizes.emplace_back(fm.horizontalAdvance(item.text), fm.height());
        }
    }
    std::vector<QSize> sizes = m_sizes;
    if (m_trailing)
        sizes.push_back(m_trailing->sizeHint());
    return sizes;
}

std::vector<QRect> BarHeader::arrange(int width, int* height) const {
    const QMargins m = contentsMargins();
    // The width is at least 1, so a header narrower than its margins still has a width to wrap
    // into.
    const int inner = std::max(1, width - m.left() - m.right());
    std::vector<QSize> sizes = itemSizes();
    // A text wider than the whole line takes a line of its own and wraps there.
    for (std::size_t k = 0; k < m_items.size(); ++k) {
        if (sizes[k].width() > inner) {
            const QFontMetrics fm(m_items[k].font);
            sizes[k] = QSize(
                inner, fm.boundingRect(QRect(0, 0, inner, 100000), WRAP_FLAGS, m_items[k].text).height());
        }
    }
    if (m_trailing && !sizes.empty())
        sizes.back().setWidth(std::min(sizes.back().width(), inner));
    std::vector<QRect> rects(sizes.size());
    int y = m.top();
    std::size_t i = 0;
    while (i < sizes.size()) {
        // Fill a line, then spread its items to both ends.
        std::size_t end = i;
        int used = 0;
        int lineHeight = 0;
        while (end < sizes.size()) {
            // Take widths 200, 150 and 300 in an inner width of 600. The first two use 200+10+150
            // = 360, and the third would need 670, so the line ends after two. A line's first item
            // is always taken, however wide it is.
            const int next = used + (end > i ? GAP : 0) + sizes[end].width();
            if (end > i && next > inner)
                break;
            used = next;
            lineHeight = std::max(lineHeight, sizes[end].height());
            ++end;
        }
        const std::size_t count = end - i;
        // spare spreads the leftover width over the gaps. With 240 left over and two items, the
        // second is pushed to end at the right edge; a lone item gets no spread.
        const double spare =
            count > 1 ? static_cast<double>(inner - used) / static_cast<double>(count - 1) : 0;
        double x = m.left();
        // The save button keeps to the right end, also on a line of its own.
        if (count == 1 && m_trailing && end == sizes.size())
            x += inner - sizes[i].width();
        for (std::size_t k = i; k < end; ++k) {
            const QSize& size = sizes[k];
            rects[k] = QRect(static_cast<int>(std::lround(x)), y + (lineHeight - size.height()) / 2,
                             size.width(), size.height());
            x += size.width() + GAP + spare;
        }
        y += lineHeight;
        i = end;
        if (i < sizes.size())
            y += GAP;
    }
    if (height)
        *height = y + m.bottom();
    return rects;
}

int BarHeader::heightForWidth(int width) const {
    int h = 0;
    arrange(width, &h);
    return h;
}

QSize BarHeader::sizeHint() const {
    int w = 0;
    for (const QSize& s : itemSizes())
        w += s.width() + GAP;
    // This is the width of everything on one line, with GAP between items.
    w = std::max(0, w - GAP);
    return {w, heightForWidth(w)};
}

QSize BarHeader::minimumSizeHint() const {
    // The height at the current width, so the header is never shorter than its wrapped lines.
    return {0, heightForWidth(width())};
}

void BarHeader::placeTrailing() {
    if (!m_trailing)
        return;
    const std::vector<QRect> rects = arrange(width());
    // The trailing widget's rect is the last one arrange returns.
    m_trailing->setGeometry(rects.back());
}

void BarHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTrailing();
}

void BarHeader::paintEvent(QPaintEvent*) {
    const std::vector<QRect> rects = arrange(width());
    QPainter p(this);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        p.setFont(item.font);
        p.setPen(item.color);
        // Only a text given more than one line wraps; one that fits is never broken by rounding.
        const bool wraps = rects[i].height() > QFontMetrics(item.font).height();
        p.drawText(wraps ? QRect(rects[i]) : rects[i].adjusted(0, 0, 100, 0),
                   wraps ? WRAP_FLAGS : int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine), item.text);
    }
}

} // namespace korvane
