#include "stock_columns.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace korvane::opt {

namespace {

// Simplex iterations per master solve.
constexpr std::int64_t PIVOTS = 20000;
// A column enters when it lowers the cost by more than this share of the longest length.
constexpr double PRICE_EPS = 1e-9;
// The bound gives way to this share of itself, for the LP's rounding errors.
constexpr double BOUND_EPS = 1e-7;
// Work units per simplex iteration and row or column of the master.
constexpr std::int64_t PIVOT_UNITS = 8;
// Generation stops once the bound is within this share of the master's value.
constexpr double CLOSE_ENOUGH = 0.001;
// Sums of new lengths tried when the bound is rounded up to what can be bought.
constexpr std::int64_t ROUNDING_STEPS = 200000;
// Weight of the duals of the best bound in the duals priced (Wentges' smoothing): the
// master's own duals swing from round to round, those of a good bound point the way.
constexpr double SMOOTHING = 0.5;
// Other sets of plain copies handed back by each pricing besides the best, per stock.
constexpr std::size_t FILLS_BELOW = 8;
// While rounding, a copy no bar left covers costs this many times the longest length: the
// master stays feasible whatever is left.
constexpr double UNCOVERED_COST = 4;
// LP values this close to a whole number count as it.
constexpr double ROUND_EPS = 1e-6;
// When no bar is whole, the bars used at least this much are taken with the most used one.
constexpr double ROUND_UP = 0.6;

} // namespace

StockMaster::StockMaster(const std::vector<const PlanItem*>& copies, const std::vector<StockType>& types,
                         double kerf, Work& work)
    : m_work(work)
    , m_types(types)
    , m_kerf(kerf) {
    m_groups = groupKinds(copies);
    m_kinds = m_groups.kinds.size();
    // Copies with both cuts, by length: each takes a bar alone.
    std::map<double, std::vector<const PlanItem*>, std::greater<>> both;
    for (const PlanItem* p : m_groups.bothCuts) {
        both[p->length].push_back(p);
    }
    for (auto& [length, list] : both) {
        m_bothLength.push_back(length);
        m_bothCopies.push_back(list);
    }
    m_items = m_kinds + m_bothLength.size();
    for (std::size_t k = 0; k < m_kinds; ++k) {
        m_demand.push_back(m_groups.kinds[k].demand);
    }
    for (const auto& list : m_bothCopies) {
        m_demand.push_back(static_cast<int>(list.size()));
    }
    m_next.assign(m_items, 0);
    std::vector<double> demands(m_demand.begin(), m_demand.end());
    // A row per limited stock type: minus its bars >= minus its quantity. No plan cuts more
    // bars than there are copies: larger quantities are as good as unlimited.
    const auto most = static_cast<std::int64_t>(copies.size());
    for (StockType& t : m_types) {
        if (t.left >= most) {
            t.left = -1;
        }
        m_left.push_back(t.left);
        m_stockRow.push_back(-1);
        if (t.left >= 0) {
            m_stockRow.back() = static_cast<int>(demands.size());
            demands.push_back(-static_cast<double>(t.left));
        }
    }
    m_problems.reserve(m_types.size());
    for (const StockType& t : m_types) {
        m_problems.push_back(makeProblem(m_groups.kinds, kerf, t.length));
        m_longestLength = std::max(m_longestLength, t.length);
    }
    m_pricers.reserve(m_types.size());
    for (const Problem& pb : m_problems) {
        m_pricers.emplace_back(pb);
    }
    // One table prices every length at once when they share the grid of the longest.
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        m_longest = m_types[s].length > m_types[m_longest].length ? s : m_longest;
    }
    for (const StockType& t : m_types) {
        const std::int64_t c = capacityOn(m_problems[m_longest], kerf, t.length);
        if (c < 0) {
            m_capacities.clear();
            break;
        }
        m_capacities.push_back(c);
    }
    m_lp = makeMasterLp(demands);
    // A copy with both cuts alone on any stock that holds it.
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        for (std::size_t b = 0; b < m_bothLength.size(); ++b) {
            if (!(m_bothLength[b] > m_types[s].length)) {
                addColumn(s, {{static_cast<int>(m_kinds + b), 1}});
            }
        }
    }
    addExchanges();
}

StockMaster::~StockMaster() = default;

bool StockMaster::addColumn(std::size_t type, const Pattern& pattern) {
    if (pattern.empty() || !m_known.insert({type, pattern}).second) {
        return false;
    }
    Pattern col = pattern;
    if (m_stockRow[type] >= 0) {
        col.emplace_back(m_stockRow[type], -1);
    }
    m_lp->addColumn(col, cost(type));
    m_columns.push_back({type, pattern, m_lpColumns++});
    return true;
}

void StockMaster::addBar(const std::vector<const PlanItem*>& copies, std::size_t type) {
    std::map<int, int> counts;
    for (const PlanItem* p : copies) {
        const int k = m_groups.kindOf(*p);
        if (k >= 0) {
            ++counts[k];
            continue;
        }
        const auto at = std::find(m_bothLength.begin(), m_bothLength.end(), p->length);
        if (at == m_bothLength.end()) {
            return; // never expected: every copy of the job has its row
        }
        ++counts[static_cast<int>(m_kinds + static_cast<std::size_t>(at - m_bothLength.begin()))];
    }
    addColumn(type, Pattern(counts.begin(), counts.end()));
}

// Dual-optimal inequalities (Ben Amor, Desrosiers and Valério de Carvalho): where a copy
// stood, a shorter one can stand instead: a plain copy anywhere, an angle-cut copy at the
// same end, any copy alone where a copy with both cuts stood. Free columns that let the
// cover of a row serve the next shorter row of each such sort keep the duals in that order,
// and the master converges in far fewer rounds to the same value.
void StockMaster::addExchanges() {
    const auto exchange = [&](std::size_t from, std::size_t to) {
        m_lp->addColumn({{static_cast<int>(from), -1}, {static_cast<int>(to), 1}}, 0.0);
        m_exchanges.push_back({m_lpColumns++, from, to});
    };
    // The longest kind at `end` no longer than `atMost` (kinds stand longest first), or -1.
    const auto firstOf = [&](End end, double atMost) {
        for (std::size_t k = 0; k < m_kinds; ++k) {
            if (m_groups.kinds[k].end == end && !(m_groups.kinds[k].length > atMost)) {
                return static_cast<int>(k);
            }
        }
        return -1;
    };
    for (std::size_t k = 0; k < m_kinds; ++k) {
        const Kind& kind = m_groups.kinds[k];
        for (std::size_t j = k + 1; j < m_kinds; ++j) {
            if (m_groups.kinds[j].end == kind.end) {
                exchange(k, j);
                break;
            }
        }
        if (kind.end != End::Plain) {
            const int plain = firstOf(End::Plain, kind.length);
            if (plain >= 0) {
                exchange(k, static_cast<std::size_t>(plain));
            }
        }
    }
    for (std::size_t b = 0; b < m_bothLength.size(); ++b) {
        const std::size_t row = m_kinds + b;
        if (b + 1 < m_bothLength.size()) {
            exchange(row, row + 1);
        }
        for (const End end : {End::Plain, End::Start, End::End}) {
            const int k = firstOf(end, m_bothLength[b]);
            if (k >= 0) {
                exchange(row, static_cast<std::size_t>(k));
            }
        }
    }
}

// The exchange columns speed the bound, but a solution that leans on them is no set of bars:
// its bars hold copies that serve shorter ones elsewhere. Carrying each exchange out, the bars
// that serve become the bars that hold the shorter copies (a bar used a fraction of a time
// is split where only part of it serves), which enter the master as columns of their own.
// Without the exchanges the master keeps its value, and its solution is one to round.
void StockMaster::unfoldExchanges() {
    if (m_exchanges.empty()) {
        return;
    }
    const std::vector<double> x = m_lp->values();
    struct Piece {
        std::size_t type;
        Pattern pattern;
        double x;
    };
    std::vector<Piece> pieces;
    for (const Column& col : m_columns) {
        const double v = x[static_cast<std::size_t>(col.lp)];
        if (v > ROUND_EPS) {
            pieces.push_back({col.type, col.pattern, v});
        }
    }
    // A row receives before it gives: longest first, and at one length the copies with both
    // cuts, then the angle-cut copies, then the plain ones.
    const auto rank = [&](std::size_t row) {
        if (row >= m_kinds) {
            return std::make_tuple(-m_bothLength[row - m_kinds], 0, row);
        }
        const Kind& k = m_groups.kinds[row];
        return std::make_tuple(-k.length, k.end == End::Plain ? 2 : 1, row);
    };
    std::vector<Exchange> order = m_exchanges;
    std::stable_sort(order.begin(), order.end(),
                     [&](const Exchange& a, const Exchange& b) { return rank(a.from) < rank(b.from); });
    const auto rowIs = [](std::size_t row) {
        return [row](const std::pair<int, int>& rc) { return static_cast<std::size_t>(rc.first) == row; };
    };
    for (const Exchange& e : order) {
        double left = x[static_cast<std::size_t>(e.lp)];
        for (std::size_t i = 0; i < pieces.size() && left > ROUND_EPS; ++i) {
            for (;;) {
                const Pattern& pattern = pieces[i].pattern;
                const auto at = std::find_if(pattern.begin(), pattern.end(), rowIs(e.from));
                if (at == pattern.end() || left <= ROUND_EPS) {
                    break;
                }
                Pattern moved = pattern;
                const auto from = moved.begin() + (at - pattern.begin());
                if (--from->second == 0) {
                    moved.erase(from);
                }
                const auto to = std::find_if(moved.begin(), moved.end(), rowIs(e.to));
                if (to != moved.end()) {
                    ++to->second;
                } else {
                    moved.emplace_back(static_cast<int>(e.to), 1);
                    std::sort(moved.begin(), moved.end());
                }
                const double share = std::min(pieces[i].x, left);
                left -= share;
                if (share >= pieces[i].x) {
                    pieces[i].pattern = std::move(moved);
                } else {
                    pieces[i].x -= share;
                    pieces.push_back({pieces[i].type, std::move(moved), share});
                }
            }
        }
    }
    for (const Piece& piece : pieces) {
        addColumn(piece.type, piece.pattern);
    }
    for (const Exchange& e : m_exchanges) {
        m_lp->closeColumn(e.lp);
    }
    m_exchanges.clear();
}

std::vector<StockMaster::TypePrice> StockMaster::price(const std::vector<double>& duals,
                                                       const std::vector<double>& othersAbove) {
    const std::vector<double> values(duals.begin(), duals.begin() + static_cast<std::ptrdiff_t>(m_kinds));
    const std::vector<int> limit(m_demand.begin(), m_demand.begin() + static_cast<std::ptrdiff_t>(m_kinds));
    std::vector<TypePrice> out(m_types.size());
    std::vector<Priced> each;
    if (!m_capacities.empty()) {
        each = m_pricers[m_longest].bestEach(values, limit, m_capacities, othersAbove, FILLS_BELOW, m_work);
        m_work.charge(each.empty() ? 0 : each.front().nodes);
    }
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        TypePrice& tp = out[s];
        if (m_left[s] == 0) {
            continue;
        }
        if (!each.empty()) {
            tp.value = tp.loose = each[s].value;
            tp.pattern = std::move(each[s].pattern);
            tp.others = std::move(each[s].others);
            tp.exact = each[s].exact;
        } else {
            // Kinds longer than the stock are left out: its grid gives them the whole
            // capacity, as if they fitted alone.
            std::vector<int> lim = limit;
            for (std::size_t k = 0; k < m_kinds; ++k) {
                if (m_groups.kinds[k].length > m_types[s].length) {
                    lim[k] = 0;
                }
            }
            Priced p = m_pricers[s].best(values, lim, false, m_work.limits.maxPricingNodes, m_work);
            m_work.charge(p.nodes);
            tp.value = tp.loose = p.value;
            tp.pattern = std::move(p.pattern);
            tp.others = std::move(p.others);
            tp.exact = p.exact;
            if (p.exact && !m_problems[s].exactGrid) {
                const Priced l = m_pricers[s].best(values, lim, true, m_work.limits.maxPricingNodes, m_work);
                m_work.charge(l.nodes);
                tp.exact = l.exact;
                tp.loose = l.value;
            }
        }
        for (std::size_t b = 0; b < m_bothLength.size(); ++b) {
            const std::size_t row = m_kinds + b;
            if (m_demand[row] <= 0 || m_bothLength[b] > m_types[s].length) {
                continue;
            }
            tp.loose = std::max(tp.loose, duals[row]);
            if (duals[row] > tp.value) {
                tp.value = duals[row];
                if (!tp.pattern.empty()) {
                    tp.others.push_back(std::move(tp.pattern));
                }
                tp.pattern = {{static_cast<int>(row), 1}};
            }
        }
    }
    return out;
}

// The Lagrangian bound of the duals: the rows of copies priced by them, scaled down so that
// no bar of an unlimited length is worth more than it costs; limited stock at most its
// quantity of its best bars.
double StockMaster::lagrangian(const std::vector<double>& duals, const std::vector<TypePrice>& prices) const {
    double scale = 1;
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        if (m_left[s] < 0 && prices[s].loose > cost(s)) {
            scale = std::min(scale, cost(s) / prices[s].loose);
        }
    }
    double l = 0;
    for (std::size_t r = 0; r < m_items; ++r) {
        l += scale * duals[r] * m_demand[r];
    }
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        if (m_left[s] > 0) {
            l += static_cast<double>(m_left[s]) * std::min(0.0, cost(s) - scale * prices[s].loose);
        }
    }
    return l;
}

int StockMaster::priceAndAdd(const std::vector<double>& duals, const std::vector<double>& lpDuals,
                             const std::vector<double>& mu, bool& exact) {
    std::vector<double> above(m_types.size());
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        above[s] = cost(s) + mu[s];
    }
    const std::vector<TypePrice> prices = price(duals, above);
    exact = std::all_of(prices.begin(), prices.end(), [](const TypePrice& tp) { return tp.exact; });
    if (!exact) {
        m_work.limitHit();
    } else {
        const double l = lagrangian(duals, prices);
        if (l > m_bound) {
            m_bound = l;
            m_center = duals;
        }
    }
    // A bar enters when it pays under the master's own duals.
    const double eps = PRICE_EPS * std::max(1.0, m_longestLength);
    int added = 0;
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        const auto consider = [&](const Pattern& pattern) {
            double v = 0;
            for (const auto& [row, count] : pattern) {
                v += lpDuals.empty() ? 0.0 : lpDuals[static_cast<std::size_t>(row)] * count;
            }
            if ((lpDuals.empty() || cost(s) + mu[s] - v < -eps) && addColumn(s, pattern)) {
                ++added;
            }
        };
        if (m_left[s] != 0) {
            consider(prices[s].pattern);
            for (const Pattern& p : prices[s].others) {
                consider(p);
            }
        }
    }
    return added;
}

bool StockMaster::solve(bool demandsOnly) {
    const bool solved = demandsOnly ? m_lp->resolve(PIVOTS) : m_lp->solve(PIVOTS);
    const auto size = static_cast<std::int64_t>(m_lp->columns()) + static_cast<std::int64_t>(m_demand.size());
    m_work.charge(m_lp->pivots() * size * PIVOT_UNITS + size);
    if (!solved) {
        m_work.limitHit();
        return false;
    }
    m_objective = m_lp->objective();
    return true;
}

int StockMaster::step() {
    if (!solve(false)) {
        return -1;
    }
    std::vector<double> lpDuals = m_lp->duals();
    for (double& d : lpDuals) {
        d = std::max(d, 0.0);
    }
    std::vector<double> mu(m_types.size(), 0);
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        mu[s] = m_stockRow[s] >= 0 ? lpDuals[static_cast<std::size_t>(m_stockRow[s])] : 0;
    }
    const std::vector<double> own(lpDuals.begin(), lpDuals.begin() + static_cast<std::ptrdiff_t>(m_items));
    bool exact = true;
    if (!m_center.empty()) {
        std::vector<double> steadied(m_items);
        for (std::size_t r = 0; r < m_items; ++r) {
            steadied[r] = SMOOTHING * m_center[r] + (1 - SMOOTHING) * own[r];
        }
        const int added = priceAndAdd(steadied, lpDuals, mu, exact);
        if (added > 0) {
            return added;
        }
    }
    // Nothing paid under the steadied duals: the master's own decide.
    const int added = priceAndAdd(own, lpDuals, mu, exact);
    if (added == 0 && exact) {
        m_converged = true;
    }
    return added;
}

bool StockMaster::closeEnough(double target) const {
    const double b = roundUpToStock(bound(), m_types);
    const double o = m_objective - BOUND_EPS * std::max(1.0, m_objective);
    return b >= target - BOUND_EPS * std::max(1.0, target) || b >= roundUpToStock(o, m_types) ||
           m_bound >= m_objective - CLOSE_ENOUGH * std::max(1.0, m_objective);
}

void StockMaster::generate(std::int64_t budget, double target) {
    const std::int64_t start = m_work.units();
    // The first duals: each copy its length and kerf at the cheapest rate any new length
    // offers, a copy with both cuts the cheapest new bar that holds it. Their bound is
    // close to the relaxation's on most jobs, and their bars are the fullest.
    double rate = 0;
    for (std::size_t s = 0; s < m_types.size(); ++s) {
        if (!m_types[s].remnant && m_left[s] != 0) {
            const double r = cost(s) / (m_types[s].length + m_kerf);
            rate = rate == 0 ? r : std::min(rate, r);
        }
    }
    std::vector<double> first(m_items, 0);
    for (std::size_t k = 0; k < m_kinds; ++k) {
        first[k] = rate * (m_groups.kinds[k].length + m_kerf);
    }
    for (std::size_t b = 0; b < m_bothLength.size(); ++b) {
        for (std::size_t s = 0; s < m_types.size(); ++s) {
            if (!m_types[s].remnant && m_left[s] != 0 && !(m_bothLength[b] > m_types[s].length)) {
                first[m_kinds + b] =
                    first[m_kinds + b] == 0 ? cost(s) : std::min(first[m_kinds + b], cost(s));
            }
        }
    }
    std::vector<double> mu(m_types.size(), 0);
    bool exact = true;
    // The bars they price best, the fullest of each stock, enter whatever they cost.
    priceAndAdd(first, {}, mu, exact);
    if (roundUpToStock(bound(), m_types) >= target - BOUND_EPS * std::max(1.0, target)) {
        m_converged = true;
        return;
    }
    while (!m_converged && !m_work.stopped()) {
        if (m_work.units() - start >= budget) {
            m_work.limitHit();
            break;
        }
        if (step() < 0) {
            break;
        }
        if (closeEnough(target)) {
            m_converged = true;
        }
    }
}

double StockMaster::bound() const {
    return std::max(0.0, m_bound - BOUND_EPS * std::max(1.0, m_bound));
}

bool StockMaster::takeBar(const Pattern& pattern, std::size_t type, StockBars& out) {
    if (m_left[type] == 0) {
        return false;
    }
    const Problem& pb = m_problems[type];
    std::vector<int> take(m_items, 0);
    std::int64_t load = 0;
    int starts = 0;
    int ends = 0;
    bool any = false;
    bool alone = false; // a copy with both cuts
    for (const auto& [row, count] : pattern) {
        const auto r = static_cast<std::size_t>(row);
        const int c = std::min(count, m_demand[r]);
        if (c <= 0) {
            continue;
        }
        any = true;
        if (r >= m_kinds) {
            take[r] = 1;
            alone = true;
            break;
        }
        take[r] = c;
        const Kind& k = pb.kinds[r];
        load += k.weight * c;
        starts += k.end == End::Start ? c : 0;
        ends += k.end == End::End ? c : 0;
    }
    if (!any) {
        return false;
    }
    // Room left on the bar, where copies it was to hold are covered already: the longest
    // copies left that it takes.
    for (std::size_t k = 0; k < m_kinds && !alone; ++k) {
        const Kind& kind = pb.kinds[k];
        if (m_groups.kinds[k].length > m_types[type].length || (kind.end == End::Start && starts > 0) ||
            (kind.end == End::End && ends > 0)) {
            continue;
        }
        while (take[k] < m_demand[k] && load + kind.weight <= pb.capacity) {
            ++take[k];
            load += kind.weight;
            starts += kind.end == End::Start ? 1 : 0;
            ends += kind.end == End::End ? 1 : 0;
            if (kind.end != End::Plain) {
                break;
            }
        }
    }
    std::vector<const PlanItem*>& bar = out.bars.emplace_back();
    out.types.push_back(type);
    for (std::size_t r = 0; r < m_items; ++r) {
        if (take[r] == 0) {
            continue;
        }
        for (int c = 0; c < take[r]; ++c) {
            bar.push_back(r < m_kinds ? m_groups.copies[r][m_next[r]] : m_bothCopies[r - m_kinds][m_next[r]]);
            ++m_next[r];
        }
        m_demand[r] -= take[r];
        m_lp->setDemand(static_cast<int>(r), m_demand[r]);
    }
    if (m_left[type] > 0) {
        --m_left[type];
        m_lp->setDemand(m_stockRow[type], -static_cast<double>(m_left[type]));
    }
    return true;
}

StockBars StockMaster::round(std::int64_t budget) {
    const std::int64_t start = m_work.units();
    StockBars out;
    unfoldExchanges();
    for (std::size_t r = 0; r < m_items; ++r) {
        m_lp->addColumn({{static_cast<int>(r), 1}}, UNCOVERED_COST * std::max(1.0, m_longestLength));
        ++m_lpColumns;
    }
    for (bool first = true; !m_work.stopped(); first = false) {
        if (m_work.units() - start >= budget) {
            m_work.limitHit();
            break;
        }
        if (!solve(!first)) {
            break;
        }
        const std::vector<double> x = m_lp->values();
        const auto used = [&](const Column& col) { return x[static_cast<std::size_t>(col.lp)]; };
        bool took = false;
        for (const Column& col : m_columns) {
            const auto whole = static_cast<std::int64_t>(std::floor(used(col) + ROUND_EPS));
            for (std::int64_t t = 0; t < whole && takeBar(col.pattern, col.type, out); ++t) {
                took = true;
            }
        }
        if (!took) {
            std::vector<std::size_t> order;
            for (std::size_t j = 0; j < m_columns.size(); ++j) {
                if (used(m_columns[j]) > ROUND_EPS) {
                    order.push_back(j);
                }
            }
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return used(m_columns[a]) > used(m_columns[b]);
            });
            for (std::size_t j : order) {
                if (took && used(m_columns[j]) < ROUND_UP) {
                    break;
                }
                took = takeBar(m_columns[j].pattern, m_columns[j].type, out) || took;
            }
        }
        if (!took || std::all_of(m_demand.begin(), m_demand.end(), [](int d) { return d <= 0; })) {
            break;
        }
    }
    for (std::size_t r = 0; r < m_items; ++r) {
        const auto& list = r < m_kinds ? m_groups.copies[r] : m_bothCopies[r - m_kinds];
        for (std::size_t i = m_next[r]; i < list.size(); ++i) {
            out.rest.push_back(list[i]);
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
