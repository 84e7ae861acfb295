#include "stock_columns.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "kinds.h"
#include "master_lp.h"
#include "pricing.h"
#include "problem.h"

namespace korvane::opt {

namespace {

// Rounds of the master at most, and simplex iterations per solve.
constexpr std::int64_t ROUNDS = 40;
constexpr std::int64_t PIVOTS = 20000;
// A column enters when it lowers the cost by more than this share of the longest length.
constexpr double PRICE_EPS = 1e-9;
// The bound gives way to this share of itself, for the LP's rounding errors.
constexpr double BOUND_EPS = 1e-7;
// Work units per simplex iteration and row or column of the master.
constexpr std::int64_t PIVOT_UNITS = 8;
// Generation stops once the bound is within this share of the master's value.
constexpr double CLOSE_ENOUGH = 0.005;
// Sums of new lengths tried when the bound is rounded up to what can be bought.
constexpr std::int64_t ROUNDING_STEPS = 200000;

} // namespace

StockBars stockColumns(const std::vector<const PlanItem*>& copies, const std::vector<StockType>& types,
                       double kerf, const std::vector<std::vector<const PlanItem*>>& startItems,
                       const std::vector<std::size_t>& startTypes, double target, Work& work) {
    StockBars out;
    const KindGroups groups = groupKinds(copies);
    const std::size_t kindCount = groups.kinds.size();
    // Copies with both cuts, by length: each takes a bar alone.
    std::map<double, std::vector<const PlanItem*>, std::greater<>> both;
    for (const PlanItem* p : groups.bothCuts) {
        both[p->length].push_back(p);
    }
    std::vector<double> bothLength;
    std::vector<std::vector<const PlanItem*>> bothCopies;
    for (auto& [length, list] : both) {
        bothLength.push_back(length);
        bothCopies.push_back(list);
    }
    const std::size_t rows = kindCount + bothLength.size();
    std::vector<double> demands(rows);
    std::vector<int> demand(kindCount);
    for (std::size_t k = 0; k < kindCount; ++k) {
        demand[k] = groups.kinds[k].demand;
        demands[k] = demand[k];
    }
    for (std::size_t b = 0; b < bothLength.size(); ++b) {
        demands[kindCount + b] = static_cast<double>(bothCopies[b].size());
    }
    // A row per limited stock type: minus its bars >= minus its quantity.
    std::vector<int> stockRow(types.size(), -1);
    double longest = 0;
    for (std::size_t s = 0; s < types.size(); ++s) {
        longest = std::max(longest, types[s].length);
        if (types[s].left >= 0) {
            stockRow[s] = static_cast<int>(demands.size());
            demands.push_back(-static_cast<double>(types[s].left));
        }
    }
    std::vector<Problem> problems;
    std::vector<Pricer> pricers;
    problems.reserve(types.size());
    for (const StockType& t : types) {
        problems.push_back(makeProblem(groups.kinds, kerf, t.length));
    }
    pricers.reserve(types.size());
    for (const Problem& pb : problems) {
        pricers.emplace_back(pb);
    }
    // One table prices every length at once when they share the grid of the longest.
    std::size_t longestType = 0;
    for (std::size_t s = 0; s < types.size(); ++s) {
        longestType = types[s].length > types[longestType].length ? s : longestType;
    }
    std::vector<std::int64_t> capacities;
    for (const StockType& t : types) {
        const std::int64_t c = capacityOn(problems[longestType], kerf, t.length);
        if (c < 0) {
            capacities.clear();
            break;
        }
        capacities.push_back(c);
    }
    std::unique_ptr<MasterLp> lp = makeMasterLp(demands);
    // Columns: (stock type, kinds with counts; a row past the kinds for a copy with both cuts).
    std::vector<std::pair<std::size_t, Pattern>> columns;
    std::vector<std::size_t> lpColumn; // per column, its index in the master
    std::set<std::pair<std::size_t, Pattern>> known;
    const auto cost = [&](std::size_t s) { return types[s].remnant ? 0.0 : types[s].length; };
    const auto add = [&](std::size_t s, const Pattern& pattern) {
        if (pattern.empty() || !known.insert({s, pattern}).second) {
            return false;
        }
        Pattern col = pattern;
        if (stockRow[s] >= 0) {
            col.emplace_back(stockRow[s], -1);
        }
        lp->addColumn(col, cost(s));
        lpColumn.push_back(static_cast<std::size_t>(lp->columns()) - 1);
        columns.emplace_back(s, pattern);
        return true;
    };
    // The starting plan's bars keep the master feasible from the first round.
    for (std::size_t i = 0; i < startItems.size(); ++i) {
        std::map<int, int> counts;
        for (const PlanItem* p : startItems[i]) {
            const int k = groups.kindOf(*p);
            if (k >= 0) {
                ++counts[k];
            } else {
                const auto at = std::find(bothLength.begin(), bothLength.end(), p->length);
                ++counts[static_cast<int>(kindCount + static_cast<std::size_t>(at - bothLength.begin()))];
            }
        }
        add(startTypes[i], Pattern(counts.begin(), counts.end()));
    }
    for (std::size_t s = 0; s < types.size(); ++s) {
        for (std::size_t b = 0; b < bothLength.size(); ++b) {
            if (!(bothLength[b] > types[s].length)) {
                add(s, {{static_cast<int>(kindCount + b), 1}});
            }
        }
    }

    // Free exchange columns (see ColumnGeneration::addExchanges): a plain copy can stand
    // where a heavier one stood, on any stock. They are kept out of the whole bars below.
    std::size_t exchanges = 0;
    {
        int heavier = -1;
        for (std::size_t k = 0; k < kindCount; ++k) {
            if (groups.kinds[k].end != End::Plain) {
                continue;
            }
            if (heavier >= 0) {
                lp->addColumn({{heavier, -1}, {static_cast<int>(k), 1}}, 0.0);
                ++exchanges;
            }
            heavier = static_cast<int>(k);
        }
    }
    double bound = 0;
    bool converged = false;
    for (std::int64_t round = 0; round < ROUNDS && !work.stopped(); ++round) {
        const bool solved = lp->solve(PIVOTS);
        const auto size = static_cast<std::int64_t>(demands.size() + columns.size());
        work.charge(lp->pivots() * size * PIVOT_UNITS + size);
        if (!solved) {
            work.limitHit();
            break;
        }
        std::vector<double> duals = lp->duals();
        for (double& d : duals) {
            d = std::max(d, 0.0);
        }
        const std::vector<double> values(duals.begin(),
                                         duals.begin() + static_cast<std::ptrdiff_t>(kindCount));
        bool added = false;
        bool exact = true;
        // Lagrangian bound: the kinds' rows priced by the duals, scaled down so that no
        // unlimited length prices out; limited stock at most its quantity of best bars.
        double scale = 1;
        std::vector<double> best(types.size(), 0);
        std::vector<Priced> each;
        if (!capacities.empty()) {
            each = pricers[longestType].bestEach(values, demand, capacities, work);
            work.charge(each.empty() ? 0 : each.front().nodes);
        }
        for (std::size_t s = 0; s < types.size(); ++s) {
            Priced priced;
            if (!each.empty()) {
                priced = std::move(each[s]);
            } else {
                std::vector<int> limit = demand;
                for (std::size_t k = 0; k < kindCount; ++k) {
                    if (groups.kinds[k].length > types[s].length) {
                        limit[k] = 0;
                    }
                }
                priced = pricers[s].best(values, limit, false, work.limits.maxPricingNodes, work);
                work.charge(priced.nodes);
            }
            double value = priced.value;
            double loose = priced.value;
            if (!priced.exact) {
                exact = false;
            } else if (!problems[s].exactGrid) {
                std::vector<int> limit = demand;
                for (std::size_t k = 0; k < kindCount; ++k) {
                    if (groups.kinds[k].length > types[s].length) {
                        limit[k] = 0;
                    }
                }
                const Priced l = pricers[s].best(values, limit, true, work.limits.maxPricingNodes, work);
                work.charge(l.nodes);
                exact = exact && l.exact;
                loose = l.value;
            }
            Pattern single;
            for (std::size_t b = 0; b < bothLength.size(); ++b) {
                if (!(bothLength[b] > types[s].length) && duals[kindCount + b] > loose) {
                    loose = duals[kindCount + b];
                }
                if (!(bothLength[b] > types[s].length) && duals[kindCount + b] > value) {
                    value = duals[kindCount + b];
                    single = {{static_cast<int>(kindCount + b), 1}};
                }
            }
            best[s] = loose;
            const double mu = stockRow[s] >= 0 ? duals[static_cast<std::size_t>(stockRow[s])] : 0;
            if (cost(s) + mu - value < -PRICE_EPS * std::max(1.0, longest)) {
                added = add(s, single.empty() ? priced.pattern : single) || added;
            }
            if (types[s].left < 0 && loose > cost(s)) {
                scale = std::min(scale, cost(s) / loose);
            }
        }
        if (exact) {
            double l = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                l += scale * duals[r] * demands[r];
            }
            for (std::size_t s = 0; s < types.size(); ++s) {
                if (types[s].left >= 0) {
                    l += static_cast<double>(types[s].left) * std::min(0.0, cost(s) - scale * best[s]);
                }
            }
            bound = std::max(bound, l);
        } else {
            work.limitHit();
        }
        if (!added) {
            converged = exact;
            break;
        }
        // Nothing to gain: the bound already reaches the cheapest plan known, or what is
        // left between it and the master's value is too little to matter.
        if (exact && (roundUpToStock(bound, types) >= target - BOUND_EPS * std::max(1.0, target) ||
                      bound >= lp->objective() - CLOSE_ENOUGH * std::max(1.0, lp->objective()))) {
            converged = true;
            break;
        }
    }
    out.converged = converged;
    out.newStockBound = std::max(0.0, bound - BOUND_EPS * std::max(1.0, bound));

    // Whole bars of the solution, as far as copies and stock are left.
    const std::vector<double> all = lp->values();
    std::vector<double> x(columns.size());
    for (std::size_t j = 0; j < columns.size(); ++j) {
        x[j] = all[lpColumn[j]];
    }
    std::vector<std::size_t> next(kindCount, 0);
    std::vector<std::size_t> nextBoth(bothLength.size(), 0);
    std::vector<std::int64_t> left;
    for (const StockType& t : types) {
        left.push_back(t.left);
    }
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const auto& [s, pattern] = columns[j];
        for (auto whole = static_cast<std::int64_t>(std::floor(x[j] + 1e-6)); whole > 0 && left[s] != 0;
             --whole) {
            std::vector<const PlanItem*> bar;
            for (const auto& [row, count] : pattern) {
                const auto r = static_cast<std::size_t>(row);
                for (int c = 0; c < count; ++c) {
                    if (r < kindCount && next[r] < groups.copies[r].size()) {
                        bar.push_back(groups.copies[r][next[r]++]);
                    } else if (r >= kindCount && nextBoth[r - kindCount] < bothCopies[r - kindCount].size()) {
                        bar.push_back(bothCopies[r - kindCount][nextBoth[r - kindCount]++]);
                    }
                }
            }
            if (bar.empty()) {
                break;
            }
            if (left[s] > 0) {
                --left[s];
            }
            out.bars.push_back(std::move(bar));
            out.types.push_back(s);
        }
    }
    return out;
}

double roundUpToStock(double bound, const std::vector<StockType>& types) {
    std::vector<StockType> news;
    for (const StockType& t : types) {
        if (!t.remnant && t.left != 0) {
            news.push_back(t);
        }
    }
    std::sort(news.begin(), news.end(),
              [](const StockType& a, const StockType& b) { return a.length > b.length; });
    const double need = bound - BOUND_EPS * std::max(1.0, bound);
    if (need <= 0 || news.empty()) {
        return std::max(0.0, bound);
    }
    double best = INFINITY;
    std::int64_t steps = 0;
    bool aborted = false;
    const auto search = [&](const auto& self, std::size_t i, double sum) -> void {
        if (sum >= need) {
            best = std::min(best, sum);
            return;
        }
        if (i == news.size() || aborted) {
            return;
        }
        if (++steps > ROUNDING_STEPS) {
            aborted = true;
            return;
        }
        const double l = news[i].length;
        auto most = static_cast<std::int64_t>(std::ceil((need - sum) / l));
        if (news[i].left >= 0) {
            most = std::min(most, news[i].left);
        }
        for (std::int64_t c = most; c >= 0 && !aborted; --c) {
            const double s = sum + static_cast<double>(c) * l;
            if (s < best) {
                self(self, i + 1, s);
            }
        }
    };
    search(search, 0, 0.0);
    return aborted || !std::isfinite(best) ? bound : best;
}

} // namespace korvane::opt
