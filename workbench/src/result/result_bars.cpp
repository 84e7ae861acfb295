#include "result/result_bars.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

#include <core/text/text.h>
#include <report/check_svg.h>
#include <report/preview_stats.h>
#include <report/result_texts.h>
#include <report/theme.h>
#include "drawing/bar_header.h"
#include "drawing/drawing_view.h"
#include "kit/inline_message.h"
#include "kit/painted_text.h"
#include "kit/qt_text.h"
#include "kit/row_button.h"
#include "kit/style.h"

namespace korvane {
namespace {

// Widths whose heights are kept: a layout pass asks at a few.
constexpr std::size_t MEASURED_WIDTHS = 4;

constexpr double SUMMARY_SIZE = 12.5;
constexpr double SUMMARY_LINE_HEIGHT = 1.6;
// Blocks kept for reuse beyond those in view.
constexpr std::size_t SPARE_BLOCKS = 4;

const QFont& nameFont() {
    static const QFont font = themeFont(13.5, false, 700);
    return font;
}

const QFont& metaFont() {
    static const QFont font = themeFont(12, true);
    return font;
}

} // namespace

ResultBars::ResultBars(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("resultBars"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The probe stands hidden among the blocks, so that the panel's style reaches it as it
    // reaches them.
    m_probe = makeBlock(this);
    m_probe.box->hide();
    m_more.setSingleShot(true);
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, &ResultBars::placeBlocks);
}

ResultBars::~ResultBars() = default;

ResultBars::Block ResultBars::makeBlock(QWidget* parent) {
    Block b;
    b.box = new QWidget(parent);
    auto* layout = new QVBoxLayout(b.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    b.header = new BarHeader(b.box);
    b.save = new RowButton(RowButton::Kind::Small, QStringLiteral("Enregistrer"), b.header);
    b.save->setObjectName(QStringLiteral("saveBar"));
    b.header->setTrailingWidget(b.save);
    QWidget* box = b.box;
    connect(b.save, &RowButton::clicked, this, [this, box] {
        for (const Block& block : m_blocks) {
            if (block.box == box && block.bar >= 0)
                emit saveBarRequested(block.bar);
        }
    });
    layout->addWidget(b.header);

    // Monospaced, line breaks and runs of spaces kept, long lines wrapped; 8 px above it
    // (the header's 6 px below are part of them).
    b.summary = new PaintedText(themeFont(SUMMARY_SIZE, true), themeColor(theme::TEXT),
                                PaintedText::Wrap::PreWrap, b.box);
    b.summary->setLineHeight(SUMMARY_SIZE * SUMMARY_LINE_HEIGHT);
    b.summary->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(b.summary);

    b.verification = new InlineMessage(QStringLiteral("barCheck"), b.box);
    layout->addWidget(b.verification);

    auto* title =
        new PaintedText(themeFont(13, false, 600), themeColor(theme::MUTED), PaintedText::Wrap::None, b.box);
    title->setText(QStringLiteral("Vérification visuelle"));
    title->setContentsMargins(0, 18, 0, 6);
    layout->addWidget(title);

    b.view = new DrawingView(b.box);
    b.view->setAccessibleName(QStringLiteral("Vérification du fichier fusionné"));
    layout->addWidget(b.view);
    return b;
}

void ResultBars::setResult(std::shared_ptr<const MergeResult> shown, Unit unit, int baseWidth, double zoom,
                           bool canSave) {
    m_result = std::move(shown);
    const MergeResult& result = *m_result;
    m_unit = unit;
    m_baseWidth = baseWidth;
    m_zoom = zoom;
    m_canSave = canSave;
    const std::size_t count = result.bars.size();
    m_lanes.assign(count, 0);
    m_summaryLines.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        const MergedBar& bar = result.bars[i];
        m_lanes[i] = static_cast<int>(laneOrder(collectFaces(bar.check.parsed)).size());
        for (const QString& line : qs(barSummary(bar, result.kerf, unit)).split(QLatin1Char('\n')))
            m_summaryLines[i].push_back(static_cast<int>(line.size()));
    }
    m_scrollX.resize(count, 0);
    for (Block& b : m_blocks) {
        if (b.bar >= static_cast<int>(count))
            release(b);
        else if (b.bar >= 0)
            b.stale = true;
    }
    m_measures.clear();
    placeBlocks();
    updateGeometry();
}

void ResultBars::clear() {
    for (Block& b : m_blocks)
        release(b);
    m_result.reset();
    m_lanes.clear();
    m_summaryLines.clear();
    m_scrollX.clear();
    m_measures.clear();
    updateGeometry();
}

const ResultBars::Block* ResultBars::built(int bar) const {
    if (bar < 0 || bar >= barCount())
        return nullptr;
    for (const Block& b : m_blocks) {
        if (b.bar == bar && !b.stale)
            return &b;
    }
    return nullptr;
}

BarHeader* ResultBars::barHeader(int bar) const {
    const Block* b = built(bar);
    return b ? b->header : nullptr;
}
RowButton* ResultBars::saveButton(int bar) const {
    const Block* b = built(bar);
    return b ? b->save : nullptr;
}
PaintedText* ResultBars::summary(int bar) const {
    const Block* b = built(bar);
    return b ? b->summary : nullptr;
}
InlineMessage* ResultBars::verification(int bar) const {
    const Block* b = built(bar);
    return b ? b->verification : nullptr;
}
DrawingView* ResultBars::faceView(int bar) const {
    const Block* b = built(bar);
    return b ? b->view : nullptr;
}

QRect ResultBars::barRect(int bar) const {
    if (bar < 0 || bar >= barCount())
        return {};
    const Measure& m = measure(width());
    const auto i = static_cast<std::size_t>(bar);
    return {0, m.tops[i], width(), m.heights[i]};
}

// The texts of a block: header, save button, summary and verification box.
void ResultBars::fillTexts(const Block& b, int index) const {
    const MergedBar& bar = m_result->bars[static_cast<std::size_t>(index)];
    b.header->setItems({{qs(bar.fileName), nameFont(), themeColor(theme::TEXT)},
                        {qs(barMeta(bar, m_result->stock, m_unit)), metaFont(), themeColor(theme::MUTED)}});
    b.save->setEnabled(m_canSave);
    b.save->setAccessibleName(QStringLiteral("Enregistrer ") + qs(bar.fileName));
    b.summary->setText(qs(barSummary(bar, m_result->kerf, m_unit)));
    // The texts recorded by the merge run, in the unit it ran in.
    const std::vector<std::string> lines = verificationLines(bar.check);
    if (bar.check.warns.empty()) {
        b.verification->show(InlineMessage::Look::Ok, qs(lines.front()), {});
    } else {
        QStringList items;
        for (const std::string& w : bar.check.warns)
            items.append(qs(w));
        b.verification->show(InlineMessage::Look::Warning, qs(lines.front()), items);
    }
}

void ResultBars::fill(Block& b, int index) {
    fillTexts(b, index);
    const MergedBar& bar = m_result->bars[static_cast<std::size_t>(index)];
    CheckLayout layout = checkLayout(bar, m_baseWidth, m_zoom);
    if (layout.empty())
        b.view->setParagraph(qs(std::string(NO_DRAWING_TEXT)));
    else
        b.view->setDrawing(checkDrawing(std::move(layout)));
    b.bar = index;
    b.stale = false;
    b.box->ensurePolished();
}

void ResultBars::release(Block& b) {
    if (b.bar >= 0 && static_cast<std::size_t>(b.bar) < m_scrollX.size())
        m_scrollX[static_cast<std::size_t>(b.bar)] = b.view->scrollX();
    b.bar = -1;
    b.stale = false;
    b.box->hide();
    b.view->clear();
}

int ResultBars::drawingHeight(int index, int width) const {
    const int lanes = m_lanes[static_cast<std::size_t>(index)];
    if (lanes == 0)
        return DrawingView::heightFor({}, width);
    const double w = roundHalfUp(std::max(static_cast<double>(m_baseWidth), 300.0) * m_zoom);
    const double h = CHECK_TOP + lanes * (CHECK_LANE_HEIGHT + CHECK_LANE_GAP) + 4;
    return DrawingView::heightFor({static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))}, width);
}

// The summary's height from its lines' lengths alone: monospaced lines wrapped at the
// width, without looking for word boundaries.
int ResultBars::summaryEstimate(int index, int width) const {
    const PaintedText* summary = m_probe.summary;
    const QMargins margins = summary->contentsMargins();
    const double charWidth = QFontMetricsF(summary->textFont()).horizontalAdvance(QLatin1Char('0'));
    const int perLine =
        std::max(1, static_cast<int>((width - margins.left() - margins.right()) / std::max(charWidth, 1.0)));
    int lines = 0;
    for (int length : m_summaryLines[static_cast<std::size_t>(index)])
        lines += std::max(1, (length + perLine - 1) / perLine);
    return static_cast<int>(std::ceil(summary->lineHeight() * lines)) + margins.top() + margins.bottom();
}

// Heights are estimated from one bar measured with the probe at this width: the others
// differ from it by their summaries, their verification lists and their drawings. A wrong
// guess is put right when the block is built.
const ResultBars::Measure& ResultBars::measure(int width) const {
    for (const Measure& m : m_measures) {
        if (m.width == width)
            return m;
    }
    if (m_measures.size() >= MEASURED_WIDTHS)
        m_measures.erase(m_measures.begin());
    Measure m;
    m.width = width;
    const int count = barCount();
    if (count > 0) {
        fillTexts(m_probe, 0);
        m_probe.box->ensurePolished();
        const auto listExtra = [this](int index) {
            const std::size_t warns = m_result->bars[static_cast<std::size_t>(index)].check.warns.size();
            return warns == 0 ? 0 : static_cast<int>(warns) * m_probe.summary->fontMetrics().height();
        };
        const int base = m_probe.box->heightForWidth(width) - m_probe.view->heightForWidth(width) -
                         summaryEstimate(0, width) - listExtra(0);
        m.heights.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Block* b = built(i);
            m.heights[static_cast<std::size_t>(i)] =
                b ? b->box->heightForWidth(width)
                  : base + summaryEstimate(i, width) + listExtra(i) + drawingHeight(i, width);
        }
    }
    m.tops.assign(static_cast<std::size_t>(count) + 1, 0);
    for (std::size_t i = 0; i < m.heights.size(); ++i)
        m.tops[i + 1] = m.tops[i] + m.heights[i];
    m_measures.push_back(std::move(m));
    return m_measures.back();
}

int ResultBars::totalHeight(int width) const {
    if (!m_result)
        return 0;
    return measure(width).tops.back();
}

int ResultBars::heightForWidth(int width) const {
    return totalHeight(width);
}

QSize ResultBars::sizeHint() const {
    const int w = width() > 0 ? width() : 720;
    return {w, totalHeight(w)};
}

QSize ResultBars::minimumSizeHint() const {
    return {0, 0};
}

void ResultBars::findScrollArea() {
    QScrollArea* area = nullptr;
    for (QWidget* p = parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea*>(p);
    if (area == m_area)
        return;
    if (m_area)
        disconnect(m_area->verticalScrollBar(), nullptr, this, nullptr);
    m_area = area;
    if (m_area) {
        connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ResultBars::placeBlocks);
        connect(m_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ResultBars::placeBlocks);
    }
}

// What is in view of the column; the whole widget when it stands in no scroll area.
QRect ResultBars::visibleRect() const {
    if (!m_area || !m_area->viewport()->isAncestorOf(this))
        return rect();
    const QWidget* viewport = m_area->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()) & rect();
}

// What is in view, half a screen above it and a screen below.
QRect ResultBars::wantedRect() const {
    if (!m_area || !m_area->viewport()->isAncestorOf(this))
        return rect();
    const QWidget* viewport = m_area->viewport();
    const QRect view(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return view.adjusted(0, -viewport->height() / 2, 0, viewport->height()) & rect();
}

void ResultBars::placeBlocks() {
    if (!m_result || m_placing || width() <= 0 || !isVisible())
        return;
    m_placing = true;
    const int w = width();
    measure(w);
    Measure* found = nullptr;
    for (Measure& each : m_measures) {
        if (each.width == w)
            found = &each;
    }
    Measure& m = *found;
    // The bars in view are built now; those around them one at a time, an event-loop turn
    // apart, so that a jump far down never builds a screenful or two at once.
    const auto barsIn = [&](const QRect& r) {
        if (r.isEmpty())
            return std::pair{0, -1};
        const auto top = std::upper_bound(m.tops.begin(), m.tops.end(), r.top());
        const auto bottom = std::lower_bound(m.tops.begin(), m.tops.end(), r.bottom() + 1);
        return std::pair{std::clamp(static_cast<int>(top - m.tops.begin()) - 1, 0, barCount() - 1),
                         std::clamp(static_cast<int>(bottom - m.tops.begin()) - 1, -1, barCount() - 1)};
    };
    const auto [inFirst, inLast] = barsIn(visibleRect());
    const auto [first, last] = barsIn(wantedRect());
    const QWidget* focus = QApplication::focusWidget();
    for (Block& b : m_blocks) {
        const bool keep = b.bar >= first && b.bar <= last;
        if (b.bar >= 0 && !keep && !(focus && b.box->isAncestorOf(focus)))
            release(b);
    }
    bool moved = false;
    bool aroundLeft = false;
    bool builtAround = false;
    for (int bar = first; bar <= last; ++bar) {
        const bool around = bar < inFirst || bar > inLast;
        Block* block = nullptr;
        Block* spare = nullptr;
        for (Block& b : m_blocks) {
            if (b.bar == bar)
                block = &b;
            else if (b.bar < 0 && !spare)
                spare = &b;
        }
        const bool restore = !block;
        if (around && (!block || block->stale)) {
            if (builtAround) {
                aroundLeft = true;
                continue;
            }
            builtAround = true;
        }
        if (!block) {
            if (!spare) {
                m_blocks.push_back(makeBlock(this));
                spare = &m_blocks.back();
            }
            block = spare;
        }
        if (block->bar != bar || block->stale)
            fill(*block, bar);
        const auto i = static_cast<std::size_t>(bar);
        const int h = block->box->heightForWidth(w);
        if (h != m.heights[i]) {
            m.heights[i] = h;
            moved = true;
        }
        if (restore)
            block->box->setProperty("restoreScroll", true);
    }
    if (moved) {
        for (std::size_t i = 0; i < m.heights.size(); ++i)
            m.tops[i + 1] = m.tops[i] + m.heights[i];
    }
    // The blocks in bar order, for their places and for the Tab order of their buttons.
    std::vector<Block*> shown;
    for (Block& b : m_blocks) {
        if (b.bar >= 0)
            shown.push_back(&b);
    }
    std::sort(shown.begin(), shown.end(), [](const Block* a, const Block* b) { return a->bar < b->bar; });
    for (std::size_t k = 0; k < shown.size(); ++k) {
        Block& b = *shown[k];
        const auto i = static_cast<std::size_t>(b.bar);
        if (b.stale && focus && b.box->isAncestorOf(focus))
            fill(b, b.bar); // kept for the focus it holds
        b.box->setGeometry(0, m.tops[i], w, m.heights[i]);
        b.box->show();
        if (b.box->property("restoreScroll").toBool()) {
            b.box->setProperty("restoreScroll", false);
            b.view->setScrollX(m_scrollX[i]);
        }
        if (k > 0)
            QWidget::setTabOrder(shown[k - 1]->save, b.save);
    }
    // A list that shrank a lot lets go of the blocks it no longer needs.
    std::size_t free = 0;
    for (auto it = m_blocks.begin(); it != m_blocks.end();) {
        if (it->bar < 0 && ++free > SPARE_BLOCKS) {
            delete it->box;
            it = m_blocks.erase(it);
        } else {
            ++it;
        }
    }
    m_placing = false;
    if (moved)
        updateGeometry();
    if (aroundLeft)
        m_more.start();
}

bool ResultBars::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        findScrollArea();
        if (event->type() == QEvent::Show)
            placeBlocks();
    }
    return QWidget::event(event);
}

void ResultBars::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBlocks();
}

} // namespace korvane
