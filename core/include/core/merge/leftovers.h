#pragma once
// What is left of each stock bar once its pieces are cut: offcuts long enough to go back to
// the rack and into the next job's stock list.

#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/stock_list.h>

namespace korvane {

struct Leftover {
    int bar = 0;          // the bar's number in the result, from 1
    double length = 0;    // whole millimetres
    bool remnant = false; // left of a remnant rather than of a new bar
};

// The leftover of every bar cut from a stock bar that is at least `minRemnant` long (none
// when `minRemnant` is not above 0), bars in order. The leftover is the stock bar less the
// bar's length and the saw cut that parts it from the last piece, rounded down to the whole
// millimetre: a remnant is never labelled longer than it is. Bars with no stock length (one
// bar of any length) leave none.
std::vector<Leftover> reusableLeftovers(const MergeResult& result, double minRemnant);

// Leftovers as rows of a stock list, ready for stockListCsv(): one remnant row per profile
// and length, counted, profile filled in ("Chute" = oui).
struct RemnantRows {
    std::vector<StockRowTexts> rows;
    std::vector<std::string> profiles;
};
// Adds `leftovers` of `profile` to `rows`: a length already listed for that profile counts
// one more; new lengths go after the others, in the order given.
void addRemnantRows(RemnantRows& rows, std::string_view profile, const std::vector<Leftover>& leftovers);

} // namespace korvane
