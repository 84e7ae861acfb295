// The knapsack pricing of the stock relaxation: its branch and bound finds the bar of the
// same value as the table on random knapsacks (demands bounding the copies, angle-cut kinds,
// shorter remnants priced from the same kinds), and every bar either hands back fits its
// stock. A bar worth less than the best one makes the relaxation's bound invalid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <optimise/optimise.h>

#include "pricing.h"
#include "problem.h"
#include "work.h"

namespace korvane::opt {
namespace {

struct Case {
    unsigned seed;
    int knapsacks;
    int kinds;         // kinds per knapsack, at most
    int stock;         // mm, the longest stock; remnants are shorter
    double shortest;   // the shortest kind, share of the stock
    double angleShare; // share of kinds with a start or an end cut
    bool wholeValues;  // values in whole numbers: many ties between bars
};

// The bar's value, or -1 when it breaks a rule of the knapsack.
double checkedValue(const Problem& pb, const Pattern& bar, const std::vector<double>& values,
                    const std::vector<int>& limits, std::int64_t capacity) {
    std::int64_t load = 0;
    int starts = 0;
    int ends = 0;
    double value = 0;
    for (const auto& [k, count] : bar) {
        const auto i = static_cast<std::size_t>(k);
        if (k < 0 || i >= pb.kinds.size() || count <= 0 || count > limits[i]) {
            return -1;
        }
        load += pb.kinds[i].weight * count;
        starts += pb.kinds[i].end == End::Start ? count : 0;
        ends += pb.kinds[i].end == End::End ? count : 0;
        value += values[i] * count;
    }
    return load <= capacity && starts <= 1 && ends <= 1 ? value : -1;
}

TEST(StockPricing, SearchFindsTheTablesBestOnRandomKnapsacks) {
    const Case cases[] = {
        {1, 250, 12, 2000, 0.02, 0.0, false}, // many small copies, demands bounding them
        {2, 250, 20, 3000, 0.05, 0.3, false}, // angle cuts
        {3, 250, 25, 2500, 0.01, 0.5, true},  // ties everywhere
        {4, 250, 8, 4000, 0.20, 0.6, false},  // few copies a bar, mostly angle cuts
        {5, 250, 30, 1500, 0.005, 0.2, true}, // tiny copies, long searches
        {6, 250, 16, 3000, 0.10, 0.0, true},  // plain, whole values
        {7, 250, 60, 3000, 0.20, 0.0, false}, // many heavy kinds, at most five copies a bar
        {8, 250, 60, 3000, 0.25, 0.4, true},  // the same with angle cuts and ties
        {9, 250, 40, 5000, 0.30, 0.1, false}, // at most three copies a bar
    };
    int searched = 0;
    int total = 0;
    for (const Case& c : cases) {
        // The generator's numbers are the same with every standard library; its distributions
        // are not: the same knapsacks everywhere.
        std::mt19937 rng(c.seed);
        const auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); };
        const auto integer = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
        for (int n = 0; n < c.knapsacks; ++n) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + ", knapsack " + std::to_string(n));
            const double kerf = integer(0, 1) * 3.0;
            std::vector<Kind> kinds;
            const int count = integer(1, c.kinds);
            for (int i = 0; i < count; ++i) {
                Kind k;
                k.length = std::round(uniform(c.shortest, 0.8) * c.stock);
                const double a = uniform(0, 1);
                k.end = a < c.angleShare / 2 ? End::Start : a < c.angleShare ? End::End : End::Plain;
                k.demand = integer(1, 8);
                kinds.push_back(k);
            }
            std::sort(kinds.begin(), kinds.end(),
                      [](const Kind& a, const Kind& b) { return a.length > b.length; });
            const Problem pb = makeProblem(kinds, kerf, c.stock);
            ASSERT_TRUE(pb.exactGrid);
            std::vector<double> values;
            std::vector<int> limits;
            for (const Kind& k : pb.kinds) {
                const double v = uniform(-0.1, 1.3) * (k.length + kerf) / (c.stock + kerf);
                values.push_back(c.wholeValues ? std::round(v * 20) : v);
                limits.push_back(integer(0, k.demand));
            }
            // The stock and two to four remnants; a bar pays above its own cost.
            std::vector<std::int64_t> capacities{pb.capacity};
            std::vector<double> above{c.wholeValues ? 20.0 : 1.0};
            for (int r = integer(2, 4); r > 0; --r) {
                const double length = std::round(uniform(0.2, 0.95) * c.stock);
                capacities.push_back(capacityOn(pb, kerf, length));
                above.push_back(uniform(0, 0.5));
            }

            const OptimiseLimits lim;
            Work tableWork(lim, nullptr);
            Work searchWork(lim, nullptr);
            Pricer tablePricer(pb);
            Pricer searchPricer(pb);
            const std::vector<Priced> table =
                tablePricer.bestEach(values, limits, capacities, above, 8, 0, tableWork);
            const std::vector<Priced> search =
                searchPricer.bestEach(values, limits, capacities, above, 8, lim.maxPricingNodes, searchWork);
            ASSERT_EQ(table.size(), capacities.size());
            ASSERT_EQ(search.size(), capacities.size());
            for (std::size_t i = 0; i < capacities.size(); ++i) {
                SCOPED_TRACE("capacity " + std::to_string(capacities[i]));
                ASSERT_TRUE(table[i].exact);
                ASSERT_TRUE(search[i].exact);
                EXPECT_FALSE(table[i].searched);
                const double tol = 1e-9 * std::max(1.0, table[i].value);
                EXPECT_NEAR(search[i].value, table[i].value, tol);
                for (const Priced* p : {&table[i], &search[i]}) {
                    const double v = checkedValue(pb, p->pattern, values, limits, capacities[i]);
                    if (p->pattern.empty()) {
                        EXPECT_EQ(p->value, 0);
                    } else {
                        EXPECT_NEAR(v, p->value, tol);
                    }
                    for (const Pattern& other : p->others) {
                        const double o = checkedValue(pb, other, values, limits, capacities[i]);
                        EXPECT_GE(o, 0);
                        EXPECT_LE(o, p->value + tol);
                    }
                }
                for (const Pattern& other : search[i].others) {
                    EXPECT_GT(checkedValue(pb, other, values, limits, capacities[i]), above[i]);
                }
            }
            searched += search.front().searched ? 1 : 0;
            ++total;
        }
    }
    // The branch and bound answered, not its fallback: the table is checked against itself
    // otherwise.
    EXPECT_GT(searched, total * 3 / 4);
}

} // namespace
} // namespace korvane::opt
