#pragma once
// Gilmore and Gomory's column generation: the linear relaxation of "cover every kind's demand
// with as few bars as possible", its columns priced in by the exact knapsack, and the lower
// bound it proves on the way (Farley's bound, then the rounded-up optimum once converged).

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "master_lp.h"
#include "pricing.h"
#include "problem.h"
#include "work.h"

namespace korvane::opt {

class ColumnGeneration final {
public:
    ColumnGeneration(const Problem& problem, Work& work);

    // False when the pattern is empty or already a column.
    bool addColumn(const Pattern& pattern);

    // Solves the master on `demand` until no pattern prices out, the bound reaches `target`,
    // or the work runs out; `bound` receives the best lower bound proved for these demands.
    // False when the work, or the `rounds` given (-1: any number), ran out before.
    bool generate(const std::vector<int>& demand, std::size_t target, std::size_t& bound,
                  std::int64_t rounds = -1);
    // Whether the last generate() stopped at its rounds.
    bool capped() const { return m_capped; }

    // Dual-optimal inequalities (Ben Amor, Desrosiers and Valério de Carvalho): a plain copy
    // can always stand where a heavier plain copy stood, so some optimal duals grow with the
    // weight. Free columns that let a heavier kind's cover serve the next lighter one say so
    // to the master, which then converges in far fewer rounds to the same value.
    void addExchanges();

    // Takes the free exchange columns out of the master (they speed the bound, but a
    // solution that leans on them rounds into fewer whole bars); generate() again next.
    void dropExchanges();

    // The last solution, one value per pattern of columns().
    std::vector<double> values() const;
    const std::vector<Pattern>& columns() const { return m_columns; }
    // The last solution's value of a copy of each kind (>= 0).
    const std::vector<double>& duals() const { return m_duals; }

private:
    void setDemand(const std::vector<int>& demand);

    const Problem& m_problem;
    Work& m_work;
    Pricer m_pricer;
    std::unique_ptr<MasterLp> m_lp;
    std::vector<int> m_demand; // of the master as it stands
    std::vector<double> m_duals;
    std::vector<Pattern> m_columns;
    std::vector<int> m_lpColumn; // per pattern, its column in the master
    int m_lpColumns = 0;
    std::vector<int> m_exchanges; // the free exchange columns still open
    bool m_capped = false;
    std::set<Pattern> m_known;
};

// One bar's pattern: its kinds with their counts.
Pattern patternOf(const std::vector<int>& items);

} // namespace korvane::opt
