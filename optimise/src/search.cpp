#include "search.h"

#include "bounds.h"
#include "column_generation.h"
#include "completion.h"
#include "diving.h"
#include "neighbourhood.h"
#include "packing.h"

namespace korvane::opt {

namespace {

// Work of the first packings of the whole job.
constexpr std::int64_t FIRST_NODES_PER_BAR = 3000;
constexpr std::int64_t FIRST_MOVES = 200000;
// Shares of the slack per bar (percent) the first packings allow.
constexpr int FIRST_ALLOWANCES[] = {100, 200, 50};
// Steps of the exact completion at the bound, before and after column generation.
// The search after column generation gets more on small jobs, where it can be complete.
constexpr std::int64_t FIRST_COMPLETION_NODES = 200000;
constexpr std::int64_t COMPLETION_NODES = 300000;
constexpr std::int64_t SMALL_COMPLETION_NODES = 3000000;
constexpr std::size_t SMALL_BARS = 40;
// Repairs of a few bars tried for each bar taken off the best packing; before column
// generation only on jobs of more bars than this.
constexpr int REPAIR_ATTEMPTS = 30;
constexpr std::size_t LARGE_BARS = 100;
// Above this many bars the master starts from the best packing alone.
constexpr std::size_t HUGE_BARS = 1000;
// Rounds of column generation before the master gets its exchange columns.
constexpr std::int64_t PLAIN_ROUNDS = 40;
// Work of the whole run up to which the master of a huge job is solved before rounding.
constexpr std::int64_t HUGE_MASTER_WORK = 200000000;
// Dives tried from the top before the search settles for its best.
constexpr int DIVE_ATTEMPTS = 8;

// Tries to pack every copy into as many bars as the bound; on an exact grid a complete
// search that finds none proves one bar more.
void completeAtBound(const Problem& problem, Completion& completion, Incumbent& inc,
                     const std::vector<int>& demand, std::int64_t nodes, const std::vector<double>* values) {
    while (!inc.done()) {
        Packing p;
        const Completion::Result r = completion.find(demand, inc.bound, nodes, p, values);
        if (r == Completion::Result::Found) {
            inc.consider(std::move(p));
        } else if (r == Completion::Result::None && problem.exactGrid) {
            inc.raiseBound(inc.bound + 1);
            continue;
        }
        return;
    }
}

// Takes bars off the best packing by exact repairs of a few of its bars, while it can.
void repairBest(const Problem& problem, Completion& completion, Work& work, Incumbent& inc, Packing current,
                const std::vector<double>* values) {
    if (!inc.best.empty()) {
        current = inc.best;
    }
    while (!inc.done() && !work.stopped() &&
           repackNeighbourhood(current, problem, completion, work, REPAIR_ATTEMPTS, values)) {
        inc.consider(current);
    }
}

} // namespace

Incumbent search(const Problem& problem, Work& work, const std::vector<std::vector<int>>& firstFitBins,
                 std::int64_t& columns) {
    Incumbent inc;
    inc.bestCount = firstFitBins.size();
    std::vector<int> demand;
    for (const Kind& k : problem.kinds) {
        demand.push_back(k.demand);
    }
    inc.bound = simpleBound(problem, demand);
    if (inc.done()) {
        return inc;
    }

    // Bars filled one by one, each within a share of the slack the bound leaves per bar: a
    // bar may stay a little short so that short copies are kept for the bars that need
    // them. Shares tried in turn, each pass then improved by local search.
    Packer packer(problem, work);
    // A bar of thousands holds a few of hundreds of kinds: counting every kind the search
    // passes over would spend each bar's nodes on those that no longer fit.
    packer.stepOverMisfits(inc.bound > HUGE_BARS);
    std::vector<Packing> seeds;
    for (const int allowance : FIRST_ALLOWANCES) {
        Packing p = packer.fill(demand, FIRST_NODES_PER_BAR, inc.bound, allowance);
        packer.improve(p, inc.bound, FIRST_MOVES);
        seeds.push_back(p);
        inc.consider(std::move(p));
        if (inc.done() || work.stopped()) {
            return inc;
        }
    }
    Completion completion(problem, work);
    completeAtBound(problem, completion, inc, demand, FIRST_COMPLETION_NODES, nullptr);
    Packing bestSeed = seeds.front();
    for (const Packing& seed : seeds) {
        bestSeed = seed.size() < bestSeed.size() ? seed : bestSeed;
    }
    // On large jobs the master is slow to solve: exact repairs of a few bars come first.
    if (inc.bound > LARGE_BARS) {
        repairBest(problem, completion, work, inc, bestSeed, nullptr);
    }
    if (inc.done() || work.stopped()) {
        return inc;
    }

    // The master starts from the bars found so far and one single-kind bar per kind, so that
    // it is feasible from the first round. First fit's bars join when they are within the
    // strict capacity (a fit within the tolerance may not be).
    ColumnGeneration cg(problem, work);
    // On jobs of thousands of bars the first solve alone takes a third of the work and more,
    // each column costing in every pivot: the best packing's bars alone start the master.
    const bool huge = inc.bound > HUGE_BARS;
    const std::vector<Packing> bestOnly{bestSeed};
    const std::vector<std::vector<int>> none;
    for (const Packing& seed : huge ? bestOnly : seeds) {
        for (const Bin& bin : seed) {
            cg.addColumn(patternOf(bin.items));
        }
    }
    for (const std::vector<int>& items : huge ? none : firstFitBins) {
        Bin bin;
        bool fits = true;
        for (int k : items) {
            fits = fits && packer.fits(bin, k);
            packer.add(bin, k);
        }
        if (fits) {
            cg.addColumn(patternOf(items));
        }
    }
    for (std::size_t k = 0; k < problem.kinds.size(); ++k) {
        const Kind& kind = problem.kinds[k];
        const std::int64_t most =
            kind.end == End::Plain ? std::min<std::int64_t>(kind.demand, problem.capacity / kind.weight) : 1;
        cg.addColumn({{static_cast<int>(k), static_cast<int>(most)}});
    }
    std::size_t lpBound = 0;
    bool converged = false;
    if (huge) {
        // The master of thousands of bars is far from converging within the work (its value
        // creeps down by hundredths a round while each round prices a table of millions of
        // cells): it gets the exchange columns at once and a share of the work, and its
        // solution is then rounded into bars.
        cg.addExchanges();
        while (!work.stopped() && work.units() < HUGE_MASTER_WORK) {
            converged = cg.generate(demand, inc.bestCount, lpBound, 1);
            if (converged || !cg.capped()) {
                break;
            }
        }
        if (!converged && !work.stopped()) {
            cg.dropExchanges();
            std::size_t again = 0;
            cg.generate(demand, inc.bestCount, again, 1);
            inc.raiseBound(lpBound);
            Diving diving(problem, work, cg, packer, completion, inc);
            diving.round({}, demand);
            columns = static_cast<std::int64_t>(cg.columns().size());
            work.limitHit(); // the search was cut short: the plan says so
            return inc;
        }
    } else {
        converged = cg.generate(demand, inc.bestCount, lpBound, PLAIN_ROUNDS);
        if (!converged && cg.capped()) {
            // Tailing off: the exchange columns steady the duals.
            cg.addExchanges();
            converged = cg.generate(demand, inc.bestCount, lpBound);
        }
    }
    columns = static_cast<std::int64_t>(cg.columns().size());
    inc.raiseBound(lpBound);
    if (!converged || inc.done()) {
        return inc;
    }
    completeAtBound(problem, completion, inc, demand,
                    inc.bound <= SMALL_BARS ? SMALL_COMPLETION_NODES : COMPLETION_NODES, &cg.duals());
    repairBest(problem, completion, work, inc, bestSeed, &cg.duals());
    if (inc.done() || work.stopped()) {
        return inc;
    }
    cg.dropExchanges();
    Diving diving(problem, work, cg, packer, completion, inc);
    for (int attempt = 0; attempt < DIVE_ATTEMPTS && !inc.done() && !work.stopped(); ++attempt) {
        std::size_t again = 0;
        if (!cg.generate(demand, inc.bestCount, again)) {
            break;
        }
        if (attempt == 0) {
            diving.round({}, demand);
            if (inc.done()) {
                break;
            }
        }
        if (!diving.dive(demand)) {
            break;
        }
    }
    columns = static_cast<std::int64_t>(cg.columns().size());
    return inc;
}

} // namespace korvane::opt
