#pragma once
// The distribution over several stock lengths and remnants: the copies of the job spread
// so that as little new steel as possible is bought. Remnants cost nothing but are counted;
// new lengths may be limited too. Among plans that buy as much new steel, fewer bars win,
// then more remnant length used; but a remnant never stays idle while a copy it holds is
// cut from a new bar, even if taking it adds a bar: offcuts in the rack go first.
//
// The plan never buys more new steel than any simple distribution: remnants first (shortest
// or longest first), then first fit decreasing on each new length, each bar then moved to
// the shortest offered length that holds it. The search starts from the linear relaxation
// over every length and remnant: its column generation proves the bound on new steel, and
// its solution, rounded bar by bar, gives the plan. When that plan stays above the bound,
// the remnants filled with the fullest sets of copies they hold and the rest spread by the
// one-length optimiser are tried too; the cheapest plan wins.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/plan/plan.h>
#include <core/units/units.h>
#include <optimise/optimise.h>

namespace korvane {

// The offers as the planner uses them: lengths that are not a positive finite number and
// quantities of 0 left out, equal lengths of the same sort merged (their quantities added,
// unlimited when one is), a remnant without quantity counted as one; longest first,
// remnants before new bars of the same length.
std::vector<StockOffer> mergeOffers(const std::vector<StockOffer>& offers);

struct StockOutcome {
    Plan plan;                     // bars carry their own `stock` and `remnant`
    double newStock = 0;           // total length of the new bars of `plan`
    double fallbackNewStock = 0;   // the same for the cheapest simple distribution
    double newStockLowerBound = 0; // no plan buys less new steel; 0 when none was proved
    double remnantUsed = 0;        // total length of the remnants `plan` cuts
    int remnantBars = 0;           // remnants `plan` cuts
    bool searched = false;         // the search ran (no plan error, every copy placed)
    bool cancelled = false;        // the caller asked to stop: `plan` is the simple one
    bool limitReached = false;     // a work limit cut the search short
};

// Plans `entries` on the offered stock. The messages of plan() stand as they are, its
// "too long" error naming the longest offered length; copies no bar can take give
// "Stock insuffisant : {n} pièce(s) sans barre."; remnants none of which holds a copy give
// the warning "Aucun reste de barre utilisable.". Every limit is counted in work (`limits`, for
// each run of the optimiser), so a job gives the same plan on every run.
StockOutcome planWithStock(const std::vector<FileEntry>& entries, const MergeParams& params,
                           const std::vector<StockOffer>& offers, Unit unit,
                           const OptimiseLimits& limits = {}, const std::atomic<bool>* cancel = nullptr);

// Whether the plan buys no more new steel than the lower bound proves necessary.
bool stockAtBound(const StockOutcome& outcome);

// The line shown above the plan: bars, remnants cut, new steel bought and its minimum.
std::string stockOkText(const StockOutcome& outcome, Unit unit);

} // namespace korvane
