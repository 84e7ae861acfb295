/*
 * Lays out a column of m_count blocks of varying height but builds widgets (boxes) only for blocks
 * in or near the view of an enclosing QScrollArea, reusing the boxes through m_slots. Heights
 * start from estimateHeights and are replaced by each box's real heightForWidth once it is built.
 * Per-width measures, with running sums for the tops, are cached for a few widths. placeBlocks
 * does the work; it runs on show, resize, scroll-bar changes and reset, and from a zero-interval
 * timer that builds the blocks around the view one per event-loop turn. makeBox, fillBox,
 * releaseBox and estimateHeights supply the boxes and the estimates; boxPlaced and chainTabs do
 * nothing here.
 */
#include "kit/block_column.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace korvane {
namespace {

// Widths whose heights are kept: a layout pass asks at a few.
constexpr std::size_t MEASURED_WIDTHS = 4;

} // namespace

BlockColumn::BlockColumn(std::size_t spareBlocks, QWidget* parent)
    : QWidget(parent)
    , m_spareBlocks(spareBlocks) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    // A fixed vertical policy with height-for-width, so layouts give the column exactly its
    // measured height.
    setSizePolicy(policy);
    m_more.setSingleShot(true);
    // A zero interval fires on the next event-loop turn.
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, &BlockColumn::placeBlocks);
}

BlockColumn::~BlockColumn() = default;

void BlockColumn::boxPlaced(QWidget*, int, bool) {}

void BlockColumn::chainTabs(QWidget*, QWidget*) {}

// A negative count becomes 0. Slots past the new count are released; the others are marked stale
// so they get refilled. The cached measures are dropped because the heights belong to the old
// data.
void BlockColumn::reset(int count) {
    m_count = std::max(count, 0);
    for (Slot& s : m_slots) {
        if (s.index >= m_count)
            release(s);
        else if (s.index >= 0)
            s.stale = true;
    }
    m_measures.clear();
    placeBlocks();
    updateGeometry();
}

QWidget* BlockColumn::builtBox(int index) const {
    if (index < 0 || index >= m_count)
        return nullptr;
    for (const Slot& s : m_slots) {
        // Stale boxes are not returned, because they still show the old data.
        if (s.index == index && !s.stale)
            return s.box;
    }
    return nullptr;
}

QRect BlockColumn::blockRect(int index) const {
    if (index < 0 || index >= m_count)
        return {};
    const Measure& m = measure(width());
    const auto i = static_cast<std::size_t>(index);
    // For blocks not yet built, the height here may still be an estimate.
    return {0, m.tops[i], width(), m.heights[i]};
}

void BlockColumn::fill(Slot& s, int index) {
    // fresh becomes true when the slot takes a new index and stays true until placeBlocks passes
    // it to boxPlaced. Polishing first lets heightForWidth take the style into account.
    s.fresh = s.fresh || s.index != index;
    fillBox(s.box, index);
    s.index = index;
    s.stale = false;
    s.box->ensurePolished();
}

void BlockColumn::release(Slot& s) {
    if (s.index >= 0)
        releaseBox(s.box, s.index);
    s.index = -1;
    s.stale = false;
    s.fresh = false;
    s.box->hide();
}

const BlockColumn::Measure& BlockColumn::measure(int width) const {
    for (const Measure& m : m_measures) {
        if (m.width == width)
            return m;
    }
    // When the cache is full, the oldest width is evicted.
    if (m_measures.size() >= MEASURED_WIDTHS)
        m_measures.erase(m_measures.begin());
    Measure m;
    m.width = width;
    if (m_count > 0) {
        m.heights = estimateHeights(width);
        // The estimate is padded or cut to m_count, and then built, non-stale boxes overwrite it
        // with their real heights.
        m.heights.resize(static_cast<std::size_t>(m_count), 0);
        for (const Slot& s : m_slots) {
            if (s.index >= 0 && !s.stale)
                m.heights[static_cast<std::size_t>(s.index)] = s.box->heightForWidth(width);
        }
    }
    // tops has one more entry than heights, and its last entry is the total. For example, heights
    // 30, 50 and 20 give tops 0, 30, 80 and 100.
    m.tops.assign(m.heights.size() + 1, 0);
    for (std::size_t i = 0; i < m.heights.size(); ++i)
        m.tops[i + 1] = m.tops[i] + m.heights[i];
    m_measures.push_back(std::move(m));
    return m_measures.back();
}

int BlockColumn::heightForWidth(int width) const {
    return m_count > 0 ? measure(width).tops.back() : 0;
}

QSize BlockColumn::sizeHint() const {
    // A fallback width for a column that has not been sized yet.
    const int w = width() > 0 ? width() : 720;
    return {w, heightForWidth(w)};
}

QSize BlockColumn::minimumSizeHint() const {
    return {0, 0};
}

void BlockColumn::findScrollArea() {
    QScrollArea* area = nullptr;
    for (QWidget* p = parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea*>(p);
    if (area == m_area)
        return;
    // The old scroll bar's connections are dropped, so scrolling an area the column has left no
    // longer triggers placement.
    if (m_area)
        disconnect(m_area->verticalScrollBar(), nullptr, this, nullptr);
    m_area = area;
    if (m_area) {
        connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &BlockColumn::placeBlocks);
        connect(m_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &BlockColumn::placeBlocks);
    }
}

// What is in view of the column; the whole widget when it stands in no scroll area.
QRect BlockColumn::visibleRect() const {
    // Checks that the column actually sits inside the viewport, not merely under the scroll area.
    if (!m_area || !m_area->viewport()->isAncestorOf(this))
        return rect();
    const QWidget* viewport = m_area->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()) & rect();
}

// What is in view, half a screen above it and a screen below.
QRect BlockColumn::wantedRect() const {
    if (!m_area || !m_area->viewport()->isAncestorOf(this))
        return rect();
    const QWidget* viewport = m_area->viewport();
    const QRect view(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    // For example, a 600 px viewport showing column y 1000 to 1599 gives y 700 to 2199, clipped to
    // the column.
    return view.adjusted(0, -viewport->height() / 2, 0, viewport->height()) & rect();
}

void BlockColumn::placeBlocks() {
    // m_placing blocks re-entry, since showing and moving boxes can send resize or scroll signals
    // back into placeBlocks.
    if (m_placing || width() <= 0 || !isVisible())
        return;
    m_placing = true;
    const int w = width();
    // Makes sure an entry for this width exists; the loop then finds it again as non-const, so its
    // heights can be corrected.
    measure(w);
    Measure* found = nullptr;
    for (Measure& each : m_measures) {
        if (each.width == w)
            found = &each;
    }
    Measure& m = *found;
    // The blocks in view are built now; those around them one at a time, an event-loop turn
    // apart, so that a jump far down never builds a screenful or two at once.
    const auto blocksIn = [&](const QRect& r) {
        if (r.isEmpty() || m_count == 0)
            return std::pair{0, -1};
        const auto top = std::upper_bound(m.tops.begin(), m.tops.end(), r.top());
        const auto bottom = std::lower_bound(m.tops.begin(), m.tops.end(), r.bottom() + 1);
        return std::pair{std::clamp(static_cast<int>(top - m.tops.begin()) - 1, 0, m_count - 1),
                         std::clamp(static_cast<int>(bottom - m.tops.begin()) - 1, -1, m_count - 1)};
    };
    const auto [inFirst, inLast] = blocksIn(visibleRect());
    const auto [first, last] = blocksIn(wantedRect());
    const QWidget* focus = QApplication::focusWidget();
    // A box holding keyboard focus is kept even out of range, so that editing in it is not cut
    // off.
    const auto holdsFocus = [focus](const Slot& s) { return focus && s.box->isAncestorOf(focus); };
    for (Slot& s : m_slots) {
        const bool keep = s.index >= first && s.index <= last;
        if (s.index >= 0 && !keep && !holdsFocus(s))
            release(s);
    }
    bool moved = false;
    bool aroundLeft = false;
    bool builtAround = false;
    for (int index = first; index <= last; ++index) {
        const bool around = index < inFirst || index > inLast;
        Slot* slot = nullptr;
        Slot* spare = nullptr;
        for (Slot& s : m_slots) {
            if (s.index == index)
                slot = &s;
            else if (s.index < 0 && !spare)
                spare = &s;
        }
        // Blocks in view are always built. Of the blocks around the view, only one per pass is
        // built or refilled; the rest are left for the timer.
        if (around && (!slot || slot->stale)) {
            if (builtAround) {
                aroundLeft = true;
                continue;
            }
            builtAround = true;
        }
        if (!slot) {
            if (!spare) {
                m_slots.push_back({makeBox(), -1, false, false});
                spare = &m_slots.back();
            }
            slot = spare;
        }
        if (slot->index != index || slot->stale)
            fill(*slot, index);
        const auto i = static_cast<std::size_t>(index);
        const int h = slot->box->heightForWidth(w);
        // A real height that differs from the cached one shifts every block below it, so the tops
        // are recomputed once after the loop. Only the measure for the current width is corrected.
        if (h != m.heights[i]) {
            m.heights[i] = h;
            moved = true;
        }
    }
    if (moved) {
        for (std::size_t i = 0; i < m.heights.size(); ++i)
            m.tops[i + 1] = m.tops[i] + m.heights[i];
    }
    // The boxes in block order, for their places and for the Tab order of their parts.
    std::vector<Slot*> shown;
    for (Slot& s : m_slots) {
        if (s.index >= 0)
            shown.push_back(&s);
    }
    std::sort(shown.begin(), shown.end(), [](const Slot* a, const Slot* b) { return a->index < b->index; });
    for (std::size_t k = 0; k < shown.size(); ++k) {
        Slot& s = *shown[k];
        const auto i = static_cast<std::size_t>(s.index);
        // A stale box that was kept for its focus is refilled, so it shows the current data.
        if (s.stale && holdsFocus(s))
            fill(s, s.index); // kept for the focus it holds
        s.box->setGeometry(0, m.tops[i], w, m.heights[i]);
        s.box->show();
        // Passes whether the box has just taken a new index, and clears that flag.
        boxPlaced(s.box, s.index, std::exchange(s.fresh, false));
        if (k > 0)
            chainTabs(shown[k - 1]->box, s.box);
    }
    // A column that shrank a lot lets go of the boxes it no longer needs.
    std::size_t free = 0;
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (it->index < 0 && ++free > m_spareBlocks) {
            delete it->box;
            it = m_slots.erase(it);
        } else {
            ++it;
        }
    }
    // Cleared before updateGeometry, so that placement can run again from the resulting relayout.
    m_placing = false;
    if (moved)
        updateGeometry();
    if (aroundLeft)
        m_more.start();
}

bool BlockColumn::event(QEvent* event) {
    // A reparented column may now sit in a different scroll area, or in none.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        findScrollArea();
        if (event->type() == QEvent::Show)
            placeBlocks();
    }
    return QWidget::event(event);
}

void BlockColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width needs a new measure and new placement.
    placeBlocks();
}

} // namespace korvane
