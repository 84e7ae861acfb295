#pragma once
// Column generation over every offered stock length and remnant: the linear relaxation of
// "cover every copy while buying as little new steel as possible", a remnant costing
// nothing but counted, a new bar costing its length, each pattern under the angle-cut rule
// of its own stock. It gives a lower bound on the new steel of any plan, and its solution,
// rounded down, the bars a plan can start from.

#include <cstdint>
#include <vector>

#include <core/plan/plan.h>

#include "work.h"

namespace korvane::opt {

// One offered stock length: remnants (free) or new bars; `left` -1 when unlimited.
struct StockType {
    double length = 0;
    std::int64_t left = -1;
    bool remnant = false;
};

struct StockBars {
    // No plan buys less new steel (mm). 0 when the generation did not converge.
    double newStockBound = 0;
    bool converged = false;
    // Whole bars of the relaxation's solution: copies in cutting order and their stock type.
    std::vector<std::vector<const PlanItem*>> bars;
    std::vector<std::size_t> types;
};

// `startItems` and `startTypes`: the bars of a plan that places every copy within the
// quantities, and their stock types, which keep the master feasible from the first round.
// `target`: the new steel of the cheapest plan known; a bound that reaches it ends the search.
// `newStockBound` gives way a little to the LP's rounding, and the generation stops once the
// bound is within half a percent of the relaxation's value.
StockBars stockColumns(const std::vector<const PlanItem*>& copies, const std::vector<StockType>& types,
                       double kerf, const std::vector<std::vector<const PlanItem*>>& startItems,
                       const std::vector<std::size_t>& startTypes, double target, Work& work);

// The least total length of new bars, within their quantities, that reaches `bound`.
double roundUpToStock(double bound, const std::vector<StockType>& types);

} // namespace korvane::opt
