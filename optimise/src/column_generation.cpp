#include "column_generation.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace korvane::opt {

namespace {

// A pattern is worth adding when its value beats one bar by more than the LP's noise.
constexpr double PRICE_EPS = 1e-9;
// Bounds are rounded up after giving way to this much floating-point error.
constexpr double BOUND_EPS = 1e-6;
// Work units per simplex iteration and row or column of the master: a pivot prices every
// column and updates a factor about as large as the rows.
constexpr std::int64_t PIVOT_UNITS = 8;
// The factor's updates grow with the square of the rows: a thousand rows add about half.
constexpr std::int64_t FACTOR_ROWS = 64;

} // namespace

Pattern patternOf(const std::vector<int>& items) {
    std::map<int, int> counts;
    for (int k : items) {
        ++counts[k];
    }
    return Pattern(counts.begin(), counts.end());
}

ColumnGeneration::ColumnGeneration(const Problem& problem, Work& work)
    : m_problem(problem)
    , m_work(work)
    , m_pricer(problem) {
    for (const Kind& k : problem.kinds) {
        m_demand.push_back(k.demand);
    }
    m_lp = makeMasterLp(std::vector<double>(m_demand.begin(), m_demand.end()));
}

void ColumnGeneration::addExchanges() {
    int heavier = -1;
    for (std::size_t k = 0; k < m_problem.kinds.size(); ++k) {
        if (m_problem.kinds[k].end != End::Plain) {
            continue;
        }
        if (heavier >= 0) {
            m_lp->addColumn({{heavier, -1}, {static_cast<int>(k), 1}}, 0.0);
            m_exchanges.push_back(m_lpColumns++);
        }
        heavier = static_cast<int>(k);
    }
}

void ColumnGeneration::dropExchanges() {
    for (int column : m_exchanges) {
        m_lp->closeColumn(column);
    }
    m_exchanges.clear();
}

std::vector<double> ColumnGeneration::values() const {
    const std::vector<double> all = m_lp->values();
    std::vector<double> out(m_columns.size());
    for (std::size_t j = 0; j < m_columns.size(); ++j) {
        out[j] = all[static_cast<std::size_t>(m_lpColumn[j])];
    }
    return out;
}

bool ColumnGeneration::addColumn(const Pattern& pattern) {
    if (pattern.empty() || !m_known.insert(pattern).second) {
        return false;
    }
    m_lp->addColumn(pattern);
    m_columns.push_back(pattern);
    m_lpColumn.push_back(m_lpColumns++);
    return true;
}

void ColumnGeneration::setDemand(const std::vector<int>& demand) {
    for (std::size_t k = 0; k < demand.size(); ++k) {
        if (demand[k] != m_demand[k]) {
            m_lp->setDemand(static_cast<int>(k), demand[k]);
            m_demand[k] = demand[k];
        }
    }
}

bool ColumnGeneration::generate(const std::vector<int>& demand, std::size_t target, std::size_t& bound,
                                std::int64_t rounds) {
    const OptimiseLimits& lim = m_work.limits;
    setDemand(demand);
    m_capped = false;
    for (std::int64_t round = 0;; ++round) {
        if (round == rounds) {
            m_capped = true;
            return false;
        }
        if (m_work.stopped()) {
            return false;
        }
        if (m_work.lpRounds >= lim.maxLpRounds) {
            m_work.limitHit();
            return false;
        }
        ++m_work.lpRounds;
        const bool solved = m_lp->solve(lim.maxLpPivots);
        const auto rows = static_cast<std::int64_t>(m_demand.size());
        const auto size = rows + static_cast<std::int64_t>(m_columns.size());
        m_work.charge(m_lp->pivots() * (size * PIVOT_UNITS + rows * rows / FACTOR_ROWS) + size);
        if (!solved) {
            m_work.limitHit();
            return false;
        }
        m_duals = m_lp->duals();
        std::vector<double>& duals = m_duals;
        double sum = 0;
        for (std::size_t k = 0; k < duals.size(); ++k) {
            duals[k] = std::max(duals[k], 0.0);
            sum += duals[k] * demand[k];
        }
        const Priced priced = m_pricer.best(duals, demand, false, lim.maxPricingNodes, m_work);
        m_work.charge(priced.nodes);
        if (!priced.exact) {
            m_work.limitHit();
        } else {
            // Farley's bound: the duals scaled down by the best pattern's value are feasible
            // for the dual of the full master, so their value bounds it.
            double most = priced.value;
            bool sound = true;
            if (!m_problem.exactGrid) {
                const Priced loose = m_pricer.best(duals, demand, true, lim.maxPricingNodes, m_work);
                m_work.charge(loose.nodes);
                most = loose.value;
                sound = loose.exact;
            }
            if (sound) {
                const double value = sum / std::max(1.0, most);
                bound =
                    std::max(bound, static_cast<std::size_t>(std::max(0.0, std::ceil(value - BOUND_EPS))));
            }
            if (bound >= target) {
                return true;
            }
            // The master's value only falls from here, so once the bound is its ceiling no
            // further round can raise the bound.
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

} // namespace korvane::opt
