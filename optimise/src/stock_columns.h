#pragma once
// Column generation over every offered stock length and remnant: the linear relaxation of
// "cover every copy while buying as little new steel as possible", a remnant costing
// nothing but counted, a new bar costing its length, each pattern under the angle-cut rule
// of its own stock. It proves a lower bound on the new steel of any plan and, rounded bar by
// bar, gives a plan.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <core/plan/plan.h>

#include "kinds.h"
#include "master_lp.h"
#include "pricing.h"
#include "problem.h"
#include "work.h"

namespace korvane::opt {

// One offered stock length: remnants (free) or new bars; `left` -1 when unlimited.
struct StockType {
    double length = 0;
    std::int64_t left = -1;
    bool remnant = false;
};

// Bars of a rounded solution with their stock types, and the copies they leave.
struct StockBars {
    std::vector<std::vector<const PlanItem*>> bars;
    std::vector<std::size_t> types;
    std::vector<const PlanItem*> rest;
};

class StockMaster final {
public:
    StockMaster(const std::vector<const PlanItem*>& copies, const std::vector<StockType>& types, double kerf,
                Work& work);
    ~StockMaster();
    StockMaster(const StockMaster&) = delete;
    StockMaster& operator=(const StockMaster&) = delete;

    // A bar of a plan known, on stock type `type`. The bars of a plan that places every copy
    // within the quantities keep the master feasible from its first solve.
    void addBar(const std::vector<const PlanItem*>& copies, std::size_t type);

    // Column generation on the whole job, the duals priced steadied towards those of the best
    // bound so far, the first of which a copy's length gives. It stops once the bound, rounded
    // up to what can be bought, meets the master's value or `target` (the new steel of the
    // cheapest plan known), or once it has done `budget` units of work.
    void generate(std::int64_t budget, double target);

    // No plan buys less new steel (mm); 0 when none was proved. It gives way a little to
    // the LP's rounding errors.
    double bound() const;
    // The generation stopped at the bound, not at its budget.
    bool converged() const { return m_converged; }

    // Sequential rounding: the whole bars of the solution taken, each filled up with copies
    // left where it has room; when none is whole, the most used bar and those used nearly as
    // much; the rest solved again. Until every copy has a bar, the master fails or `budget`
    // units of work are done. Call once, after generate().
    StockBars round(std::int64_t budget);

private:
    struct Column {
        std::size_t type = 0;
        Pattern pattern; // rows of the copies, with counts
        int lp = 0;      // its column in the master
    };
    struct Exchange {
        int lp = 0;
        std::size_t from = 0; // the row whose cover serves
        std::size_t to = 0;   // the shorter row served
    };
    struct TypePrice {
        double value = 0; // the best bar's value under the duals priced
        double loose = 0; // no bar of this stock is worth more (loose weights)
        Pattern pattern;
        std::vector<Pattern> others;
        bool exact = true;
    };

    double cost(std::size_t type) const { return m_types[type].remnant ? 0.0 : m_types[type].length; }
    bool addColumn(std::size_t type, const Pattern& pattern);
    void addExchanges();
    // The solution with its exchanges carried out (see the definition).
    void unfoldExchanges();
    std::vector<TypePrice> price(const std::vector<double>& duals, const std::vector<double>& othersAbove);
    double lagrangian(const std::vector<double>& duals, const std::vector<TypePrice>& prices) const;
    // Prices `duals` once: the bound they prove, and the bars found that pay under the
    // master's `lpDuals` and `mu` (its duals of the copies and of the limited stock) added;
    // every bar found when `lpDuals` is empty. Returns the columns added.
    int priceAndAdd(const std::vector<double>& duals, const std::vector<double>& lpDuals,
                    const std::vector<double>& mu, bool& exact);
    // One master solve and one pricing; -1 when the master failed.
    int step();
    bool closeEnough(double target) const;
    bool solve(bool demandsOnly);
    // Takes one bar of `pattern` on `type`, as far as copies are left, filled up.
    bool takeBar(const Pattern& pattern, std::size_t type, StockBars& out);

    Work& m_work;
    std::vector<StockType> m_types;
    double m_kerf = 0;
    KindGroups m_groups;
    std::size_t m_kinds = 0;
    std::vector<double> m_bothLength;                       // lengths of copies with both cuts
    std::vector<std::vector<const PlanItem*>> m_bothCopies; // per such length
    std::size_t m_items = 0;          // rows of copies: kinds, then lengths with both cuts
    std::vector<int> m_stockRow;      // per type, -1 when unlimited
    std::vector<int> m_demand;        // per row of copies, what is left to cover
    std::vector<std::int64_t> m_left; // per type, bars left (-1: unlimited)
    std::vector<std::size_t> m_next;  // per row of copies, the next copy to hand out
    std::vector<Problem> m_problems;
    std::vector<Pricer> m_pricers;
    std::size_t m_longest = 0;
    std::vector<std::int64_t> m_capacities; // on the longest type's grid, or empty
    double m_longestLength = 0;
    std::unique_ptr<MasterLp> m_lp;
    int m_lpColumns = 0;
    std::vector<Column> m_columns;
    std::set<std::pair<std::size_t, Pattern>> m_known;
    std::vector<Exchange> m_exchanges;
    std::vector<double> m_center; // the duals of the best bound
    double m_bound = 0;
    double m_objective = 0;
    bool m_converged = false;
};

// The least total length of new bars, within their quantities, that reaches `bound`.
double roundUpToStock(double bound, const std::vector<StockType>& types);

} // namespace korvane::opt
