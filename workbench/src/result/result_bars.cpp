/*
 * Shows one merge result as a column of per-bar blocks on top of BlockColumn, which keeps
 * SPARE_BLOCKS extra blocks for reuse beyond those in view. ResultBars supplies its hooks: makeBox
 * creates a ResultBlock, fillBox gives it one bar's texts and drawing, releaseBox takes the bar
 * back before reuse, boxPlaced and chainTabs settle scroll and tab order. setResult precomputes
 * per bar the drawing's lane count and the summary's line lengths, so estimateHeights can size
 * every bar without building it, scaling from one hidden probe block. Each bar's horizontal scroll
 * is kept in m_scrollX while its block is recycled.
 */
#include "result/result_bars.h"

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

// The summary's line height is 12.5 × 1.6 = 20, which summaryEstimate uses through lineHeight().
constexpr double SUMMARY_SIZE = 12.5;
constexpr double SUMMARY_LINE_HEIGHT = 1.6;
// Blocks kept for reuse beyond those in view.
constexpr std::size_t SPARE_BLOCKS = 4;

} // namespace

// One bar's block: header with its save button, summary, verification and face drawing.
class ResultBlock final : public QWidget {
public:
    explicit ResultBlock(QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        header = new BarHeader(this);
        // The button sits in the header as its trailing widget; its clicks are wired in makeBox,
        // so the probe's button emits nothing.
        save = new RowButton(RowButton::Kind::Small, QStringLiteral("Enregistrer"), header);
        save->setObjectName(QStringLiteral("saveBar"));
        header->setTrailingWidget(save);
        layout->addWidget(header);

        // Monospaced, line breaks and runs of spaces kept, long lines wrapped; 8 px above it
        // (the header's 6 px below are part of them).
        summary = new PaintedText(themeFont(SUMMARY_SIZE, true), themeColor(theme::TEXT),
                                  PaintedText::Wrap::PreWrap, this);
        summary->setLineHeight(SUMMARY_SIZE * SUMMARY_LINE_HEIGHT);
        summary->setContentsMargins(0, 2, 0, 0);
        layout->addWidget(summary);

        verification = new InlineMessage(QStringLiteral("barCheck"), this);
        layout->addWidget(verification);

        auto* title = new PaintedText(themeFont(13, false, 600), themeColor(theme::MUTED),
                                      PaintedText::Wrap::None, this);
        title->setText(QStringLiteral("Vérification visuelle"));
        // 18 px above the drawing's title and 6 px between it and the drawing.
        title->setContentsMargins(0, 18, 0, 6);
        layout->addWidget(title);

        view = new DrawingView(this);
        view->setAccessibleName(QStringLiteral("Vérification du fichier fusionné"));
        layout->addWidget(view);
    }

    BarHeader* header = nullptr;
    RowButton* save = nullptr;
    PaintedText* summary = nullptr;
    InlineMessage* verification = nullptr;
    DrawingView* view = nullptr;
    int bar = -1; // the bar it shows, for its save button
};

ResultBars::ResultBars(QWidget* parent)
    : BlockColumn(SPARE_BLOCKS, parent) {
    setObjectName(QStringLiteral("resultBars"));
    // The probe stands hidden among the blocks, so that the panel's style reaches it as it
    // reaches them.
    m_probe = new ResultBlock(this);
    // The probe is not one of the column's boxes: it is only filled and measured by
    // estimateHeights.
    m_probe->hide();
}

ResultBars::~ResultBars() = default;

QWidget* ResultBars::makeBox() {
    auto* b = new ResultBlock(this);
    // The block is captured rather than a bar index because blocks are reused for other bars;
    // b->bar is -1 while the block is released, so a click then emits nothing.
    connect(b->save, &RowButton::clicked, this, [this, b] {
        if (b->bar >= 0)
            emit saveBarRequested(b->bar);
    });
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
    // Both tables are rebuilt, one entry per bar: the number of face lanes the drawing stacks, and
    // each summary line's length in UTF-16 units of the very text fillTexts shows.
    m_lanes.assign(count, 0);
    m_summaryLines.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        const MergedBar& bar = result.bars[i];
        m_lanes[i] = static_cast<int>(laneOrder(collectFaces(bar.check.parsed)).size());
        for (const QString& line : qs(barSummary(bar, result.kerf, unit)).split(QLatin1Char('\n')))
            m_summaryLines[i].push_back(static_cast<int>(line.size()));
    }
    // resize keeps the positions already stored for indices below the old count and starts any new
    // ones at 0.
    m_scrollX.resize(count, 0);
    reset(static_cast<int>(count));
}

void ResultBars::clear() {
    reset(0);
    m_result.reset();
    m_lanes.clear();
    m_summaryLines.clear();
    m_scrollX.clear();
}

const ResultBlock* ResultBars::built(int bar) const {
    // Null when the bar has no block built at the moment; the accessors below pass that on.
    return static_cast<const ResultBlock*>(builtBox(bar));
}

BarHeader* ResultBars::barHeader(int bar) const {
    const ResultBlock* b = built(bar);
    return b ? b->header : nullptr;
}
RowButton* ResultBars::saveButton(int bar) const {
    const ResultBlock* b = built(bar);
    return b ? b->save : nullptr;
}
PaintedText* ResultBars::summary(int bar) const {
    const ResultBlock* b = built(bar);
    return b ? b->summary : nullptr;
}
InlineMessage* ResultBars::verification(int bar) const {
    const ResultBlock* b = built(bar);
    return b ? b->verification : nullptr;
}
DrawingView* ResultBars::faceView(int bar) const {
    const ResultBlock* b = built(bar);
    return b ? b->view : nullptr;
}

// The texts of a block: header, save button, summary and verification box.
void ResultBars::fillTexts(const ResultBlock& b, int index) const {
    const MergedBar& bar = m_result->bars[static_cast<std::size_t>(index)];
    b.header->setBar(qs(bar.fileName), qs(barMeta(bar, m_result->stock, m_unit)));
    b.save->setEnabled(m_canSave);
    b.save->setAccessibleName(QStringLiteral("Enregistrer ") + qs(bar.fileName));
    b.summary->setText(qs(barSummary(bar, m_result->kerf, m_unit)));
    // The texts recorded by the merge run, in the unit it ran in.
    const std::vector<std::string> lines = verificationLines(bar.check);
    if (bar.check.warns.empty()) {
        // The first verification line is the box's headline; the bar's warnings are listed under
        // it, in their recorded order, only when there are any.
        b.verification->show(InlineMessage::Look::Ok, qs(lines.front()), {});
    } else {
        QStringList items;
        for (const std::string& w : bar.check.warns)
            items.append(qs(w));
        b.verification->show(InlineMessage::Look::Warning, qs(lines.front()), items);
    }
}

void ResultBars::fillBox(QWidget* box, int index) {
    auto& b = *static_cast<ResultBlock*>(box);
    fillTexts(b, index);
    const MergedBar& bar = m_result->bars[static_cast<std::size_t>(index)];
    // Laid out at the column's base width and zoom; an empty layout shows the NO_DRAWING_TEXT
    // paragraph in place of a drawing.
    CheckLayout layout = checkLayout(bar, m_baseWidth, m_zoom);
    if (layout.empty())
        b.view->setParagraph(qs(std::string(NO_DRAWING_TEXT)));
    else
        b.view->setDrawing(checkDrawing(std::move(layout)));
    // Recorded last, so the save button emits only for a block that is fully filled.
    b.bar = index;
}

void ResultBars::releaseBox(QWidget* box, int index) {
    auto& b = *static_cast<ResultBlock*>(box);
    // The bound check keeps a release from writing past the scroll table once it has been emptied.
    if (static_cast<std::size_t>(index) < m_scrollX.size())
        m_scrollX[static_cast<std::size_t>(index)] = b.view->scrollX();
    b.bar = -1;
    b.view->clear();
}

void ResultBars::boxPlaced(QWidget* box, int index, bool fresh) {
    // When fresh is set the block takes its bar's stored scroll position back; otherwise the view
    // keeps its own.
    if (fresh)
        static_cast<ResultBlock*>(box)->view->setScrollX(m_scrollX[static_cast<std::size_t>(index)]);
}

void ResultBars::chainTabs(QWidget* before, QWidget* box) {
    // Chains the previous block's save button to this one's, so Tab walks the save buttons bar by
    // bar.
    QWidget::setTabOrder(static_cast<ResultBlock*>(before)->save, static_cast<ResultBlock*>(box)->save);
}

int ResultBars::drawingHeight(int index, int width) const {
    const int lanes = m_lanes[static_cast<std::size_t>(index)];
    if (lanes == 0)
        return DrawingView::heightFor({}, width);
    // The drawing is never narrower than 300 before zoom: baseWidth 200 at zoom 1.5 gives max(200,
    // 300) × 1.5 = 450; its height adds one lane height and gap per lane, plus 4.
    const double w = roundHalfUp(std::max(static_cast<double>(m_baseWidth), 300.0) * m_zoom);
    const double h = CHECK_TOP + lanes * (CHECK_LANE_HEIGHT + CHECK_LANE_GAP) + 4;
    return DrawingView::heightFor({static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))}, width);
}

// The summary's height from its lines' lengths alone: monospaced lines wrapped at the
// width, without looking for word boundaries.
int ResultBars::summaryEstimate(int index, int width) const {
    const PaintedText* summary = m_probe->summary;
    const QMargins margins = summary->contentsMargins();
    // The advance of '0' stands for every character, the font being monospaced.
    const double charWidth = QFontMetricsF(summary->textFont()).horizontalAdvance(QLatin1Char('0'));
    // Characters per line from the text width, at least 1: 400 px at 7.5 px a character gives 53.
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
std::vector<int> ResultBars::estimateHeights(int width) const {
    std::vector<int> heights;
    const int count = barCount();
    if (count == 0)
        return heights;
    // Filled with bar 0's texts and polished, so the panel's style applies and its measured height
    // holds everything that does not vary per bar.
    fillTexts(*m_probe, 0);
    m_probe->ensurePolished();
    const auto listExtra = [this](int index) {
        const std::size_t warns = m_result->bars[static_cast<std::size_t>(index)].check.warns.size();
        // Each warning counts as one line at the summary font's height; a bar without warnings
        // adds nothing.
        return warns == 0 ? 0 : static_cast<int>(warns) * m_probe->summary->fontMetrics().height();
    };
    // base is the probe's height without its drawing view, bar 0's summary and bar 0's warning
    // list; each bar's estimate adds its own three back.
    const int base = m_probe->heightForWidth(width) - m_probe->view->heightForWidth(width) -
                     summaryEstimate(0, width) - listExtra(0);
    heights.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        heights[static_cast<std::size_t>(i)] =
            base + summaryEstimate(i, width) + listExtra(i) + drawingHeight(i, width);
    return heights;
}

} // namespace korvane
