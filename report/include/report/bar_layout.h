#pragma once
// The layout of a bar drawing: every piece copy placed to scale on the bar, the remnant of the
// stock bar, the overflow beyond it and the ruler, computed once by pure functions. The window
// paints it (on screen and on paper) and preview_svg.h writes it as an SVG document.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/plan.h>
#include <core/units/units.h>
#include <report/svg.h>
#include <report/theme.h>

namespace korvane {

// ---- Ruler --------------------------------------------------------------------------------

struct RulerTicks {
    double step = 0; // millimetres between two ticks
    Unit unit = Unit::Mm;
    // The label of the ruler position v (millimetres): whole millimetres, or whole feet and "'".
    std::string label(double v) const;
};

// The first step giving at most twelve ticks over `span`, and at least `minStep` millimetres
// (what a label needs on a narrow drawing).
RulerTicks rulerTicks(double span, Unit unit, double minStep = 0);

// ---- Bar drawing --------------------------------------------------------------------------

// Fixed measures of the bar drawing, in drawing units; the SVG document and the window's
// painter both draw from these, so that the two show the same drawing.
inline constexpr double BAR_SVG_PAD = 14;
inline constexpr double BAR_SVG_HEIGHT = 128;
inline constexpr double BAR_SVG_TOP = 22;
inline constexpr double BAR_SVG_BAR_HEIGHT = 50;
inline constexpr double BAR_CORNER = 2; // corner radius of the stock ground and of the pieces

// The remnant's hatch: a tile of this size turned by 45°, holding a line on its left edge of
// which only the half inside the tile shows.
inline constexpr double BAR_HATCH_TILE = 7;
inline constexpr double BAR_HATCH_STROKE = 2;

inline constexpr double BAR_OVERFLOW_TOP = 18;
inline constexpr double BAR_OVERFLOW_HEIGHT = 58;
inline constexpr double BAR_OVERFLOW_OPACITY = 0.18;
inline constexpr double BAR_STOCK_END_TOP = 14;
inline constexpr double BAR_STOCK_END_BOTTOM = 78;
inline constexpr double BAR_STOCK_END_STROKE = 2;
inline constexpr double BAR_STOCK_END_TEXT_GAP = 4; // the text ends this far left of the marker
inline constexpr std::string_view STOCK_END_TEXT = "fin de la barre en stock";

inline constexpr double PIECE_FILL_OPACITY = 0.28;
inline constexpr double PIECE_STROKE = 1.2;

inline constexpr double RULER_Y = 84;
inline constexpr double RULER_TICK_BOTTOM = 89;
inline constexpr double RULER_END_BOTTOM = 93;

inline constexpr TextStyle PIECE_NUM_TEXT{44, 13, 700, theme::TEXT};
inline constexpr TextStyle PIECE_NAME_TEXT{62, 10.5, 400, theme::NAME_TEXT};
inline constexpr TextStyle PIECE_NAME_ABOVE_TEXT{16, 9, 400, theme::MUTED};
inline constexpr TextStyle REMNANT_TEXT{51, 11, 400, theme::MUTED};
inline constexpr TextStyle STOCK_END_STYLE{12, 10, 400, theme::ERR};
inline constexpr TextStyle RULER_TEXT{101, 10, 400, theme::MUTED};
inline constexpr TextStyle RULER_END_TEXT{114, 10.5, 600, theme::TEXT};

enum class NameSpot { None, Inside, Above };

// One piece copy as drawn: its rectangle, its tooltip and where its number and name go.
struct PieceBox {
    std::size_t item = 0; // index in the bar's items
    double x = 0;
    double y = BAR_SVG_TOP;
    double w = 0;
    double h = BAR_SVG_BAR_HEIGHT;
    std::string_view color;
    std::string title;
    int num = 0;
    std::string name;
    bool showNum = false;
    NameSpot nameSpot = NameSpot::None;

    bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct RulerMark {
    double x = 0;
    std::string label;
    bool first = false; // the 0 label starts at its tick; the others are centred
};

// Everything the bar drawing shows, computed once: the window paints it and finds the piece
// under the pointer from the same numbers, and barSvg (preview_svg.h) writes it as a document.
struct BarLayout {
    double width = 0;
    double height = BAR_SVG_HEIGHT;
    double span = 1;       // millimetres drawn: the longer of bar and stock bar
    double scale = 0;      // drawing units per millimetre
    std::string patternId; // "hatch" and the key

    bool remnant = false; // unused end of the stock bar, hatched
    double remnantX = 0;
    double remnantW = 0;
    std::string remnantText; // "chute …", empty when the remnant is too narrow for it

    bool overflow = false; // the part of the bar beyond the stock bar, and the stock-end marker
    double overflowX = 0;
    double overflowW = 0;
    double stockEndX = 0;

    std::vector<PieceBox> pieces;
    std::vector<RulerMark> ruler;
    std::string endLabel;
};

// A generous width of a one-line text of the drawing in drawing units, from the advances of
// Arial and the faces made to its measures (Liberation Sans), with a margin for Segoe UI and
// Roboto: labels kept this far apart never overlap in those faces. The documents (SVG) are
// laid out with it.
double labelWidth(std::string_view text, const TextStyle& style);

// How a layout measures its labels: labelWidth, or the width of the text in the face it is
// painted with where that face is known (the window's painter, on screen and on paper).
using LabelWidth = double (*)(std::string_view text, const TextStyle& style);

// A piece copy's tooltip: "N° {num} — {name}{copy} — {length}, de {start} à {end}".
std::string pieceTitle(const PlanItem& item, Unit unit);

BarLayout barLayout(const Bar& bar, double stock, std::string_view key, int baseW, Unit unit,
                    LabelWidth measure = labelWidth);
// The same drawing of a merged bar (its pieces as written), for the reports.
BarLayout barLayout(const MergedBar& bar, double stock, std::string_view key, int baseW, Unit unit,
                    LabelWidth measure = labelWidth);

// The piece drawn on top at (x, y) in drawing units, as an index into layout.pieces.
std::optional<std::size_t> pieceAt(const BarLayout& layout, double x, double y);

} // namespace korvane
