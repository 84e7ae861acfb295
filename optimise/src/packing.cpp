#include "packing.h"

#include <algorithm>

namespace korvane::opt {

namespace {

// Bars tried as the one to empty, emptiest first, before the search gives up a round.
constexpr std::size_t VICTIMS = 6;
// Work units of a node of the bar search.
constexpr std::int64_t PACKING_NODE_UNITS = 4;

int startsOf(End end) {
    return end == End::Start ? 1 : 0;
}
int endsOf(End end) {
    return end == End::End ? 1 : 0;
}

} // namespace

bool Packer::fits(const Bin& bin, int kind) const {
    const Kind& k = m_problem.kinds[static_cast<std::size_t>(kind)];
    return allowed(bin.load + k.weight, bin.starts + startsOf(k.end), bin.ends + endsOf(k.end));
}

void Packer::add(Bin& bin, int kind) const {
    const Kind& k = m_problem.kinds[static_cast<std::size_t>(kind)];
    bin.items.push_back(kind);
    bin.load += k.weight;
    bin.starts += startsOf(k.end);
    bin.ends += endsOf(k.end);
}

Packing Packer::fill(std::vector<int> counts, std::int64_t nodesPerBar, std::size_t target,
                     int allowPercent) {
    m_nodesPerBar = nodesPerBar;
    const std::vector<Kind>& kinds = m_problem.kinds;
    const std::size_t n = kinds.size();
    Packing out;
    m_left = std::move(counts);
    m_take.assign(n, 0);
    std::size_t first = 0;
    int startsLeft = 0;
    int endsLeft = 0;
    for (std::size_t k = 0; k < n; ++k) {
        startsLeft += kinds[k].end == End::Start ? m_left[k] : 0;
        endsLeft += kinds[k].end == End::End ? m_left[k] : 0;
    }
    for (;;) {
        while (first < n && m_left[first] == 0) {
            ++first;
        }
        if (first == n) {
            break;
        }
        // The heaviest copy left opens the bar, so every bar makes progress on the
        // copies hardest to place.
        Bin bin;
        add(bin, static_cast<int>(first));
        --m_left[first];
        // Each bar holds one start-cut and one end-cut copy at most: once as many are left
        // as bars remain within the target, every bar must take one.
        const std::int64_t barsLeft =
            static_cast<std::int64_t>(target) - static_cast<std::int64_t>(out.size());
        const bool needStart = bin.starts == 0 && startsLeft > 0 && startsLeft >= barsLeft;
        const bool needEnd = bin.ends == 0 && endsLeft > 0 && endsLeft >= barsLeft;
        std::int64_t weightLeft = bin.load;
        for (std::size_t k = first; k < n; ++k) {
            weightLeft += m_left[k] * kinds[k].weight;
        }
        m_allow = -1;
        if (allowPercent > 0 && barsLeft > 0) {
            const std::int64_t budget = barsLeft * m_problem.capacity - weightLeft;
            m_allow = budget >= 0 ? budget * allowPercent / (100 * barsLeft) : -1;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            m_needStarts = attempt == 0 && needStart ? 1 : 0;
            m_needEnds = attempt == 0 && needEnd ? 1 : 0;
            // A copy the bar must take is chosen first, so the search never runs out of
            // nodes before it reaches one.
            m_order.clear();
            for (std::size_t k = first; k < n; ++k) {
                if (m_left[k] > 0 && ((m_needStarts && kinds[k].end == End::Start) ||
                                      (m_needEnds && kinds[k].end == End::End))) {
                    m_order.push_back(static_cast<int>(k));
                }
            }
            for (std::size_t k = first; k < n; ++k) {
                if (m_left[k] > 0 && !((m_needStarts && kinds[k].end == End::Start) ||
                                       (m_needEnds && kinds[k].end == End::End))) {
                    m_order.push_back(static_cast<int>(k));
                }
            }
            m_tail.assign(m_order.size() + 1, 0);
            for (std::size_t i = m_order.size(); i-- > 0;) {
                const std::size_t k = static_cast<std::size_t>(m_order[i]);
                m_tail[i] = m_tail[i + 1] + m_left[k] * kinds[k].weight;
            }
            m_bestLoad = -1;
            m_bestAngles = -1;
            m_found = false;
            m_bestTake.assign(n, 0);
            m_binNodes = 0;
            m_greedy = true;
            fillSearch(0, m_problem.capacity - bin.load, bin.starts, bin.ends);
            if (m_bestLoad >= 0) {
                break;
            }
        }
        for (std::size_t k = 0; k < n; ++k) {
            for (int c = 0; c < m_bestTake[k]; ++c) {
                add(bin, static_cast<int>(k));
            }
            m_left[k] -= m_bestTake[k];
        }
        startsLeft -= bin.starts;
        endsLeft -= bin.ends;
        out.push_back(std::move(bin));
    }
    return out;
}

// Depth-first over m_order, most copies first; stops at a full bar, or at the first bar
// within the allowance.
void Packer::fillSearch(std::size_t i, std::int64_t room, int starts, int ends) {
    const std::int64_t load = m_problem.capacity - room;
    if (starts >= m_needStarts && ends >= m_needEnds &&
        (load > m_bestLoad || (load == m_bestLoad && starts + ends > m_bestAngles))) {
        m_bestLoad = load;
        m_bestAngles = starts + ends;
        m_bestTake = m_take;
        m_found = m_allow >= 0 && room <= m_allow;
    }
    if (m_stepOver) {
        const std::size_t from = i;
        while (i < m_order.size()) {
            const Kind& kind = m_problem.kinds[static_cast<std::size_t>(m_order[i])];
            if (kind.weight <= room && !(kind.end == End::Start && starts > 0) &&
                !(kind.end == End::End && ends > 0)) {
                break;
            }
            ++i;
        }
        m_work.charge(static_cast<std::int64_t>(i - from));
    }
    if (room == 0 || i == m_order.size()) {
        m_greedy = false;
        return;
    }
    // The first path down, most copies first, is always walked: with the work spent, every
    // bar is still filled greedily instead of being left with its first copy alone.
    if (m_found) {
        return;
    }
    if (!m_greedy) {
        if (m_work.packingNodes >= m_work.limits.maxPackingNodes) {
            m_work.limitHit();
            return;
        }
        if (m_binNodes >= m_nodesPerBar || m_work.stopped()) {
            return;
        }
    }
    // Even every copy left would not beat the best fill.
    if (!m_greedy && load + m_tail[i] <= m_bestLoad) {
        return;
    }
    ++m_binNodes;
    ++m_work.packingNodes;
    m_work.charge(PACKING_NODE_UNITS);
    const std::size_t k = static_cast<std::size_t>(m_order[i]);
    const Kind& kind = m_problem.kinds[k];
    int most = static_cast<int>(std::min<std::int64_t>(m_left[k], room / kind.weight));
    if ((kind.end == End::Start && starts > 0) || (kind.end == End::End && ends > 0)) {
        most = 0;
    } else if (kind.end != End::Plain) {
        most = std::min(most, 1);
    }
    for (int c = most; c >= 0; --c) {
        m_take[k] = c;
        fillSearch(i + 1, room - c * kind.weight, starts + c * startsOf(kind.end),
                   ends + c * endsOf(kind.end));
        if (m_bestLoad == m_problem.capacity || m_found) {
            break;
        }
    }
    m_take[k] = 0;
}

void Packer::improve(Packing& packing, std::size_t target, std::int64_t moves) {
    m_moveLimit = std::min(m_work.limits.maxMoves, m_work.moves + moves);
    while (packing.size() > target && !m_work.stopped() && m_work.moves < m_moveLimit) {
        // The emptiest bars are the easiest to do without.
        std::vector<std::size_t> order(packing.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return packing[a].load < packing[b].load; });
        bool emptied = false;
        for (std::size_t v = 0; v < std::min(VICTIMS, order.size()) && !emptied; ++v) {
            emptied = emptyOne(packing, order[v]);
        }
        if (!emptied) {
            return;
        }
    }
}

// Spreads the copies of bar `victim` over the others. Each step fills a bar fuller, by
// a plain move or by an exchange that takes heavier copies from the pool and gives
// lighter ones back; the pool's weight shrinks at every step, so the search ends.
// On failure the packing is left as it was.
bool Packer::emptyOne(Packing& packing, std::size_t victim) {
    Packing trial;
    trial.reserve(packing.size() - 1);
    for (std::size_t i = 0; i < packing.size(); ++i) {
        if (i != victim) {
            trial.push_back(packing[i]);
        }
    }
    std::vector<int> pool = packing[victim].items;
    bool progress = true;
    while (!pool.empty() && progress) {
        progress = false;
        for (Bin& bin : trial) {
            if (m_work.moves >= m_moveLimit || m_work.stopped()) {
                if (m_work.moves >= m_work.limits.maxMoves) {
                    m_work.limitHit();
                }
                return false;
            }
            ++m_work.moves;
            if (exchange(bin, pool)) {
                progress = true;
                if (pool.empty()) {
                    break;
                }
            }
        }
    }
    if (!pool.empty()) {
        return false;
    }
    packing = std::move(trial);
    return true;
}

// The best of: one or two pool copies into the bar, or one or two of its copies
// exchanged for one or two heavier ones of the pool. Taken only if the bar gets fuller.
bool Packer::exchange(Bin& bin, std::vector<int>& pool) {
    const std::vector<Kind>& kinds = m_problem.kinds;
    const auto w = [&](int kind) { return kinds[static_cast<std::size_t>(kind)].weight; };
    const auto st = [&](int kind) { return startsOf(kinds[static_cast<std::size_t>(kind)].end); };
    const auto en = [&](int kind) { return endsOf(kinds[static_cast<std::size_t>(kind)].end); };
    const int none = -1;
    std::int64_t bestGain = 0;
    int out1 = none, out2 = none, in1 = none, in2 = none;

    // Bar copies given back: none, one, or two (by position in the bar).
    const int bn = static_cast<int>(bin.items.size());
    std::vector<std::pair<int, int>> outs{{none, none}};
    for (int a = 0; a < bn; ++a) {
        outs.emplace_back(a, none);
        for (int b = a + 1; b < bn; ++b) {
            outs.emplace_back(a, b);
        }
    }
    const std::size_t pn = pool.size();
    m_work.charge(static_cast<std::int64_t>(outs.size() * (pn * (pn + 1) / 2 + 1)));
    for (const auto& [a, b] : outs) {
        const int oa = a != none ? bin.items[static_cast<std::size_t>(a)] : none;
        const int ob = b != none ? bin.items[static_cast<std::size_t>(b)] : none;
        std::int64_t load = bin.load;
        int s = bin.starts;
        int e = bin.ends;
        for (int o : {oa, ob}) {
            if (o != none) {
                load -= w(o);
                s -= st(o);
                e -= en(o);
            }
        }
        // Pool copies taken: one (i), or two (i < j).
        for (std::size_t i = 0; i < pn; ++i) {
            const int pi = pool[i];
            const std::int64_t li = load + w(pi);
            if (li > m_problem.capacity) {
                continue;
            }
            const int si = s + st(pi);
            const int ei = e + en(pi);
            if (allowed(li, si, ei) && li - bin.load > bestGain) {
                bestGain = li - bin.load;
                out1 = oa, out2 = ob, in1 = pi, in2 = none;
            }
            for (std::size_t j = i + 1; j < pn; ++j) {
                const int pj = pool[j];
                const std::int64_t lj = li + w(pj);
                if (allowed(lj, si + st(pj), ei + en(pj)) && lj - bin.load > bestGain) {
                    bestGain = lj - bin.load;
                    out1 = oa, out2 = ob, in1 = pi, in2 = pj;
                }
            }
        }
    }
    if (bestGain <= 0) {
        return false;
    }
    const auto takeFrom = [](std::vector<int>& from, int kind) {
        from.erase(std::find(from.begin(), from.end(), kind));
    };
    Bin next = bin;
    for (int o : {out1, out2}) {
        if (o != none) {
            takeFrom(next.items, o);
            next.load -= w(o);
            next.starts -= st(o);
            next.ends -= en(o);
            pool.push_back(o);
        }
    }
    for (int i : {in1, in2}) {
        if (i != none) {
            takeFrom(pool, i);
            next.items.push_back(i);
            next.load += w(i);
            next.starts += st(i);
            next.ends += en(i);
        }
    }
    bin = std::move(next);
    return true;
}

} // namespace korvane::opt
