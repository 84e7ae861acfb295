#include <report/preview_svg.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <core/text/text.h>
#include <report/svg.h>

namespace korvane {

namespace {

// A ruler past this many ticks would only come from an absurd length; the loop stops there
// instead of running (nearly) forever.
constexpr std::size_t MAX_RULER_TICKS = 100000;

std::string intText(double v) {
    return plainNumber(v);
}

} // namespace

// ---- Bar summary line ---------------------------------------------------------------------

std::string barMeta(std::size_t count, double total, double stock, Unit unit) {
    std::string s = std::to_string(count) + " pièce(s) | " + fmtLen(total, unit);
    if (stock > 0) {
        s += " / " + fmtLen(stock, unit);
        if (total <= stock)
            s += " | chute " + fmtLen(stock - total, unit) + " (" + fixed((stock - total) / stock * 100, 1) +
                 " %)";
        else
            s += " | dépasse de " + fmtLen(total - stock, unit);
    }
    return s;
}

namespace {

// A bar of a plan over a stock list is measured against its own stock bar, and says which.
std::string ownStockMeta(std::size_t count, double total, double ownStock, bool remnant, double stock,
                         Unit unit) {
    if (ownStock <= 0)
        return barMeta(count, total, stock, unit);
    return barMeta(count, total, ownStock, unit) + (remnant ? " | chute de " : " | barre de ") +
           fmtLen(ownStock, unit);
}

} // namespace

std::string barMeta(const Bar& bar, double stock, Unit unit) {
    return ownStockMeta(bar.items.size(), bar.total, bar.stock, bar.remnant, stock, unit);
}

std::string barMeta(const MergedBar& bar, double stock, Unit unit) {
    return ownStockMeta(bar.items.size(), bar.total, bar.stock, bar.remnant, stock, unit);
}

// ---- Statistic boxes ----------------------------------------------------------------------

PreviewStats previewStats(const Plan& plan, std::size_t fileCount, Unit unit) {
    PreviewStats st;
    std::size_t pieces = 0;
    double used = 0;
    for (const Bar& bar : plan.bars) {
        pieces += bar.items.size();
        used += bar.total;
    }
    const std::size_t bars = plan.bars.size();
    st.pieces = std::to_string(pieces);
    st.files = std::to_string(fileCount);
    st.bars = std::to_string(bars);
    st.barsCaption = bars > 1 ? "barres" : "barre";
    st.used = fmtLen(used, unit);
    st.usedCaption = isImp(unit) ? std::string("de barre, kerf inclus")
                                 : "de barre, kerf inclus (" + fixed(used / MM_PER_INCH, 2) + " po)";
    st.showWaste = plan.stock > 0 && bars > 0;
    if (st.showWaste) {
        // Each bar against its own stock bar: on a stock list they differ.
        double waste = 0;
        double stockSum = 0;
        for (const Bar& bar : plan.bars) {
            const double stock = barStock(plan, bar);
            waste += std::max(0.0, stock - bar.total);
            stockSum += stock;
        }
        st.waste = fmtLen(waste, unit);
        st.wasteCaption = "de chute, " + fixed(waste / stockSum * 100, 1) + " % de perte";
    }
    st.showNew = !plan.offers.empty();
    if (st.showNew)
        st.newStock = fmtLen(plan.newStock, unit);
    return st;
}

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

std::string barSvg(const BarLayout& L) {
    const double pad = BAR_SVG_PAD;
    const double W = L.width;
    std::string out;
    out.reserve(1024 + L.pieces.size() * 420 + L.ruler.size() * 140);

    openSvg(out, W, L.height, "Disposition des pièces sur la barre");

    out += "<defs><pattern";
    svgAttr(out, "id", L.patternId);
    svgAttr(out, "width", BAR_HATCH_TILE);
    svgAttr(out, "height", BAR_HATCH_TILE);
    out +=
        " patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\"";
    svgAttr(out, "y2", BAR_HATCH_TILE);
    svgAttr(out, "stroke", theme::RULE);
    svgAttr(out, "stroke-width", BAR_HATCH_STROKE);
    out += "/></pattern></defs>";

    out += "<rect";
    svgAttr(out, "x", pad);
    svgAttr(out, "y", BAR_SVG_TOP);
    svgAttr(out, "width", W - 2 * pad);
    svgAttr(out, "height", BAR_SVG_BAR_HEIGHT);
    svgAttr(out, "fill", theme::STOCK_GROUND);
    svgAttr(out, "rx", BAR_CORNER);
    out += "/>";

    if (L.remnant) {
        out += "<rect";
        svgAttr(out, "x", L.remnantX);
        svgAttr(out, "y", BAR_SVG_TOP);
        svgAttr(out, "width", L.remnantW);
        svgAttr(out, "height", BAR_SVG_BAR_HEIGHT);
        out += " fill=\"url(#";
        appendEscaped(out, L.patternId);
        out += ")\"/>";
        if (!L.remnantText.empty())
            appendText(out, L.remnantX + L.remnantW / 2, REMNANT_TEXT.y, TextAnchor::Middle, REMNANT_TEXT,
                       L.remnantText);
    }

    if (L.overflow) {
        out += "<rect";
        svgAttr(out, "x", L.overflowX);
        svgAttr(out, "y", BAR_OVERFLOW_TOP);
        svgAttr(out, "width", L.overflowW);
        svgAttr(out, "height", BAR_OVERFLOW_HEIGHT);
        svgAttr(out, "fill", theme::ERR);
        svgAttr(out, "fill-opacity", BAR_OVERFLOW_OPACITY);
        out += "/>";
    }

    for (const PieceBox& p : L.pieces) {
        const double cx = p.x + p.w / 2;
        out += "<g><title>";
        appendEscaped(out, p.title);
        out += "</title><rect";
        svgAttr(out, "x", p.x);
        svgAttr(out, "y", p.y);
        svgAttr(out, "width", p.w);
        svgAttr(out, "height", p.h);
        svgAttr(out, "fill", p.color);
        svgAttr(out, "fill-opacity", PIECE_FILL_OPACITY);
        svgAttr(out, "stroke", p.color);
        svgAttr(out, "stroke-width", PIECE_STROKE);
        svgAttr(out, "rx", BAR_CORNER);
        out += "/>";
        if (p.showNum)
            appendText(out, cx, PIECE_NUM_TEXT.y, TextAnchor::Middle, PIECE_NUM_TEXT, std::to_string(p.num));
        if (p.nameSpot == NameSpot::Inside)
            appendText(out, cx, PIECE_NAME_TEXT.y, TextAnchor::Middle, PIECE_NAME_TEXT, p.name);
        else if (p.nameSpot == NameSpot::Above)
            appendText(out, cx, PIECE_NAME_ABOVE_TEXT.y, TextAnchor::Middle, PIECE_NAME_ABOVE_TEXT, p.name);
        out += "</g>";
    }

    if (L.overflow) {
        out += "<line";
        svgAttr(out, "x1", L.stockEndX);
        svgAttr(out, "y1", BAR_STOCK_END_TOP);
        svgAttr(out, "x2", L.stockEndX);
        svgAttr(out, "y2", BAR_STOCK_END_BOTTOM);
        svgAttr(out, "stroke", theme::ERR);
        svgAttr(out, "stroke-width", BAR_STOCK_END_STROKE);
        out += "/>";
        appendText(out, L.stockEndX - BAR_STOCK_END_TEXT_GAP, STOCK_END_STYLE.y, TextAnchor::End,
                   STOCK_END_STYLE, STOCK_END_TEXT);
    }

    out += "<line";
    svgAttr(out, "x1", pad);
    svgAttr(out, "y1", RULER_Y);
    svgAttr(out, "x2", W - pad);
    svgAttr(out, "y2", RULER_Y);
    svgAttr(out, "stroke", theme::RULE);
    out += "/>";
    for (const RulerMark& m : L.ruler) {
        out += "<line";
        svgAttr(out, "x1", m.x);
        svgAttr(out, "y1", RULER_Y);
        svgAttr(out, "x2", m.x);
        svgAttr(out, "y2", RULER_TICK_BOTTOM);
        svgAttr(out, "stroke", theme::TICK);
        out += "/>";
        appendText(out, m.x, RULER_TEXT.y, m.first ? TextAnchor::Start : TextAnchor::Middle, RULER_TEXT,
                   m.label);
    }

    out += "<line";
    svgAttr(out, "x1", W - pad);
    svgAttr(out, "y1", RULER_Y);
    svgAttr(out, "x2", W - pad);
    svgAttr(out, "y2", RULER_END_BOTTOM);
    svgAttr(out, "stroke", theme::TEXT);
    out += "/>";
    appendText(out, W - pad, RULER_END_TEXT.y, TextAnchor::End, RULER_END_TEXT, L.endLabel);
    out += "</svg>";
    return out;
}

std::string barSvg(const Bar& bar, double stock, std::string_view key, int baseW, Unit unit) {
    return barSvg(barLayout(bar, stock, key, baseW, unit));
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
