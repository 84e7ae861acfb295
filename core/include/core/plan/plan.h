#pragma once
// The cut plan: copies of the pieces laid on one bar, or spread over stock bars.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <core/nc1/piece.h>
#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/units/units.h>

namespace korvane {

struct PlanItem {
    int fileIdx = 0;
    std::string fileName;
    std::string name;
    double length = 0;
    std::shared_ptr<const Piece> src;
    bool sc = false;
    bool ec = false;
    int order = 0;
    int num = 0;
    int copy = 0;
    double start = 0;
    double end = 0;
};

struct Bar {
    std::vector<PlanItem> items;
    double total = 0;
    // The stock bar this one is cut from, when the plan offered several lengths or
    // remnants; 0 otherwise (every bar is then cut from the plan's `stock`).
    double stock = 0;
    bool remnant = false; // an offcut kept from an earlier job, not a new bar
};

// One length offered in stock: new bars, limited or not, or remnants (always counted).
struct StockOffer {
    double length = 0;
    std::int64_t quantity = -1; // -1: as many as needed
    bool remnant = false;
};

struct Plan {
    std::vector<Bar> bars;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    double kerf = 0;
    double stock = 0;
    bool autoSplit = false;
    bool optimised = false; // the bars are the optimised distribution's, not first fit's
    TabOptions tab;
    // Several stock lengths or remnants: what was offered (`stock` is then the longest),
    // and the total length of the new bars the plan uses. Empty with one stock length.
    std::vector<StockOffer> offers;
    double newStock = 0;
};

// The stock length `bar` is cut from: its own, or the plan's.
inline double barStock(const Plan& plan, const Bar& bar) {
    return bar.stock > 0 ? bar.stock : plan.stock;
}

// Above this many copies the plan refuses to expand the list.
inline constexpr std::int64_t MAX_PLAN_COPIES = 100000;

// A bar accepts one more copy when it overshoots the stock by at most a millionth of a
// millimetre: lengths read from files and sums of kerfs are not exact in binary.
inline constexpr double FIT_TOLERANCE = 1e-6;

// Whether a bar whose running length is `used` takes one more copy of `length`. The sum
// is evaluated in this order everywhere a bar is filled or checked, so that every stage
// accepts exactly the same bars.
inline bool fitsOnBar(double used, double kerf, double length, double stock) {
    return !((used + kerf) + length > stock + FIT_TOLERANCE);
}

// Numbers the items of the groups (each the cutting order of one bar) across the whole
// plan: `num` runs from 1, `copy` counts per piece name (exact text); then lays every
// group end to end, a kerf apart, into one bar with its `start`, `end` and `total`,
// exactly as plan() numbers and lays out its own bars.
std::vector<Bar> numberBars(std::vector<std::vector<PlanItem>> groups, double kerf);

// Never throws: every problem is an error or a warning of the plan.
Plan plan(const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit);

} // namespace korvane
