#include "completion.h"

#include <algorithm>
#include <limits>

namespace korvane::opt {

namespace {

// Sets of copies kept for each bar, fullest first: more would only widen a search that is
// worth running where few sets fill a bar well.
constexpr std::size_t FILLS_PER_BAR = 12;
// Steps of the enumeration of one bar's sets of copies.
constexpr std::int64_t ENUM_NODES = 20000;
// Passes allowing 0, 1, 2, 3 choices other than the fullest set (limited discrepancy),
// then any number: the last pass alone can prove that no packing exists.
constexpr int DISCREPANCIES[] = {0, 1, 2, 3, std::numeric_limits<int>::max()};
// Work units per node, besides the enumeration's.
constexpr std::int64_t NODE_UNITS = 8;

int startsOf(End e) {
    return e == End::Start ? 1 : 0;
}
int endsOf(End e) {
    return e == End::End ? 1 : 0;
}

} // namespace

Completion::Result Completion::find(const std::vector<int>& demand, std::size_t bars, std::int64_t nodes,
                                    Packing& out, const std::vector<double>* values) {
    m_values = values;
    const std::vector<Kind>& kinds = m_problem.kinds;
    const std::int64_t c = m_problem.capacity;
    if (bars == 0 || c <= 0 ||
        static_cast<std::int64_t>(bars) > std::numeric_limits<std::int64_t>::max() / 4 / c) {
        return Result::Unknown;
    }
    std::int64_t weight = 0;
    int starts = 0;
    int ends = 0;
    int big = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        weight += kinds[k].weight * demand[k];
        starts += startsOf(kinds[k].end) * demand[k];
        ends += endsOf(kinds[k].end) * demand[k];
        big += 2 * kinds[k].weight > c ? demand[k] : 0;
    }
    const std::int64_t slack = static_cast<std::int64_t>(bars) * c - weight;
    if (slack < 0 || std::max({starts, ends, big}) > static_cast<int>(bars)) {
        return Result::None;
    }
    // With a bar or more of room to spare the sets of copies that fill a bar well are
    // legion, and the search no better than the packings bar by bar.
    if (slack > c) {
        return Result::Unknown;
    }
    m_maxNodes = nodes;
    m_nodes = 0;
    m_aborted = false;
    bool complete = true; // every pass saw every set of copies of every bar
    for (const int d : DISCREPANCIES) {
        m_left = demand;
        m_startsLeft = starts;
        m_endsLeft = ends;
        m_bigLeft = big;
        m_bar.clear();
        m_truncated = false;
        if (search(bars, slack, d)) {
            out.clear();
            Bin bin;
            for (int k : m_bar) {
                if (k < 0) {
                    out.push_back(std::move(bin));
                    bin = Bin{};
                    continue;
                }
                const Kind& kind = kinds[static_cast<std::size_t>(k)];
                bin.items.push_back(k);
                bin.load += kind.weight;
                bin.starts += startsOf(kind.end);
                bin.ends += endsOf(kind.end);
            }
            return Result::Found;
        }
        if (m_aborted) {
            return Result::Unknown;
        }
        complete = !m_truncated;
    }
    return complete ? Result::None : Result::Unknown;
}

bool Completion::search(std::size_t barsLeft, std::int64_t slackLeft, int discrepancies) {
    ++m_nodes;
    if (m_nodes > m_maxNodes || m_work.charge(NODE_UNITS)) {
        m_aborted = true;
        return false;
    }
    const std::vector<Kind>& kinds = m_problem.kinds;
    std::size_t opener = 0;
    while (opener < kinds.size() && m_left[opener] == 0) {
        ++opener;
    }
    if (opener == kinds.size()) {
        return true;
    }
    if (barsLeft == 0 || m_startsLeft > static_cast<int>(barsLeft) ||
        m_endsLeft > static_cast<int>(barsLeft) || m_bigLeft > static_cast<int>(barsLeft)) {
        return false;
    }
    const std::int64_t c = m_problem.capacity;
    const Kind& first = kinds[opener];
    const auto take = [&](std::size_t k, int count) {
        m_left[k] -= count;
        m_startsLeft -= startsOf(kinds[k].end) * count;
        m_endsLeft -= endsOf(kinds[k].end) * count;
        m_bigLeft -= 2 * kinds[k].weight > c ? count : 0;
    };
    take(opener, 1);
    const std::int64_t room = c - first.weight;
    std::vector<Fill> fills;
    completions(static_cast<int>(opener), room, std::max<std::int64_t>(0, room - slackLeft), fills);
    bool found = false;
    for (std::size_t f = 0; f < fills.size() && !found && !m_aborted; ++f) {
        const int cost = f > 0 ? 1 : 0;
        if (cost > discrepancies) {
            m_truncated = true;
            break;
        }
        const Fill& fill = fills[f];
        const std::size_t mark = m_bar.size();
        m_bar.push_back(static_cast<int>(opener));
        for (const auto& [k, count] : fill.take) {
            take(static_cast<std::size_t>(k), count);
            m_bar.insert(m_bar.end(), static_cast<std::size_t>(count), k);
        }
        m_bar.push_back(-1);
        found = search(barsLeft - 1, slackLeft - (room - fill.load), discrepancies - cost);
        if (!found) {
            for (const auto& [k, count] : fill.take) {
                take(static_cast<std::size_t>(k), -count);
            }
            m_bar.resize(mark);
        }
    }
    if (!found) {
        take(opener, -1);
    }
    return found;
}

// The sets of copies left that complete a bar opened by `opener`: load within [minLoad,
// room], the angle-cut rule kept, and no copy left that would still fit. Fullest first.
void Completion::completions(int opener, std::int64_t room, std::int64_t minLoad, std::vector<Fill>& out) {
    const std::vector<Kind>& kinds = m_problem.kinds;
    const std::size_t n = kinds.size();
    m_tail.assign(n + 1, 0);
    m_lightest = -1;
    for (std::size_t i = n; i-- > 0;) {
        m_tail[i] = m_tail[i + 1] + m_left[i] * kinds[i].weight;
        if (m_lightest < 0 && m_left[i] > 0) {
            m_lightest = static_cast<int>(i);
        }
    }
    m_take.assign(n, 0);
    m_enumNodes = 0;
    const End e = kinds[static_cast<std::size_t>(opener)].end;
    enumerate(0, room, 0, 0.0, minLoad, startsOf(e), endsOf(e), out);
    if (m_enumNodes >= ENUM_NODES) {
        m_truncated = true;
    }
    m_work.charge(m_enumNodes);
    m_nodes += m_enumNodes;
}

// Sets of copies as a tree: each node adds one copy of a kind no heavier than the last one
// added, so every set is met once. The set at a node is kept when full enough and maximal.
void Completion::enumerate(std::size_t from, std::int64_t room, std::int64_t load, double value,
                           std::int64_t minLoad, int starts, int ends, std::vector<Fill>& out) {
    const std::vector<Kind>& kinds = m_problem.kinds;
    if (++m_enumNodes > ENUM_NODES) {
        return;
    }
    if (load >= minLoad && maximal(room, starts, ends)) {
        // Only the best sets are kept, in order (the earlier found first among equals).
        const auto worse = [&](const Fill& f) {
            return f.load < load || (f.load == load && f.value < value);
        };
        const auto at = std::find_if(out.begin(), out.end(), worse);
        if (at == out.end() && out.size() >= FILLS_PER_BAR) {
            m_truncated = true;
        } else {
            Fill fill;
            fill.load = load;
            fill.value = value;
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                if (m_take[k] > 0) {
                    fill.take.emplace_back(static_cast<int>(k), m_take[k]);
                }
            }
            out.insert(at, std::move(fill));
            if (out.size() > FILLS_PER_BAR) {
                out.pop_back();
                m_truncated = true;
            }
        }
    }
    // Past the lightest copy left nothing more fits.
    const std::int64_t lightest =
        m_lightest < 0 ? room + 1 : kinds[static_cast<std::size_t>(m_lightest)].weight;
    // The first kind that fits the room (kinds stand heaviest first).
    std::size_t j = static_cast<std::size_t>(
        std::lower_bound(kinds.begin() + static_cast<std::ptrdiff_t>(from), kinds.end(), room,
                         [](const Kind& k, std::int64_t r) { return k.weight > r; }) -
        kinds.begin());
    for (; j < kinds.size(); ++j) {
        ++m_enumNodes;
        if (load + std::min(room, m_tail[j]) < minLoad) {
            return; // even every copy from here on would leave the bar too empty
        }
        const Kind& kind = kinds[j];
        if (m_left[j] - m_take[j] <= 0 || (kind.end == End::Start && starts > 0) ||
            (kind.end == End::End && ends > 0)) {
            continue;
        }
        const std::int64_t after = room - kind.weight;
        if (after < lightest && load + kind.weight < minLoad) {
            // This copy would be the bar's last, and lighter ones too while they leave less
            // room than the lightest copy: jump to the first that leaves room for another.
            const auto next =
                std::lower_bound(kinds.begin() + static_cast<std::ptrdiff_t>(j), kinds.end(), room - lightest,
                                 [](const Kind& k, std::int64_t r) { return k.weight > r; });
            j = static_cast<std::size_t>(next - kinds.begin());
            if (j >= kinds.size()) {
                return;
            }
            --j;
            continue;
        }
        ++m_take[j];
        enumerate(j, after, load + kind.weight, value + (m_values != nullptr ? (*m_values)[j] : 0.0), minLoad,
                  starts + startsOf(kind.end), ends + endsOf(kind.end), out);
        --m_take[j];
        if (m_enumNodes > ENUM_NODES) {
            return;
        }
    }
}

// No copy left, beyond those taken, fits the room that stays.
bool Completion::maximal(std::int64_t room, int starts, int ends) const {
    const std::vector<Kind>& kinds = m_problem.kinds;
    for (std::size_t k = kinds.size(); k-- > 0;) {
        const Kind& kind = kinds[k];
        if (kind.weight > room) {
            return true; // kinds stand heaviest first: none lighter is left to look at
        }
        if (m_left[k] - m_take[k] <= 0) {
            continue;
        }
        if ((kind.end == End::Start && starts > 0) || (kind.end == End::End && ends > 0)) {
            continue;
        }
        return false;
    }
    return true;
}

} // namespace korvane::opt
