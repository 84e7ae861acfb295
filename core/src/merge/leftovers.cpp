/*
 * Works out, for each merged bar, how many whole millimetres of stock remain after its pieces and
 * one last kerf, and keeps those at least minRemnant long. It then tallies these leftovers into
 * stock rows, matching on profile and length text. Each leftover carries its 1-based bar number
 * and the bar's remnant value.
 */
#include <core/merge/leftovers.h>

#include <cmath>

#include <core/text/text.h>

namespace korvane {

std::vector<Leftover> reusableLeftovers(const MergeResult& result, double minRemnant) {
    std::vector<Leftover> out;
    if (!(minRemnant > 0))
        return out;
    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        // A bar's own stock wins; otherwise the run's stock applies. With stock 6000, total 3545
        // and kerf 3, the remnant comes out as 2452.
        const double stock = bar.stock > 0 ? bar.stock : result.stock;
        if (!(stock > 0))
            continue;
        // The sums of lengths and kerfs carry binary noise: a millionth of a millimetre, the
        // plan's own tolerance, keeps 2449.9999999997 from losing a whole millimetre.
        const double left = std::floor(((stock - bar.total) - result.kerf) + FIT_TOLERANCE);
        if (left >= minRemnant && left > 0)
            out.push_back({static_cast<int>(b) + 1, left, bar.remnant});
    }
    return out;
}

void addRemnantRows(RemnantRows& rows, std::string_view profile, const std::vector<Leftover>& leftovers) {
    for (const Leftover& l : leftovers) {
        const std::string length = plainNumber(l.length);
        bool counted = false;
        for (std::size_t i = 0; i < rows.rows.size() && !counted; ++i) {
            StockRowTexts& row = rows.rows[i];
            // Rows and profiles are parallel lists. A repeated profile and length raises the
            // quantity instead of adding a row.
            if (rows.profiles[i] == profile && row.length == length) {
                row.quantity = std::to_string(std::stoll(row.quantity) + 1);
                counted = true;
            }
        }
        if (!counted) {
            rows.rows.push_back({length, "1", true});
            rows.profiles.emplace_back(profile);
        }
    }
}

} // namespace korvane
