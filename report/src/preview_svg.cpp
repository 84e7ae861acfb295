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

std::string barMeta(const Bar& bar, double stock, Unit unit) {
    return barMeta(bar.items.size(), bar.total, stock, unit);
}

std::string barMeta(const MergedBar& bar, double stock, Unit unit) {
    return barMeta(bar.items.size(), bar.total, stock, unit);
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
        double waste = 0;
        for (const Bar& bar : plan.bars)
            waste += std::max(0.0, plan.stock - bar.total);
        st.waste = fmtLen(waste, unit);
        st.wasteCaption =
            "de chute, " + fixed(waste / (plan.stock * static_cast<double>(bars)) * 100, 1) + " % de perte";
    }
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

BarLayout barLayout(const Bar& bar, double stock, std::string_view key, int baseW, Unit unit) {
    BarLayout L;
    const double total = bar.total;
    const double pad = BAR_SVG_PAD;
    double span = std::max(total, stock);
    if (span == 0)
        span = 1;
    L.span = span;
    L.width = std::max(static_cast<double>(baseW), 34.0 * static_cast<double>(bar.items.size()) + 28);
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

    L.pieces.reserve(bar.items.size());
    for (std::size_t i = 0; i < bar.items.size(); ++i) {
        const PlanItem& it = bar.items[i];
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

std::string barSvg(const BarLayout& L, const SvgSpan& span) {
    const double pad = BAR_SVG_PAD;
    const double W = L.width;
    std::string out;
    out.reserve(1024 + L.pieces.size() * 420 + L.ruler.size() * 140);

    openSvg(out, W, L.height, "Disposition des pièces sur la barre");

    out += "<defs><pattern";
    svgAttr(out, "id", L.patternId);
    out +=
        " width=\"7\" height=\"7\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
        "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"7\" stroke=\"#3a3f4b\" stroke-width=\"2\"/></pattern></defs>";

    out += "<rect";
    svgAttr(out, "x", pad);
    svgAttr(out, "y", BAR_SVG_TOP);
    svgAttr(out, "width", W - 2 * pad);
    svgAttr(out, "height", BAR_SVG_BAR_HEIGHT);
    out += " fill=\"#0d0f14\" rx=\"2\"/>";

    if (L.remnant) {
        if (span.reaches(L.remnantX, L.remnantX + L.remnantW)) {
            out += "<rect";
            svgAttr(out, "x", L.remnantX);
            svgAttr(out, "y", BAR_SVG_TOP);
            svgAttr(out, "width", L.remnantW);
            svgAttr(out, "height", BAR_SVG_BAR_HEIGHT);
            out += " fill=\"url(#";
            appendEscaped(out, L.patternId);
            out += ")\"/>";
        }
        const double tx = L.remnantX + L.remnantW / 2;
        if (!L.remnantText.empty() && textReaches(span, tx, TextAnchor::Middle, L.remnantText, 11)) {
            out += "<text";
            svgAttr(out, "x", tx);
            out += " y=\"51\" text-anchor=\"middle\" font-size=\"11\" fill=\"#9aa1ad\">";
            appendEscaped(out, L.remnantText);
            out += "</text>";
        }
    }

    if (L.overflow && span.reaches(L.overflowX, L.overflowX + L.overflowW)) {
        out += "<rect";
        svgAttr(out, "x", L.overflowX);
        out += " y=\"18\"";
        svgAttr(out, "width", L.overflowW);
        out += " height=\"58\" fill=\"#e06767\" fill-opacity=\"0.18\"/>";
    }

    for (const PieceBox& p : L.pieces) {
        const double cx = p.x + p.w / 2;
        // A group is kept whole when its rectangle (stroke included) or one of its texts
        // reaches into the span.
        const bool shown =
            span.reaches(p.x - 1, p.x + p.w + 1) ||
            (p.showNum && textReaches(span, cx, TextAnchor::Middle, std::to_string(p.num), 13)) ||
            (p.nameSpot != NameSpot::None && textReaches(span, cx, TextAnchor::Middle, p.name, 10.5));
        if (!shown)
            continue;
        out += "<g><title>";
        appendEscaped(out, p.title);
        out += "</title><rect";
        svgAttr(out, "x", p.x);
        svgAttr(out, "y", p.y);
        svgAttr(out, "width", p.w);
        svgAttr(out, "height", p.h);
        svgAttr(out, "fill", p.color);
        out += " fill-opacity=\"0.28\"";
        svgAttr(out, "stroke", p.color);
        out += " stroke-width=\"1.2\" rx=\"2\"/>";
        if (p.showNum) {
            out += "<text";
            svgAttr(out, "x", cx);
            out += " y=\"44\" text-anchor=\"middle\" font-size=\"13\" font-weight=\"700\" fill=\"#e7e9ee\">";
            out += std::to_string(p.num);
            out += "</text>";
        }
        if (p.nameSpot == NameSpot::Inside) {
            out += "<text";
            svgAttr(out, "x", cx);
            out += " y=\"62\" text-anchor=\"middle\" font-size=\"10.5\" fill=\"#c4c9d2\">";
            appendEscaped(out, p.name);
            out += "</text>";
        } else if (p.nameSpot == NameSpot::Above) {
            out += "<text";
            svgAttr(out, "x", cx);
            out += " y=\"16\" text-anchor=\"middle\" font-size=\"9\" fill=\"#9aa1ad\">";
            appendEscaped(out, p.name);
            out += "</text>";
        }
        out += "</g>";
    }

    if (L.overflow) {
        static constexpr std::string_view STOCK_END = "fin de la barre en stock";
        if (span.reaches(L.stockEndX - 1, L.stockEndX + 1)) {
            out += "<line";
            svgAttr(out, "x1", L.stockEndX);
            out += " y1=\"14\"";
            svgAttr(out, "x2", L.stockEndX);
            out += " y2=\"78\" stroke=\"#e06767\" stroke-width=\"2\"/>";
        }
        if (textReaches(span, L.stockEndX - 4, TextAnchor::End, STOCK_END, 10)) {
            out += "<text";
            svgAttr(out, "x", L.stockEndX - 4);
            out += " y=\"12\" text-anchor=\"end\" font-size=\"10\" fill=\"#e06767\">";
            out += STOCK_END;
            out += "</text>";
        }
    }

    out += "<line";
    svgAttr(out, "x1", pad);
    out += " y1=\"84\"";
    svgAttr(out, "x2", W - pad);
    out += " y2=\"84\" stroke=\"#3a3f4b\"/>";
    for (const RulerMark& m : L.ruler) {
        const TextAnchor anchor = m.first ? TextAnchor::Start : TextAnchor::Middle;
        if (!span.reaches(m.x - 1, m.x + 1) && !textReaches(span, m.x, anchor, m.label, 10))
            continue;
        out += "<line";
        svgAttr(out, "x1", m.x);
        out += " y1=\"84\"";
        svgAttr(out, "x2", m.x);
        out += " y2=\"89\" stroke=\"#6b7280\"/><text";
        svgAttr(out, "x", m.x);
        out += " y=\"101\"";
        if (!m.first)
            out += " text-anchor=\"middle\"";
        out += " font-size=\"10\" fill=\"#9aa1ad\">";
        appendEscaped(out, m.label);
        out += "</text>";
    }

    if (span.reaches(W - pad - 1, W - pad + 1) ||
        textReaches(span, W - pad, TextAnchor::End, L.endLabel, 10.5)) {
        out += "<line";
        svgAttr(out, "x1", W - pad);
        out += " y1=\"84\"";
        svgAttr(out, "x2", W - pad);
        out += " y2=\"93\" stroke=\"#e7e9ee\"/><text";
        svgAttr(out, "x", W - pad);
        out += " y=\"114\" text-anchor=\"end\" font-size=\"10.5\" font-weight=\"600\" fill=\"#e7e9ee\">";
        appendEscaped(out, L.endLabel);
        out += "</text>";
    }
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
