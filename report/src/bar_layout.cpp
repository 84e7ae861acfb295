#include <report/bar_layout.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <core/text/text.h>

namespace korvane {

namespace {

// A ruler past this many ticks would only come from an absurd length; the loop stops there
// instead of running (nearly) forever.
constexpr std::size_t MAX_RULER_TICKS = 100000;

std::string intText(double v) {
    return plainNumber(v);
}

} // namespace

// ---- Ruler --------------------------------------------------------------------------------

std::string RulerTicks::label(double v) const {
    if (isImp(unit))
        return intText(roundHalfUp(v / MM_PER_FOOT)) + "'";
    return intText(roundHalfUp(v));
}

RulerTicks rulerTicks(double span, Unit unit) {
    RulerTicks t;
    t.unit = unit;
    if (isImp(unit)) {
        static constexpr std::array<double, 6> FEET{1, 2, 5, 10, 20, 50};
        double feet = 100;
        for (double s : FEET) {
            if (span / (s * MM_PER_FOOT) <= 12) {
                feet = s;
                break;
            }
        }
        t.step = feet * MM_PER_FOOT;
    } else {
        static constexpr std::array<double, 8> STEPS{50, 100, 250, 500, 1000, 2000, 2500, 5000};
        t.step = 10000;
        for (double s : STEPS) {
            if (span / s <= 12) {
                t.step = s;
                break;
            }
        }
    }
    return t;
}

// ---- Bar drawing --------------------------------------------------------------------------

std::string pieceTitle(const PlanItem& it, Unit unit) {
    std::string t = "N° " + std::to_string(it.num) + " — " + it.name;
    if (it.copy > 1)
        t += " (copie " + std::to_string(it.copy) + ")";
    t += " — " + fmtLen(it.length, unit, 2) + ", de " + fmtLen(it.start, unit, 2) + " à " +
         fmtLen(it.end, unit, 2);
    return t;
}

namespace {

BarLayout layoutItems(const std::vector<PlanItem>& items, double total, double stock, std::string_view key,
                      int baseW, Unit unit) {
    BarLayout L;
    const double pad = BAR_SVG_PAD;
    double span = std::max(total, stock);
    if (span == 0)
        span = 1;
    L.span = span;
    L.width = std::max(static_cast<double>(baseW), 34.0 * static_cast<double>(items.size()) + 28);
    L.scale = (L.width - 2 * pad) / span;
    L.patternId = "hatch" + std::string(key);
    const double sc = L.scale;

    if (stock > 0 && total < stock) {
        L.remnant = true;
        L.remnantX = pad + total * sc;
        L.remnantW = (stock - total) * sc;
        if (L.remnantW > 60)
            L.remnantText = "chute " + fmtLen(stock - total, unit);
    }
    if (stock > 0 && total > stock) {
        L.overflow = true;
        L.overflowX = pad + stock * sc;
        L.overflowW = (total - stock) * sc;
        L.stockEndX = L.overflowX;
    }

    L.pieces.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PlanItem& it = items[i];
        PieceBox p;
        p.item = i;
        p.x = pad + it.start * sc;
        p.w = std::max(it.length * sc, 2.0);
        p.color = itemColor(it.fileIdx);
        p.num = it.num;
        p.name = it.name;
        p.title = pieceTitle(it, unit);
        p.showNum = p.w >= 14;
        p.nameSpot = p.w >= 44 ? NameSpot::Inside : p.w >= 14 ? NameSpot::Above : NameSpot::None;
        L.pieces.push_back(std::move(p));
    }

    const RulerTicks ticks = rulerTicks(span, unit);
    const double right = L.width - pad;
    std::size_t count = 0;
    for (double v = 0; v <= span + 0.001 && count < MAX_RULER_TICKS; v += ticks.step, ++count) {
        const double x = pad + v * sc;
        if (v > 0 && right - x < 30)
            continue;
        L.ruler.push_back(RulerMark{x, ticks.label(v), v == 0});
    }
    L.endLabel = fmtLen(span, unit);
    return L;
}

} // namespace

BarLayout barLayout(const Bar& bar, double stock, std::string_view key, int baseW, Unit unit) {
    return layoutItems(bar.items, bar.total, bar.stock > 0 ? bar.stock : stock, key, baseW, unit);
}

BarLayout barLayout(const MergedBar& bar, double stock, std::string_view key, int baseW, Unit unit) {
    return layoutItems(bar.items, bar.total, bar.stock > 0 ? bar.stock : stock, key, baseW, unit);
}

std::optional<std::size_t> pieceAt(const BarLayout& layout, double x, double y) {
    // Later pieces are drawn over earlier ones: search from the end.
    for (std::size_t i = layout.pieces.size(); i-- > 0;) {
        if (layout.pieces[i].contains(x, y))
            return i;
    }
    return std::nullopt;
}

} // namespace korvane
