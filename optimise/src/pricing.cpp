#include "pricing.h"

#include <algorithm>
#include <numeric>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace korvane::opt {

namespace {

// Dual values below this are noise of the LP solver: such kinds add nothing to a bar.
constexpr double VALUE_EPS = 1e-12;
// Up to this many table cells (chunks of copies times capacity units) the pricing fills
// a table, whose time does not depend on the values; branch and bound, fast when a bar
// holds few copies, can take very long on many small near-equal ones.
constexpr std::int64_t TABLE_CELLS = 3000000;
// When branch and bound runs out of nodes, a table this large still gives the exact answer.
constexpr std::int64_t FALLBACK_TABLE_CELLS = 20000000;
// Bars handed back besides the best, when the table has them for free: fewer rounds of
// column generation for jobs with angle cuts.
constexpr std::size_t OTHER_BARS = 8;

// The stock pricing's branch and bound may spend up to this share of the table's cells
// (a unit of the search costs a few cells' time) before the table takes over.
constexpr std::int64_t SEARCH_SHARE = 4;

// Work units of one bound of the branch and bound (a binary search and a few sums).
constexpr std::int64_t BOUND_UNITS = 4;

// Bars holding at most this many plain copies are searched down to rooms that take one or
// two more copies, which are then settled from a list of every single copy and pair of
// copies: heavy pieces on a long bar, where the plain bound cannot tell the many near-equal
// sets apart.
constexpr int FEW_COPIES = 5;
// Above this many singles and pairs the list costs more than the search it saves.
constexpr std::size_t FEW_PAIRS = 200000;

// Copies of one kind split into chunks of 1, 2, 4, ... copies and the rest, so that any
// count up to the most is a sum of distinct chunks.
int chunksOf(int most) {
    int chunks = 0;
    for (int size = 1; most > 0; size *= 2) {
        most -= std::min(size, most);
        ++chunks;
    }
    return chunks;
}

// Cells of the table updated in one run (see fillTable()).
constexpr std::size_t RUN_CELLS = 512;

// One run of the table's update for a chunk: `to` and `from` never overlap, so two cells go
// at once where the processor has the instructions; the same comparisons either way.
void addChunk(double* __restrict to, const double* __restrict from, std::uint8_t* __restrict taken,
              std::size_t n, double value) {
    std::size_t c = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d v = _mm_set1_pd(value);
    for (; c + 2 <= n; c += 2) {
        const __m128d with = _mm_add_pd(_mm_loadu_pd(from + c), v);
        const __m128d old = _mm_loadu_pd(to + c);
        const int take = _mm_movemask_pd(_mm_cmpgt_pd(with, old));
        _mm_storeu_pd(to + c, _mm_max_pd(with, old)); // with where with > old
        taken[c] = static_cast<std::uint8_t>(take & 1);
        taken[c + 1] = static_cast<std::uint8_t>(take >> 1);
    }
#endif
    for (; c < n; ++c) {
        const double with = from[c] + value;
        const bool take = with > to[c];
        to[c] = take ? with : to[c];
        taken[c] = take ? 1 : 0;
    }
}

// A bar's angle-cut copies: a start-cut copy or none (-1), an end-cut copy or none, the value
// of those copies and the room they leave.
struct CutPair {
    double base;
    std::int64_t room;
    int start;
    int end;
};

// Every pair of `starts` and `ends` that fits `capacity`, start-cut copies in the outer order.
template <typename WeightOf>
std::vector<CutPair> cutPairs(const std::vector<double>& values, const std::vector<int>& starts,
                              const std::vector<int>& ends, std::int64_t capacity, WeightOf weightOf) {
    std::vector<CutPair> pairs;
    for (int s : starts) {
        for (int e : ends) {
            const std::int64_t room = capacity - (s >= 0 ? weightOf(s) : 0) - (e >= 0 ? weightOf(e) : 0);
            if (room >= 0) {
                const double base = (s >= 0 ? values[static_cast<std::size_t>(s)] : 0) +
                                    (e >= 0 ? values[static_cast<std::size_t>(e)] : 0);
                pairs.push_back({base, room, s, e});
            }
        }
    }
    return pairs;
}

} // namespace

// Sorts the kinds worth taking and fills the members the searches read; returns the table
// chunks of the plain kinds.
std::int64_t Pricer::prepare(const std::vector<double>& values, const std::vector<int>& limits, bool relaxed,
                             std::int64_t capacity, std::int64_t maxNodes, Work& work,
                             std::vector<int>& starts, std::vector<int>& ends) {
    const std::vector<Kind>& kinds = m_problem.kinds;
    const auto weightOf = [relaxed](const Kind& k) { return relaxed ? k.relaxed : k.weight; };

    std::vector<int> plain;
    starts.clear();
    ends.clear();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (values[i] <= VALUE_EPS || limits[i] <= 0 || weightOf(kinds[i]) > capacity) {
            continue;
        }
        const int k = static_cast<int>(i);
        (kinds[i].end == End::Plain ? plain : kinds[i].end == End::Start ? starts : ends).push_back(k);
    }
    // Ratios compared by cross-multiplication would overflow; doubles order them well
    // enough, and the index breaks ties so the order is the same on every machine.
    std::stable_sort(plain.begin(), plain.end(), [&](int a, int b) {
        return values[a] / static_cast<double>(weightOf(kinds[a])) >
               values[b] / static_cast<double>(weightOf(kinds[b]));
    });
    const auto byValue = [&](int a, int b) { return values[a] > values[b]; };
    std::stable_sort(starts.begin(), starts.end(), byValue);
    std::stable_sort(ends.begin(), ends.end(), byValue);
    starts.push_back(-1); // no start-cut copy
    ends.push_back(-1);

    m_kind = plain;
    const std::size_t n = plain.size();
    m_most.assign(n, 0);
    m_weight.assign(n, 0);
    m_value.assign(n, 0);
    std::int64_t chunks = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(plain[i]);
        m_weight[i] = weightOf(kinds[k]);
        m_most[i] = static_cast<int>(std::min<std::int64_t>(limits[k], capacity / m_weight[i]));
        m_value[i] = values[k];
        chunks += chunksOf(m_most[i]);
    }
    m_best = 0;
    m_bestPattern.clear();
    m_nodes = 0;
    m_maxNodes = maxNodes;
    m_aborted = false;
    m_work = &work;

    return chunks;
}

Priced Pricer::best(const std::vector<double>& values, const std::vector<int>& limits, bool relaxed,
                    std::int64_t maxNodes, Work& work) {
    const std::int64_t capacity = relaxed ? m_problem.relaxedCapacity : m_problem.capacity;
    std::vector<int> starts;
    std::vector<int> ends;
    const std::int64_t chunks = prepare(values, limits, relaxed, capacity, maxNodes, work, starts, ends);
    const std::int64_t cells = chunks * (capacity + 1);
    if (cells <= TABLE_CELLS) {
        runTable(values, starts, ends, capacity, relaxed);
    } else {
        runSearch(values, starts, ends, capacity, relaxed);
        if (m_aborted && !work.stopped() && cells <= FALLBACK_TABLE_CELLS) {
            m_aborted = false;
            m_best = 0;
            m_bestPattern.clear();
            runTable(values, starts, ends, capacity, relaxed);
        }
    }

    Priced out;
    out.value = m_best;
    out.pattern = m_bestPattern;
    out.others = std::move(m_others);
    m_others.clear();
    out.exact = !m_aborted;
    out.nodes = m_nodes;
    return out;
}

std::vector<Priced> Pricer::bestEach(const std::vector<double>& values, const std::vector<int>& limits,
                                     const std::vector<std::int64_t>& capacities,
                                     const std::vector<double>& othersAbove, std::size_t fillsBelow,
                                     std::int64_t maxNodes, Work& work) {
    std::vector<int> starts;
    std::vector<int> ends;
    const std::int64_t capacity = m_problem.capacity;
    const std::int64_t chunks = prepare(values, limits, false, capacity, 0, work, starts, ends);
    const std::int64_t cells = chunks * (capacity + 1);
    if (cells > FALLBACK_TABLE_CELLS) {
        return {};
    }
    m_maxNodes = std::min(maxNodes, cells / SEARCH_SHARE);
    if (m_maxNodes > 0) {
        std::vector<Priced> out =
            searchEach(values, starts, ends, capacities, othersAbove, OTHER_BARS + fillsBelow);
        if (!m_aborted) {
            if (!out.empty()) {
                out.front().nodes = m_nodes;
            }
            return out;
        }
        // Out of nodes (or of work: the table then stops at once too).
        m_aborted = false;
    }
    fillTable(capacity);
    m_fillsBelow = fillsBelow;
    std::vector<Priced> out;
    for (std::size_t i = 0; i < capacities.size(); ++i) {
        m_best = 0;
        m_bestPattern.clear();
        m_others.clear();
        if (!m_aborted) {
            pairsAt(values, starts, ends, std::min(capacities[i], capacity), false, othersAbove[i]);
        }
        Priced& p = out.emplace_back();
        p.value = m_best;
        p.pattern = m_bestPattern;
        p.others = std::move(m_others);
        p.exact = !m_aborted;
    }
    m_others.clear();
    m_fillsBelow = 0;
    if (!out.empty()) {
        out.front().nodes = m_nodes;
    }
    return out;
}

// Branch and bound for each capacity in turn, within m_maxNodes for them all; empty (and
// m_aborted set) when they run out.
std::vector<Priced> Pricer::searchEach(const std::vector<double>& values, const std::vector<int>& starts,
                                       const std::vector<int>& ends,
                                       const std::vector<std::int64_t>& capacities,
                                       const std::vector<double>& othersAbove, std::size_t others) {
    std::vector<Priced> out;
    m_keep = true;
    for (std::size_t i = 0; i < capacities.size() && !m_aborted; ++i) {
        m_best = 0;
        m_bestPattern.clear();
        m_others.clear();
        m_keepAbove = othersAbove[i];
        runSearch(values, starts, ends, std::min(capacities[i], m_problem.capacity), false);
        Priced& p = out.emplace_back();
        p.value = m_best;
        p.pattern = m_bestPattern;
        // The bars held best before, the last (the best of them) first.
        std::reverse(m_others.begin(), m_others.end());
        if (m_others.size() > others) {
            m_others.resize(others);
        }
        p.others = std::move(m_others);
        p.searched = true;
    }
    m_keep = false;
    m_others.clear();
    if (m_aborted) {
        out.clear();
    }
    return out;
}

// Knapsack by table over whole capacities: the plain copies in chunks (0/1 each), then
// every pair of (start-cut copy or none, end-cut copy or none) on the room they leave.
void Pricer::runTable(const std::vector<double>& values, const std::vector<int>& starts,
                      const std::vector<int>& ends, std::int64_t capacity, bool relaxed) {
    fillTable(capacity);
    if (!m_aborted) {
        pairsAt(values, starts, ends, capacity, relaxed, 1.0);
    }
}

// The best value of plain copies for every capacity up to `capacity`, and which chunk
// was taken where.
void Pricer::fillTable(std::int64_t capacity) {
    m_chunks.clear();
    for (std::size_t i = 0; i < m_kind.size(); ++i) {
        int left = m_most[i];
        for (int size = 1; left > 0; size *= 2) {
            const int c = std::min(size, left);
            m_chunks.emplace_back(static_cast<int>(i), c);
            left -= c;
        }
    }
    const std::size_t width = static_cast<std::size_t>(capacity) + 1;
    m_table.assign(width, 0.0);
    // Every cell a chunk can reach is written below; the others are never read.
    m_taken.resize(m_chunks.size() * width);
    for (std::size_t j = 0; j < m_chunks.size(); ++j) {
        const auto [i, count] = m_chunks[j];
        const std::size_t w = static_cast<std::size_t>(count * m_weight[static_cast<std::size_t>(i)]);
        const double v = count * m_value[static_cast<std::size_t>(i)];
        std::uint8_t* taken = m_taken.data() + j * width;
        // From the top down in runs no longer than the chunk's weight: a run reads only cells
        // below it, which no run has written yet.
        const std::size_t run = std::min(w, RUN_CELLS);
        for (std::size_t top = width; top > w;) {
            const std::size_t low = std::max(w, top > run ? top - run : 0);
            addChunk(m_table.data() + low, m_table.data() + low - w, taken + low, top - low, v);
            top = low;
        }
        m_nodes += static_cast<std::int64_t>(width);
        if (m_work->stopped()) {
            m_aborted = true;
            return;
        }
    }
}

// The best (start-cut copy or none, end-cut copy or none) pair on the room it leaves of
// `capacity`, the table filled up to at least that capacity.
void Pricer::pairsAt(const std::vector<double>& values, const std::vector<int>& starts,
                     const std::vector<int>& ends, std::int64_t capacity, bool relaxed, double othersAbove) {
    const std::vector<Kind>& kinds = m_problem.kinds;
    const auto weightOf = [&](int k) {
        return relaxed ? kinds[static_cast<std::size_t>(k)].relaxed
                       : kinds[static_cast<std::size_t>(k)].weight;
    };
    struct Pair {
        double value;
        std::int64_t room;
        int start;
        int end;
    };
    std::vector<Pair> pairs;
    for (const CutPair& c : cutPairs(values, starts, ends, capacity, weightOf)) {
        pairs.push_back({c.base + m_table[static_cast<std::size_t>(c.room)], c.room, c.start, c.end});
    }
    // Best first; the pair order breaks ties the same way on every run.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.value > b.value; });
    if (pairs.empty() || pairs.front().value <= 0) {
        return;
    }
    m_best = pairs.front().value;
    m_bestPattern = tableBar(pairs.front().room, pairs.front().start, pairs.front().end);
    for (std::size_t p = 1; p < pairs.size() && p <= OTHER_BARS && pairs[p].value > othersAbove; ++p) {
        m_others.push_back(tableBar(pairs[p].room, pairs[p].start, pairs[p].end));
    }
    // With the best pair's angle-cut copies, the sets of plain copies that exactly fill a
    // smaller room (where the table's value steps up), fullest first: each a different bar.
    const Pair& top = pairs.front();
    const double base = top.value - m_table[static_cast<std::size_t>(top.room)];
    std::size_t more = 0;
    for (std::int64_t r = top.room; r > 0 && more < m_fillsBelow; --r) {
        const auto c = static_cast<std::size_t>(r);
        if (base + m_table[c] <= othersAbove) {
            break;
        }
        if (m_table[c] > m_table[c - 1]) {
            Pattern bar = tableBar(r, top.start, top.end);
            if (bar != m_bestPattern) {
                m_others.push_back(std::move(bar));
                ++more;
            }
        }
    }
}

// The bar the table holds for `room`, with the angle-cut copies given.
Pattern Pricer::tableBar(std::int64_t room, int start, int end) const {
    const std::size_t width = m_table.size();
    std::vector<int> take(m_kind.size(), 0);
    std::size_t c = static_cast<std::size_t>(room);
    for (std::size_t j = m_chunks.size(); j-- > 0;) {
        const auto [i, count] = m_chunks[j];
        const std::size_t w = static_cast<std::size_t>(count * m_weight[static_cast<std::size_t>(i)]);
        if (c >= w && m_taken[j * width + c] != 0) {
            take[static_cast<std::size_t>(i)] += count;
            c -= w;
        }
    }
    Pattern bar;
    for (std::size_t i = 0; i < take.size(); ++i) {
        if (take[i] > 0) {
            bar.emplace_back(m_kind[i], take[i]);
        }
    }
    if (start >= 0) {
        bar.emplace_back(start, 1);
    }
    if (end >= 0) {
        bar.emplace_back(end, 1);
    }
    std::sort(bar.begin(), bar.end());
    return bar;
}

void Pricer::runSearch(const std::vector<double>& values, const std::vector<int>& starts,
                       const std::vector<int>& ends, std::int64_t capacity, bool relaxed) {
    const std::vector<Kind>& kinds = m_problem.kinds;
    const auto weightOf = [&](int k) {
        return relaxed ? kinds[static_cast<std::size_t>(k)].relaxed
                       : kinds[static_cast<std::size_t>(k)].weight;
    };
    const std::size_t n = m_kind.size();
    m_weightSum.assign(n + 1, 0);
    m_valueSum.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        m_weightSum[i + 1] = m_weightSum[i] + m_most[i] * m_weight[i];
        m_valueSum[i + 1] = m_valueSum[i] + m_most[i] * m_value[i];
    }
    m_take.assign(n, 0);
    buildFew(capacity);
    // The bar's angle-cut pairs that fit, each with the best its room could still add.
    struct Pair {
        double bound;
        CutPair cut;
    };
    std::vector<Pair> pairs;
    for (const CutPair& c : cutPairs(values, starts, ends, capacity, weightOf)) {
        pairs.push_back({c.base + bound(0, c.room), c});
    }
    if (m_keep) {
        // Several stock lengths: best bound first, so that the first searched sets the value
        // that cuts off the others.
        m_nodes += BOUND_UNITS * static_cast<std::int64_t>(pairs.size());
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const Pair& a, const Pair& b) { return a.bound > b.bound; });
    }
    for (const Pair& p : pairs) {
        if (p.bound <= m_best) {
            continue;
        }
        m_start = p.cut.start;
        m_end = p.cut.end;
        search(0, p.cut.room, p.cut.base);
        if (m_aborted) {
            return;
        }
    }
}

// Dantzig's bound: the plain kinds from k on, best ratio first, the last one cut to fit.
double Pricer::bound(std::size_t k, std::int64_t room) const {
    const std::int64_t base = m_weightSum[k];
    // The first kind from k whose whole count no longer fits the room.
    const auto it = std::upper_bound(m_weightSum.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                     m_weightSum.end(), base + room);
    const std::size_t i = static_cast<std::size_t>(it - m_weightSum.begin()) - 1;
    double b = m_valueSum[i] - m_valueSum[k];
    if (i < m_weight.size()) {
        const std::int64_t left = room - (m_weightSum[i] - base);
        b += static_cast<double>(left) * m_value[i] / static_cast<double>(m_weight[i]);
    }
    return b;
}

void Pricer::record(double value) {
    if (m_keep && m_best > m_keepAbove && !m_bestPattern.empty()) {
        m_others.push_back(std::move(m_bestPattern));
    }
    m_best = value;
    m_bestPattern.clear();
    for (std::size_t i = 0; i < m_take.size(); ++i) {
        if (m_take[i] > 0) {
            m_bestPattern.emplace_back(m_kind[i], m_take[i]);
        }
    }
    if (m_start >= 0) {
        m_bestPattern.emplace_back(m_start, 1);
    }
    if (m_end >= 0) {
        m_bestPattern.emplace_back(m_end, 1);
    }
    std::sort(m_bestPattern.begin(), m_bestPattern.end());
}

void Pricer::search(std::size_t k, std::int64_t room, double value) {
    if (value > m_best) {
        record(value);
    }
    if (k == m_weight.size()) {
        return;
    }
    if (++m_nodes > m_maxNodes || m_work->stopped()) {
        m_aborted = true;
        return;
    }
    if (m_few) {
        // One or two more copies at most: the best single or pair of any kinds bounds the
        // room, and the kinds from k settle it exactly.
        const int fit = mostCopies(room);
        if (fit <= 2) {
            m_nodes += BOUND_UNITS;
            const auto at = std::upper_bound(m_fewWeight.begin(), m_fewWeight.end(), room);
            if (fit > 0 && at != m_fewWeight.begin()) {
                const auto i = static_cast<std::size_t>(at - m_fewWeight.begin()) - 1;
                if (value + (fit == 1 ? m_fewOne[i] : m_fewTwo[i]) > m_best) {
                    completeFew(k, room, value);
                }
            }
            return;
        }
    }
    const int most = static_cast<int>(std::min<std::int64_t>(m_most[k], room / m_weight[k]));
    // Kind k has the best ratio of those left, so fewer copies of it never raise the
    // bound: the first count whose bound fails ends the loop.
    for (int c = most; c >= 0; --c) {
        const std::int64_t left = room - c * m_weight[k];
        const double v = value + c * m_value[k];
        m_nodes += BOUND_UNITS;
        if (v + bound(k + 1, left) <= m_best) {
            break;
        }
        m_take[k] = c;
        search(k + 1, left, v);
        if (m_aborted) {
            break;
        }
    }
    m_take[k] = 0;
}

// The most plain copies that fit `room`, from the lightest; FEW_COPIES + 1 means more.
int Pricer::mostCopies(std::int64_t room) const {
    return static_cast<int>(std::upper_bound(m_lightSum.begin(), m_lightSum.end(), room) -
                            m_lightSum.begin());
}

// Lists the singles and pairs of plain copies when a bar of `capacity` holds few copies;
// m_few says whether the search uses them.
void Pricer::buildFew(std::int64_t capacity) {
    m_few = false;
    const std::size_t n = m_kind.size();
    m_byWeight.resize(n);
    std::iota(m_byWeight.begin(), m_byWeight.end(), std::size_t{0});
    std::stable_sort(m_byWeight.begin(), m_byWeight.end(),
                     [&](std::size_t a, std::size_t b) { return m_weight[a] < m_weight[b]; });
    m_lightSum.clear();
    std::int64_t sum = 0;
    for (std::size_t i : m_byWeight) {
        for (int c = 0; c < m_most[i] && m_lightSum.size() <= FEW_COPIES; ++c) {
            sum += m_weight[i];
            m_lightSum.push_back(sum);
        }
    }
    if (n == 0 || mostCopies(capacity) > FEW_COPIES) {
        return;
    }
    struct Entry {
        std::int64_t weight;
        double value;
        bool single;
    };
    std::vector<Entry> entries;
    for (std::size_t a = 0; a < n; ++a) {
        const std::size_t i = m_byWeight[a];
        entries.push_back({m_weight[i], m_value[i], true});
        if (m_most[i] >= 2 && 2 * m_weight[i] <= capacity) {
            entries.push_back({2 * m_weight[i], 2 * m_value[i], false});
        }
        for (std::size_t b = 0; b < a; ++b) {
            const std::size_t j = m_byWeight[b];
            if (m_weight[i] + m_weight[j] > capacity) {
                break; // the lighter kinds are listed first
            }
            entries.push_back({m_weight[i] + m_weight[j], m_value[i] + m_value[j], false});
        }
        if (entries.size() > FEW_PAIRS) {
            m_nodes += static_cast<std::int64_t>(entries.size());
            return;
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.weight < b.weight; });
    m_nodes += BOUND_UNITS * static_cast<std::int64_t>(entries.size());
    m_fewWeight.clear();
    m_fewOne.clear();
    m_fewTwo.clear();
    double one = 0;
    double two = 0;
    for (const Entry& e : entries) {
        one = e.single ? std::max(one, e.value) : one;
        two = std::max(two, e.value);
        m_fewWeight.push_back(e.weight);
        m_fewOne.push_back(one);
        m_fewTwo.push_back(two);
    }
    m_few = true;
}

// The best one or two plain copies of the kinds from k in `room`, added to the bars taken.
void Pricer::completeFew(std::size_t k, std::int64_t room, double value) {
    // The kinds from k that fit, lightest first, and the most valuable of each prefix.
    m_suffix.clear();
    m_prefixBest.clear();
    for (std::size_t i : m_byWeight) {
        if (m_weight[i] > room) {
            break;
        }
        if (i >= k) {
            m_suffix.push_back(i);
        }
    }
    const std::size_t m = m_suffix.size();
    m_nodes += static_cast<std::int64_t>(m_byWeight.size() + 2 * m);
    double best = 0;
    std::size_t first = m;
    std::size_t second = m;
    std::size_t top = 0;
    std::size_t q = m; // one past the heaviest partner that fits
    for (std::size_t p = 0; p < m; ++p) {
        const std::size_t i = m_suffix[p];
        if (m_value[i] > best) {
            best = m_value[i];
            first = p;
            second = m;
        }
        if (m_most[i] >= 2 && 2 * m_weight[i] <= room && 2 * m_value[i] > best) {
            best = 2 * m_value[i];
            first = p;
            second = p;
        }
        // Lighter partners before p: every one up to the heaviest that fits beside copy p.
        while (q > 0 && m_weight[m_suffix[q - 1]] > room - m_weight[i]) {
            --q;
        }
        const std::size_t t = std::min(q, p); // partners are positions below t
        if (t > 0) {
            const std::size_t j = m_suffix[m_prefixBest[t - 1]];
            if (m_value[i] + m_value[j] > best) {
                best = m_value[i] + m_value[j];
                first = p;
                second = m_prefixBest[t - 1];
            }
        }
        if (p == 0 || m_value[i] > m_value[m_suffix[top]]) {
            top = p;
        }
        m_prefixBest.push_back(top);
    }
    if (first == m || value + best <= m_best) {
        return;
    }
    ++m_take[m_suffix[first]];
    if (second != m) {
        ++m_take[m_suffix[second]];
    }
    record(value + best);
    m_take[m_suffix[first]] = 0;
    if (second != m) {
        m_take[m_suffix[second]] = 0;
    }
}

} // namespace korvane::opt
