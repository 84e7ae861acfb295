/*
 * Writes one SVG string of a bar drawing from a precomputed BarLayout. Every position, size and
 * text comes from the layout or from fixed constants, so the function only emits elements. They go
 * out in paint order: the hatch pattern, the stock bar ground, the hatched remnant area, the
 * overflow band, the pieces, the stock-end marker, then the ruler with its end tick. The second
 * overload builds the layout with barLayout and draws it in one call.
 */
#include <report/preview_svg.h>

#include <report/svg.h>

namespace korvane {

std::string barSvg(const BarLayout& L) {
    const double pad = BAR_SVG_PAD;
    const double W = L.width;
    std::string out;
    out.reserve(1024 + L.pieces.size() * 420 + L.ruler.size() * 140);

    openSvg(out, W, L.height, "Disposition des pièces sur la barre");

    // The pattern takes the layout's own id, so several drawings on one page do not clash on one
    // pattern; the remnant rectangle below points to it by that id.
    out += "<defs><pattern";
    svgAttr(out, "id", L.patternId);
    svgAttr(out, "width", BAR_HATCH_TILE);
    svgAttr(out, "height", BAR_HATCH_TILE);
    // userSpaceOnUse sizes the tile in drawing units rather than relative to the filled shape, and
    // the 45° rotation turns the vertical line into diagonal hatching.
    out +=
        " patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\"";
    svgAttr(out, "y2", BAR_HATCH_TILE);
    svgAttr(out, "stroke", theme::RULE);
    svgAttr(out, "stroke-width", BAR_HATCH_STROKE);
    out += "/></pattern></defs>";

    // The ground spans the width less the padding on both sides and is drawn first, so everything
    // after lies on top of it.
    out += "<rect";
    svgAttr(out, "x", pad);
    svgAttr(out, "y", BAR_SVG_TOP);
    svgAttr(out, "width", W - 2 * pad);
    svgAttr(out, "height", BAR_SVG_BAR_HEIGHT);
    svgAttr(out, "fill", theme::STOCK_GROUND);
    svgAttr(out, "rx", BAR_CORNER);
    out += "/>";

    // The hatched area is filled through url(#id), with the id escaped as it is written. Its label
    // is centred on the area and drawn only when its text is not empty.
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

    // Drawn before the pieces so they lie over it, with its own top and height instead of the
    // bar's.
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

    // Each piece is a group whose title element gives a hover tooltip. Number and name are centred
    // on the piece's midpoint cx, and nameSpot puts the name inside, above, or leaves it out.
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

    // Written after the pieces, so the stock-end line stays visible over any piece that crosses
    // it; its label is right-aligned just left of the line.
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
        // The first mark's label is anchored at its start, so its text runs right of the tick
        // instead of straddling it.
        appendText(out, m.x, RULER_TEXT.y, m.first ? TextAnchor::Start : TextAnchor::Middle, RULER_TEXT,
                   m.label);
    }

    // The closing tick stands at the right end of the ruler, and its label is right-aligned to it
    // so it stays inside the width.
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

} // namespace korvane
