/*
 * Stacks the visible child widgets top to bottom at full width, each as tall as its
 * height-for-width or its size hint, with a top margin before the first row and a fixed gap
 * between rows. heightForWidth caches the total for the last width asked. A layout request, or a
 * child added or removed, resets that cache. relayout runs on each resize and each layout request
 * and uses the same rowHeight as the measuring, so the placed rows add up to the reported height.
 */
#include <workbench/row_stack.h>

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

namespace korvane {
namespace {

int rowHeight(const QWidget* row, int width) {
    // A negative heightForWidth means the row has no height-for-width answer, so its size hint's
    // height is used instead.
    const int h = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
    return h >= 0 ? h : row->sizeHint().height();
}

} // namespace

RowStack::RowStack(int spacing, int topMargin, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_topMargin(topMargin) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QWidgetList RowStack::rows() const {
    QWidgetList list;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // isHidden checks only the child's own flag, so a child hidden through this widget alone
        // still counts.
        if (w && !w->isHidden())
            list.append(w);
    }
    return list;
}

int RowStack::heightForWidth(int width) const {
    if (width == m_cachedWidth)
        return m_cachedHeight;
    int height = 0;
    const QWidgetList list = rows();
    for (const QWidget* row : list)
        height += rowHeight(row, width);
    // For example, rows of 20, 30 and 40 with a margin of 8 and spacing of 6 give 90 + 8 + 12 =
    // 110; no rows give 0.
    if (!list.isEmpty())
        height += m_topMargin + m_spacing * (static_cast<int>(list.size()) - 1);
    m_cachedWidth = width;
    m_cachedHeight = height;
    return height;
}

QSize RowStack::sizeHint() const {
    int width = 0;
    for (const QWidget* row : rows())
        width = std::max(width, row->sizeHint().width());
    // The height is measured at the current width once the widget has one, and at the widest row's
    // hint before that.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize RowStack::minimumSizeHint() const {
    int width = 0;
    for (const QWidget* row : rows())
        width = std::max(width, row->minimumSizeHint().width());
    return {width, 0};
}

bool RowStack::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A row changed its size: lay the stack out again and tell the panel.
        m_cachedWidth = -1;
        relayout();
        updateGeometry();
        // The request is consumed here instead of going on to QWidget::event.
        return true;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        m_cachedWidth = -1;
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void RowStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void RowStack::relayout() {
    int y = 0;
    bool first = true;
    const int w = width();
    for (QWidget* row : rows()) {
        // Only the first row is preceded by the top margin; every later row is preceded by the
        // spacing.
        y += first ? m_topMargin : m_spacing;
        first = false;
        const int h = rowHeight(row, w);
        row->setGeometry(0, y, w, h);
        y += h;
    }
}

} // namespace korvane
