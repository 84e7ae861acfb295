/*
 * Lays items out left to right in lines that wrap when the next item would pass the available
 * width; the items of each line align on its bottom edge. One routine, arrange, both measures and
 * places. heightForWidth runs it without moving anything to learn the height, and setGeometry runs
 * it with the real rectangle and sets each item's geometry. One item may be marked as pushed
 * right, so that it and the items after it take the line's unused width before them.
 */
#include "kit/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace korvane {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items and deletes them here; the widgets themselves stay with their
    // parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

void FlowLayout::addWidgetPushedRight(QWidget* widget) {
    // Reparents the widget as addWidget would. Only the last widget added this way is remembered
    // as the pushed one.
    addChildWidget(widget);
    m_pushedRight = new QWidgetItem(widget);
    addItem(m_pushedRight);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // The widest and tallest single item minimum: wrapping can put each item on a line of its own,
    // so no item needs to share a line.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // The hint is every visible item on one line: widths summed with spacing between them, heights
    // taken at their maximum.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width ? m_hSpacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    // An item narrower than its wish takes the height it needs at the width it gets.
    const auto sizeOf = [&area](const QLayoutItem* item) {
        const QSize hint = item->sizeHint();
        // Width is clamped to the area and never negative: a 300 px hint in a 200 px area gets 200
        // and, with height-for-width, its height at 200.
        const int w = std::min(hint.width(), std::max(area.width(), 0));
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : hint.height();
        return QSize(w, h);
    };
    int y = area.y();
    QList<std::pair<QLayoutItem*, QSize>> line;
    int lineWidth = 0;
    int lineHeight = 0;
    const auto flush = [&] {
        if (line.isEmpty())
            return;
        if (apply) {
            int x = area.x();
            for (const auto& [item, size] : line) {
                // The pushed item and those after it shift by the line's unused width: a 320 px
                // line in a 500 px area moves them 180 px, so the line ends at the right edge.
                if (item == m_pushedRight)
                    x += std::max(0, area.width() - lineWidth);
                // Items stand on the line's bottom edge.
                item->setGeometry(QRect(QPoint(x, y + lineHeight - size.height()), size));
                x += size.width() + m_hSpacing;
            }
        }
        y += lineHeight + m_vSpacing;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = sizeOf(item);
        // A line breaks only when it already holds something, so an item wider than the area still
        // gets a line of its own.
        if (!line.isEmpty() && lineWidth + m_hSpacing + size.width() > area.width())
            flush();
        lineWidth += (line.isEmpty() ? 0 : m_hSpacing) + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.append({item, size});
    }
    // Taken before the last flush empties the line; with no visible items the height is just the
    // margins.
    const bool any = y != area.y() || !line.isEmpty();
    flush();
    // y has passed the last line plus one trailing spacing, which is taken back: two 30 px lines
    // with 12 px spacing leave y at 84 from the top, and used = 72.
    const int used = any ? y - m_vSpacing - area.y() : 0;
    return used + m.top() + m.bottom();
}

} // namespace korvane
