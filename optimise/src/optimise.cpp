#include <optimise/optimise.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "master_lp.h"
#include "packing.h"
#include "pricing.h"
#include "problem.h"

namespace korvane {

namespace {

using opt::Bin;
using opt::End;
using opt::Kind;
using opt::Packing;
using opt::Pattern;
using opt::Problem;
using opt::Work;

// A pattern is worth adding when its value beats one bar by more than the LP's noise.
constexpr double PRICE_EPS = 1e-9;
// Bounds are rounded up after giving way to this much floating-point error.
constexpr double BOUND_EPS = 1e-6;
// Work of the packing heuristics: the first packing of the whole job searches more for
// each bar than the completions of LP roundings, which are many and small.
constexpr std::int64_t FIRST_NODES_PER_BAR = 3000;
constexpr std::int64_t FIRST_MOVES = 200000;
constexpr std::int64_t ROUND_NODES_PER_BAR = 3000;
constexpr std::int64_t ROUND_MOVES = 20000;
// Shares of the slack per bar (percent) the first packings allow.
constexpr int FIRST_ALLOWANCES[] = {100, 200, 50};
constexpr int ROUND_ALLOWANCE = 100;
// Dives tried from the top before the search settles for its best.
constexpr int DIVE_ATTEMPTS = 8;

// The copies of the job grouped by kind; copies with both cuts apart.
struct Job {
    std::vector<Kind> kinds;                          // heaviest first
    std::vector<std::vector<const PlanItem*>> copies; // per kind, in sequence order
    std::vector<const PlanItem*> bothCuts;            // in sequence order
    std::vector<std::vector<int>> firstFitBins;       // first fit's bars without both cuts, as kinds
};

bool usable(double v) {
    return std::isfinite(v) && v > 0;
}

// Groups first fit's copies by (length, angle cuts). Lengths are compared exactly.
Job makeJob(const Plan& ff) {
    Job job;
    std::map<std::tuple<double, End>, std::vector<const PlanItem*>> byKind;
    for (const Bar& bar : ff.bars) {
        for (const PlanItem& it : bar.items) {
            if (it.sc && it.ec) {
                job.bothCuts.push_back(&it);
            } else {
                const End end = it.sc ? End::Start : it.ec ? End::End : End::Plain;
                byKind[{-it.length, end}].push_back(&it);
            }
        }
    }
    const auto byOrder = [](const PlanItem* a, const PlanItem* b) { return a->order < b->order; };
    std::sort(job.bothCuts.begin(), job.bothCuts.end(), byOrder);
    std::map<std::tuple<double, End>, int> index;
    for (auto& [key, items] : byKind) {
        std::sort(items.begin(), items.end(), byOrder);
        Kind k;
        k.length = -std::get<0>(key);
        k.end = std::get<1>(key);
        k.demand = static_cast<int>(items.size());
        index[key] = static_cast<int>(job.kinds.size());
        job.kinds.push_back(k);
        job.copies.push_back(std::move(items));
    }
    for (const Bar& bar : ff.bars) {
        if (bar.items.size() == 1 && bar.items.front().sc && bar.items.front().ec) {
            continue;
        }
        std::vector<int>& bin = job.firstFitBins.emplace_back();
        for (const PlanItem& it : bar.items) {
            const End end = it.sc ? End::Start : it.ec ? End::End : End::Plain;
            bin.push_back(index.at({-it.length, end}));
        }
    }
    return job;
}

// The bars of a packing turned back into copies of the job, in the order the user sees:
// bars by decreasing length (ties: the earlier first copy), and in each bar the start-cut
// copy, the plain copies longest first (ties: sequence order), the end-cut copy.
// Empty when a bar fails the plan's own fit test.
std::vector<std::vector<PlanItem>> layOut(const Job& job, const std::vector<std::vector<int>>& bins,
                                          double kerf, double stock) {
    const auto rank = [&](int kind) {
        const Kind& k = job.kinds[static_cast<std::size_t>(kind)];
        return std::make_tuple(k.end == End::Start ? 0 : k.end == End::Plain ? 1 : 2, kind);
    };
    // Kinds are numbered heaviest first, so sorting a bar's kinds by rank gives its
    // cutting order before copies are handed out.
    std::vector<std::vector<int>> sorted = bins;
    for (std::vector<int>& bin : sorted) {
        std::sort(bin.begin(), bin.end(), [&](int a, int b) { return rank(a) < rank(b); });
    }
    const auto totalOf = [&](const std::vector<int>& bin) {
        double sum = 0;
        for (int kind : bin) {
            sum = sum + job.kinds[static_cast<std::size_t>(kind)].length;
        }
        return bin.size() > 1 ? sum + kerf * static_cast<double>(bin.size() - 1) : sum;
    };
    // Copies are handed out along a first ordering by content, so equal runs give equal plans.
    std::vector<std::size_t> order(sorted.size());
    std::vector<double> totals(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        order[i] = i;
        totals[i] = totalOf(sorted[i]);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (totals[a] != totals[b]) {
            return totals[a] > totals[b];
        }
        return sorted[a] < sorted[b];
    });

    std::vector<std::size_t> next(job.kinds.size(), 0);
    std::size_t nextBoth = 0;
    std::vector<std::vector<PlanItem>> groups;
    groups.reserve(sorted.size() + job.bothCuts.size());
    for (std::size_t i : order) {
        std::vector<PlanItem>& g = groups.emplace_back();
        for (int kind : sorted[i]) {
            g.push_back(*job.copies[static_cast<std::size_t>(kind)][next[static_cast<std::size_t>(kind)]++]);
        }
    }
    for (; nextBoth < job.bothCuts.size(); ++nextBoth) {
        groups.push_back({*job.bothCuts[nextBoth]});
    }
    for (std::vector<PlanItem>& g : groups) {
        std::stable_sort(g.begin(), g.end(), opt::cutsBefore);
    }
    std::vector<double> groupTotals(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        double sum = 0;
        for (const PlanItem& it : groups[i]) {
            sum = sum + it.length;
        }
        groupTotals[i] = groups[i].size() > 1 ? sum + kerf * static_cast<double>(groups[i].size() - 1) : sum;
    }
    std::vector<std::size_t> final(groups.size());
    for (std::size_t i = 0; i < final.size(); ++i) {
        final[i] = i;
    }
    std::sort(final.begin(), final.end(), [&](std::size_t a, std::size_t b) {
        if (groupTotals[a] != groupTotals[b]) {
            return groupTotals[a] > groupTotals[b];
        }
        return groups[a].front().order < groups[b].front().order;
    });
    std::vector<std::vector<PlanItem>> out;
    out.reserve(groups.size());
    for (std::size_t i : final) {
        // The plan's own test, copy by copy in cutting order, as first fit filled its bars.
        const std::vector<PlanItem>& g = groups[i];
        double used = g.front().length;
        for (std::size_t k = 1; k < g.size(); ++k) {
            if (!fitsOnBar(used, kerf, g[k].length, stock)) {
                return {};
            }
            used = (used + kerf) + g[k].length;
        }
        out.push_back(std::move(groups[i]));
    }
    return out;
}

// The search proper, on the copies without both cuts.
class Search final {
public:
    Search(const Problem& problem, Work& work, const std::vector<std::vector<int>>& firstFitBins)
        : m_problem(problem)
        , m_work(work)
        , m_packer(problem, work)
        , m_pricer(problem)
        , m_firstFit(firstFitBins)
        , m_bestCount(firstFitBins.size()) {
        for (const Kind& k : problem.kinds) {
            m_demand.push_back(k.demand);
        }
    }

    void run() {
        m_bound = simpleBound();
        if (done()) {
            return;
        }
        // Bars filled one by one, each within a share of the slack the bound leaves per
        // bar: a bar may stay a little short so that short copies are kept for the bars
        // that need them. Shares tried in turn, each pass then improved by local search.
        for (const int allowance : FIRST_ALLOWANCES) {
            Packing p = m_packer.fill(m_demand, FIRST_NODES_PER_BAR, m_bound, allowance);
            m_packer.improve(p, m_bound, FIRST_MOVES);
            m_seeds.push_back(p);
            consider(std::move(p));
            if (done() || m_work.stoppedNow()) {
                return;
            }
        }
        columnGeneration();
    }

    std::size_t bound() const { return m_bound; }
    std::int64_t columns() const { return static_cast<std::int64_t>(m_columns.size()); }
    std::size_t bestCount() const { return m_bestCount; }
    // Empty when first fit's bars were never beaten.
    const Packing& best() const { return m_best; }

private:
    bool done() const { return m_bestCount <= m_bound; }

    void consider(Packing p) {
        if (p.size() < m_bestCount) {
            m_bestCount = p.size();
            m_best = std::move(p);
        }
    }

    // Every bar holds at most one start-cut and one end-cut copy, and at most the
    // capacity in (loose) weight; and a copy longer than half a bar shares it with no
    // other such copy (Martello and Toth's L2).
    std::size_t simpleBound() const {
        std::int64_t starts = 0;
        std::int64_t ends = 0;
        for (const Kind& k : m_problem.kinds) {
            starts += k.end == End::Start ? k.demand : 0;
            ends += k.end == End::End ? k.demand : 0;
        }
        return static_cast<std::size_t>(std::max({starts, ends, weightBound()}));
    }

    // For each threshold a (0, then every loose weight up to half the capacity): copies
    // heavier than C - a each fill a bar no copy of a or more joins; copies in (C/2, C - a]
    // each need a bar of their own too, and the copies in [a, C/2] go into the room those
    // leave or into further bars.
    std::int64_t weightBound() const {
        const std::int64_t c = m_problem.relaxedCapacity;
        std::vector<std::int64_t> thresholds{0};
        for (const Kind& k : m_problem.kinds) {
            if (2 * k.relaxed <= c) {
                thresholds.push_back(k.relaxed);
            }
        }
        std::int64_t best = 0;
        for (std::int64_t a : thresholds) {
            std::int64_t big = 0;   // copies heavier than C - a
            std::int64_t large = 0; // in (C/2, C - a]
            long double room = 0;   // left beside the `large` copies
            long double small = 0;  // weight in [a, C/2]
            for (const Kind& k : m_problem.kinds) {
                const std::int64_t w = k.relaxed;
                if (w > c - a) {
                    big += k.demand;
                } else if (2 * w > c) {
                    large += k.demand;
                    room += static_cast<long double>(c - w) * k.demand;
                } else if (w >= a) {
                    small += static_cast<long double>(w) * k.demand;
                }
            }
            const long double over = small - room;
            const auto extra =
                over > 0 ? static_cast<std::int64_t>(std::ceil(over / static_cast<long double>(c) - 1e-9L))
                         : 0;
            best = std::max(best, big + large + extra);
        }
        return best;
    }

    void columnGeneration() {
        std::vector<double> demands(m_demand.begin(), m_demand.end());
        m_lp = opt::makeMasterLp(demands);
        // Start from the bars found so far and one single-kind bar per kind, so that the
        // master is feasible from the first round. First fit's bars join when they are
        // within the strict capacity (a fit within the tolerance may not be).
        for (const Packing& seed : m_seeds) {
            for (const Bin& bin : seed) {
                addColumn(patternOf(bin.items));
            }
        }
        for (const std::vector<int>& items : m_firstFit) {
            Bin bin;
            bool fits = true;
            for (int k : items) {
                fits = fits && m_packer.fits(bin, k);
                m_packer.add(bin, k);
            }
            if (fits) {
                addColumn(patternOf(items));
            }
        }
        for (std::size_t k = 0; k < m_problem.kinds.size(); ++k) {
            const Kind& kind = m_problem.kinds[k];
            const std::int64_t most =
                kind.end == End::Plain ? std::min<std::int64_t>(kind.demand, m_problem.capacity / kind.weight)
                                       : 1;
            addColumn({{static_cast<int>(k), static_cast<int>(most)}});
        }
        std::size_t residualBound = 0;
        if (!generate(m_demand, m_bestCount, residualBound)) {
            m_bound = std::max(m_bound, residualBound);
            return;
        }
        m_bound = std::max(m_bound, residualBound);
        if (done()) {
            return;
        }
        round({}, m_demand);
        // A dive that ends without reaching the bound is retried from the top with the
        // first pattern it picked on its own left out, a little like backtracking.
        for (int attempt = 0; attempt < DIVE_ATTEMPTS && !done() && !m_work.stoppedNow(); ++attempt) {
            if (attempt > 0) {
                for (std::size_t k = 0; k < m_demand.size(); ++k) {
                    m_lp->setDemand(static_cast<int>(k), m_demand[k]);
                }
                std::size_t again = 0;
                if (!generate(m_demand, m_bestCount, again)) {
                    return;
                }
            }
            if (!dive()) {
                return;
            }
        }
    }

    // Column generation on the demands `demand`, until no pattern prices out, the bound
    // reaches `target`, or the work runs out. `bound` receives the best lower bound found
    // for these demands. False when the work ran out.
    bool generate(const std::vector<int>& demand, std::size_t target, std::size_t& bound) {
        const OptimiseLimits& lim = m_work.limits;
        for (;;) {
            if (m_work.stoppedNow() || m_work.lpRounds >= lim.maxLpRounds) {
                return false;
            }
            ++m_work.lpRounds;
            if (!m_lp->solve(lim.maxLpPivots)) {
                return false;
            }
            std::vector<double> duals = m_lp->duals();
            double sum = 0;
            for (std::size_t k = 0; k < duals.size(); ++k) {
                duals[k] = std::max(duals[k], 0.0);
                sum += duals[k] * demand[k];
            }
            const opt::Priced priced = m_pricer.best(duals, demand, false, lim.maxPricingNodes, m_work);
            if (priced.exact) {
                // Farley's bound: the duals scaled down by the best pattern's value are
                // feasible for the dual of the full master, so their value bounds it.
                double most = priced.value;
                bool sound = true;
                if (!m_problem.exactGrid) {
                    const opt::Priced loose = m_pricer.best(duals, demand, true, lim.maxPricingNodes, m_work);
                    most = loose.value;
                    sound = loose.exact;
                }
                if (sound) {
                    const double value = sum / std::max(1.0, most);
                    bound = std::max(bound,
                                     static_cast<std::size_t>(std::max(0.0, std::ceil(value - BOUND_EPS))));
                }
                if (bound >= target) {
                    return true;
                }
                // The master's value only falls from here, so once the bound is its
                // ceiling no further round can raise the bound.
                if (static_cast<double>(bound) >= std::ceil(m_lp->objective() - BOUND_EPS)) {
                    return true;
                }
                if (priced.value <= 1 + PRICE_EPS) {
                    return true;
                }
            }
            if (m_work.stopped() || priced.value <= 1 + PRICE_EPS || !addColumn(priced.pattern)) {
                // A pattern met before means the LP's noise, not progress.
                return !m_work.stopped();
            }
            for (const Pattern& other : priced.others) {
                addColumn(other);
            }
        }
    }

    bool addColumn(const Pattern& pattern) {
        if (pattern.empty() || !m_known.insert(pattern).second) {
            return false;
        }
        m_lp->addColumn(pattern);
        m_columns.push_back(pattern);
        return true;
    }

    Pattern patternOf(const std::vector<int>& items) const {
        std::map<int, int> counts;
        for (int k : items) {
            ++counts[k];
        }
        return Pattern(counts.begin(), counts.end());
    }

    // Takes one bar of `pattern` out of `residual`, as far as the copies are still there.
    bool takeBar(const Pattern& pattern, std::vector<int>& residual, Packing& into) const {
        Bin bin;
        for (const auto& [kind, count] : pattern) {
            const int c = std::min(count, residual[static_cast<std::size_t>(kind)]);
            for (int i = 0; i < c; ++i) {
                m_packer.add(bin, kind);
            }
            residual[static_cast<std::size_t>(kind)] -= c;
        }
        if (bin.items.empty()) {
            return false;
        }
        into.push_back(std::move(bin));
        return true;
    }

    // Rounds the current LP solution: whole numbers of every pattern, then the copies
    // left packed bar by bar, then local search; `fixed` bars come first.
    void round(Packing fixed, std::vector<int> residual) {
        const std::vector<double> x = m_lp->values();
        Packing bars = std::move(fixed);
        for (std::size_t j = 0; j < x.size(); ++j) {
            const auto whole = static_cast<std::int64_t>(std::floor(x[j] + BOUND_EPS));
            for (std::int64_t t = 0; t < whole; ++t) {
                if (!takeBar(m_columns[j], residual, bars)) {
                    break;
                }
            }
        }
        // The rest aims at one bar fewer than the best so far.
        const std::size_t aim = m_bestCount > bars.size() + 1 ? m_bestCount - 1 - bars.size() : 0;
        Packing rest = m_packer.fill(residual, ROUND_NODES_PER_BAR, aim, ROUND_ALLOWANCE);
        for (Bin& b : rest) {
            bars.push_back(std::move(b));
        }
        m_packer.improve(bars, m_bound, ROUND_MOVES);
        consider(std::move(bars));
    }

    // Fixes bars of the LP solution and solves the rest again, as long as the rest's
    // bound leaves room for fewer bars than the best so far: first every whole bar of
    // the solution, then one bar of the most used pattern at a time.
    // False when there is nothing left to try.
    bool dive() {
        std::vector<int> residual = m_demand;
        Packing fixed;
        bool banned = false;
        while (!done() && m_work.dives < m_work.limits.maxDives && !m_work.stoppedNow()) {
            const std::vector<double> x = m_lp->values();
            const std::size_t before = fixed.size();
            for (std::size_t j = 0; j < x.size(); ++j) {
                const auto whole = static_cast<std::int64_t>(std::floor(x[j] + BOUND_EPS));
                for (std::int64_t t = 0; t < whole && takeBar(m_columns[j], residual, fixed); ++t) {
                }
            }
            if (fixed.size() == before) {
                std::size_t pick = x.size();
                double most = 0;
                for (std::size_t j = 0; j < x.size(); ++j) {
                    bool useful = false;
                    for (const auto& [kind, count] : m_columns[j]) {
                        useful = useful || residual[static_cast<std::size_t>(kind)] > 0;
                    }
                    if (useful && x[j] > most + BOUND_EPS && m_banned.count(j) == 0) {
                        most = x[j];
                        pick = j;
                    }
                }
                if (pick == x.size()) {
                    return false;
                }
                if (!banned) {
                    m_banned.insert(pick);
                    banned = true;
                }
                takeBar(m_columns[pick], residual, fixed);
            }
            ++m_work.dives;
            for (std::size_t k = 0; k < residual.size(); ++k) {
                m_lp->setDemand(static_cast<int>(k), residual[k]);
            }
            if (fixed.size() >= m_bestCount) {
                return banned;
            }
            std::size_t restBound = 0;
            const std::size_t target = m_bestCount - fixed.size();
            if (!generate(residual, target, restBound)) {
                return false;
            }
            if (restBound >= target) {
                return banned;
            }
            round(fixed, residual);
        }
        return false;
    }

    const Problem& m_problem;
    Work& m_work;
    opt::Packer m_packer;
    opt::Pricer m_pricer;
    const std::vector<std::vector<int>>& m_firstFit;
    std::vector<int> m_demand;
    std::vector<Packing> m_seeds; // the first packings, whose bars start the master
    std::size_t m_bound = 0;
    std::size_t m_bestCount;
    Packing m_best;
    std::unique_ptr<opt::MasterLp> m_lp;
    std::vector<Pattern> m_columns;
    std::set<Pattern> m_known;
    std::set<std::size_t> m_banned; // columns no dive picks alone any more
};

} // namespace

OptimiseOutcome optimisePlan(const Plan& firstFit, const OptimiseLimits& limits,
                             const std::atomic<bool>* cancel) {
    OptimiseOutcome out;
    out.plan = firstFit;
    out.bars = out.firstFitBars = static_cast<int>(firstFit.bars.size());
    for (const Bar& bar : firstFit.bars) {
        out.copies += static_cast<std::int64_t>(bar.items.size());
    }
    if (!firstFit.autoSplit || !firstFit.errors.empty() || firstFit.bars.empty() || !usable(firstFit.stock) ||
        !std::isfinite(firstFit.kerf) || firstFit.kerf < 0) {
        return out;
    }
    for (const Bar& bar : firstFit.bars) {
        for (const PlanItem& it : bar.items) {
            if (!usable(it.length) || it.length > firstFit.stock) {
                return out;
            }
        }
    }
    if (out.copies > limits.maxCopies) {
        out.status = OptimiseStatus::TooLarge;
        return out;
    }
    Job job = makeJob(firstFit);
    if (static_cast<std::int64_t>(job.kinds.size()) > limits.maxKinds) {
        out.status = OptimiseStatus::TooLarge;
        return out;
    }
    Work work(limits, cancel);
    const Problem problem = opt::makeProblem(job.kinds, firstFit.kerf, firstFit.stock);
    if (problem.capacity < 1) {
        return out;
    }
    Search search(problem, work, job.firstFitBins);
    search.run();
    out.work = {work.lpRounds, search.columns(), work.packingNodes, work.moves, work.dives};
    if (work.cancelled()) {
        out.status = OptimiseStatus::Cancelled;
        return out;
    }

    std::vector<std::vector<int>> bins;
    if (search.best().empty()) {
        bins = job.firstFitBins;
    } else {
        for (const Bin& b : search.best()) {
            bins.push_back(b.items);
        }
    }
    std::vector<std::vector<PlanItem>> groups = layOut(job, bins, firstFit.kerf, firstFit.stock);
    if (groups.empty() && !search.best().empty()) {
        // Never expected: the strict grid keeps every bar within the fit test.
        groups = layOut(job, job.firstFitBins, firstFit.kerf, firstFit.stock);
    }
    if (groups.empty()) {
        return out;
    }
    out.plan.bars = numberBars(std::move(groups), firstFit.kerf);
    out.plan.optimised = true;
    out.status = OptimiseStatus::Optimised;
    out.bars = static_cast<int>(out.plan.bars.size());
    out.lowerBound = static_cast<int>(search.bound() + job.bothCuts.size());
    out.optimal = out.bars == out.lowerBound;
    out.safetyStop = work.clockStopped();
    return out;
}

std::string optimiseOkText(const OptimiseOutcome& outcome) {
    switch (outcome.status) {
    case OptimiseStatus::TooLarge:
        return "Répartition optimisée indisponible pour " + std::to_string(outcome.copies) +
               " pièces : répartition simple.";
    case OptimiseStatus::Optimised: {
        std::string text = "Répartition optimisée : " + std::to_string(outcome.bars) + " barre(s)";
        text += outcome.optimal ? ", le minimum possible."
                                : " ; minimum possible : " + std::to_string(outcome.lowerBound) + ".";
        const int fewer = outcome.firstFitBars - outcome.bars;
        if (fewer > 0) {
            text += " " + std::to_string(fewer) + " barre(s) de moins qu'en répartition simple.";
        }
        return text;
    }
    case OptimiseStatus::NotAutomatic:
    case OptimiseStatus::Cancelled:
        break;
    }
    return {};
}

} // namespace korvane
