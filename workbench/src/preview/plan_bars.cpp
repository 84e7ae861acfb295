#include "preview/plan_bars.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

#include <report/bar_layout.h>
#include <report/preview_stats.h>
#include <report/theme.h>
#include "drawing/bar_header.h"
#include "drawing/drawing.h"
#include "drawing/drawing_view.h"
#include "kit/qt_text.h"
#include "kit/style.h"

namespace korvane {
namespace {

// Blocks kept for reuse beyond those in view.
constexpr std::size_t SPARE_BLOCKS = 8;

} // namespace

// One bar's block: its header and its drawing.
class PlanBlock final : public QWidget {
public:
    explicit PlanBlock(QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        header = new BarHeader(this);
        layout->addWidget(header);
        view = new DrawingView(this);
        view->setAccessibleName(QStringLiteral("Disposition des pièces sur la barre"));
        layout->addWidget(view);
    }

    BarHeader* header = nullptr;
    DrawingView* view = nullptr;
};

PlanBars::PlanBars(QWidget* parent)
    : BlockColumn(SPARE_BLOCKS, parent) {
    setObjectName(QStringLiteral("barsPreview"));
    m_probe = new PlanBlock(this);
    m_probe->hide();
}

PlanBars::~PlanBars() = default;

void PlanBars::setPlan(const Plan& plan, Unit unit, int baseWidth) {
    m_bars = plan.bars;
    m_stock = plan.stock;
    m_unit = unit;
    m_baseWidth = baseWidth;
    reset(barCount());
}

const PlanBlock* PlanBars::built(int bar) const {
    return static_cast<const PlanBlock*>(builtBox(bar));
}

BarHeader* PlanBars::barHeader(int bar) const {
    const PlanBlock* b = built(bar);
    return b ? b->header : nullptr;
}

DrawingView* PlanBars::barView(int bar) const {
    const PlanBlock* b = built(bar);
    return b ? b->view : nullptr;
}

QWidget* PlanBars::makeBox() {
    return new PlanBlock(this);
}

void PlanBars::fillHeader(const PlanBlock& b, int index) const {
    const Bar& bar = m_bars[static_cast<std::size_t>(index)];
    b.header->setBar(QStringLiteral("Barre %1").arg(index + 1), qs(barMeta(bar, m_stock, m_unit)));
}

void PlanBars::fillBox(QWidget* box, int index) {
    auto& b = *static_cast<PlanBlock*>(box);
    fillHeader(b, index);
    const std::string key = "p" + std::to_string(index);
    b.view->setDrawing(barDrawing(barLayout(m_bars[static_cast<std::size_t>(index)], m_stock, key,
                                            m_baseWidth, m_unit, drawnLabelWidth)));
}

void PlanBars::releaseBox(QWidget* box, int) {
    static_cast<PlanBlock*>(box)->view->clear();
}

// Every drawing is `baseWidth` wide and of one height: a block's height is its header's
// (one line unless the window is narrow) and the drawing's. A header that wraps otherwise is
// put right when its block is built.
std::vector<int> PlanBars::estimateHeights(int width) const {
    if (m_bars.empty())
        return {};
    fillHeader(*m_probe, 0);
    m_probe->ensurePolished();
    const int drawing =
        DrawingView::heightFor({m_baseWidth, static_cast<int>(std::ceil(BAR_SVG_HEIGHT))}, width);
    return std::vector<int>(m_bars.size(), m_probe->header->heightForWidth(width) + drawing);
}

} // namespace korvane
