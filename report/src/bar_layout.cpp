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

// Advances of the printable ASCII characters, space to '~', in thousandths of an em: those of
// Helvetica and Arial (and of Liberation Sans, made to match them).
constexpr std::array<short, 95> ASCII_ADVANCE{
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};

} // namespace

double labelWidth(std::string_view text, const TextStyle& style) {
    double em = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            em += ASCII_ADVANCE[c - 0x20] / 1000.0;
            ++i;
            continue;
        }
        // Accented Latin letters (two bytes) about as wide as a capital; anything else a full em.
        const std::size_t bytes = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        em += bytes == 2 ? 0.78 : 1.0;
        i += bytes;
    }
    // Bold faces run wider; the margin covers the other families of the drawings (Segoe UI,
    // Roboto) and rounding.
    return em * style.size * (style.weight >= 600 ? 1.1 : 1.0) * 1.08;
}

namespace {

// Space kept between two labels, and between a label inside a piece and the piece's border.
constexpr double LABEL_GAP = 4;

// Labels never overlap: a number or a name wider than its piece is not drawn inside it; a
// name that does not fit inside goes above the bar, and a name above the bar is left out
// where it would run into the previous one or into the stock-end text (every piece keeps its
// tooltip). Pieces come in bar order.
void keepLabelsApart(BarLayout& L, LabelWidth measure) {
    double stockEndLeft = 0;
    double stockEndRight = -1;
    if (L.overflow) {
        stockEndRight = L.stockEndX - BAR_STOCK_END_TEXT_GAP;
        stockEndLeft = stockEndRight - measure(STOCK_END_TEXT, STOCK_END_STYLE);
    }
    double lastRight = -1e300;
    for (PieceBox& p : L.pieces) {
        if (p.showNum && measure(std::to_string(p.num), PIECE_NUM_TEXT) > p.w - 2)
            p.showNum = false;
        if (p.nameSpot == NameSpot::Inside && measure(p.name, PIECE_NAME_TEXT) > p.w - LABEL_GAP)
            p.nameSpot = NameSpot::Above;
        if (p.nameSpot != NameSpot::Above)
            continue;
        const double half = measure(p.name, PIECE_NAME_ABOVE_TEXT) / 2;
        const double cx = p.x + p.w / 2;
        const double left = cx - half;
        const double right = cx + half;
        const bool clear = left >= lastRight + LABEL_GAP && left >= 0 && right <= L.width &&
                           (right + LABEL_GAP <= stockEndLeft || left - LABEL_GAP >= stockEndRight);
        if (!clear) {
            p.nameSpot = NameSpot::None;
            continue;
        }
        lastRight = right;
    }
}

} // namespace

// ---- Ruler --------------------------------------------------------------------------------

std::string RulerTicks::label(double v) const {
    if (isImp(unit))
        return intText(roundHalfUp(v / MM_PER_FOOT)) + "'";
    return intText(roundHalfUp(v));
}

RulerTicks rulerTicks(double span, Unit unit, double minStep) {
    RulerTicks t;
    t.unit = unit;
    if (isImp(unit)) {
        static constexpr std::array<double, 6> FEET{1, 2, 5, 10, 20, 50};
        double feet = 100;
        for (double s : FEET) {
            if (span / (s * MM_PER_FOOT) <= 12 && s * MM_PER_FOOT >= minStep) {
                feet = s;
                break;
            }
        }
        t.step = feet * MM_PER_FOOT;
    } else {
        static constexpr std::array<double, 8> STEPS{50, 100, 250, 500, 1000, 2000, 2500, 5000};
        t.step = 10000;
        for (double s : STEPS) {
            if (span / s <= 12 && s >= minStep) {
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
                      int baseW, Unit unit, LabelWidth measure) {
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
        // Only where the text fits inside the remnant, clear of the last piece's border.
        std::string text = "chute " + fmtLen(stock - total, unit);
        if (L.remnantW > 60 && measure(text, REMNANT_TEXT) + 2 * LABEL_GAP <= L.remnantW)
            L.remnantText = std::move(text);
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
    keepLabelsApart(L, measure);

    // On a narrow drawing twelve ticks would bring their labels together: the step is at least
    // the widest label and the gap kept between labels.
    const double widestLabel = measure(RulerTicks{0, unit}.label(span), RULER_TEXT);
    const RulerTicks ticks = rulerTicks(span, unit, (widestLabel + LABEL_GAP) / sc);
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

BarLayout barLayout(const Bar& bar, double stock, std::string_view key, int baseW, Unit unit,
                    LabelWidth measure) {
    return layoutItems(bar.items, bar.total, bar.stock > 0 ? bar.stock : stock, key, baseW, unit, measure);
}

BarLayout barLayout(const MergedBar& bar, double stock, std::string_view key, int baseW, Unit unit,
                    LabelWidth measure) {
    return layoutItems(bar.items, bar.total, bar.stock > 0 ? bar.stock : stock, key, baseW, unit, measure);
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
