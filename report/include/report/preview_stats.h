#pragma once
// The plan preview's figures: the statistic boxes and the summary line of a bar (also the
// result's). Every function is pure; the display unit is passed in.

#include <cstddef>
#include <string>

#include <core/merge/merge.h>
#include <core/plan/plan.h>
#include <core/units/units.h>

namespace korvane {

// ---- Bar summary line ---------------------------------------------------------------------

// "{count} pièce(s) | {total}", then " / {stock}" and the remnant or the overflow when a
// stock length is set. A bar with its own stock (a plan over a stock list) is measured
// against it (" / {length}" names it), and a remnant adds " | reste de barre".
std::string barMeta(std::size_t count, double total, double stock, Unit unit);
std::string barMeta(const Bar& bar, double stock, Unit unit);
std::string barMeta(const MergedBar& bar, double stock, Unit unit);

// ---- Statistic boxes ----------------------------------------------------------------------

struct PreviewStats {
    std::string pieces;       // stPieces: piece copies over all bars
    std::string files;        // stFiles: entries of the list, unreadable ones included
    std::string bars;         // stBars
    std::string barsCaption;  // "barre" or "barres"
    std::string used;         // stLen: fmtLen of the summed bar totals
    std::string usedCaption;  // "de barre, kerf inclus" (with the inches in millimetres)
    bool showWaste = false;   // only with a stock length and at least one bar
    std::string waste;        // stWaste
    std::string wasteCaption; // "de chute, {pct} % de perte", over the bars' own stock lengths
    bool showNew = false;     // only on a stock list
    std::string newStock;     // stNew: total length of the new bars bought, "neuf acheté"
};

PreviewStats previewStats(const Plan& plan, std::size_t fileCount, Unit unit);

} // namespace korvane
