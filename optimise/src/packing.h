#pragma once
// Bin-oriented packing on the integer problem: bars filled one at a time, each as full as a
// bounded search can make it or just full enough for a target number of bars, then a local
// search that empties the emptiest bars by moving and exchanging copies.

#include <cstdint>
#include <vector>

#include "problem.h"
#include "work.h"

namespace korvane::opt {

class Packer final {
public:
    Packer(const Problem& problem, Work& work)
        : m_problem(problem)
        , m_work(work) {}

    // Whether `bin` takes one more copy of `kind`.
    bool fits(const Bin& bin, int kind) const;
    void add(Bin& bin, int kind) const;

    // Packs `counts[k]` copies of every kind: each bar starts with the heaviest copy left
    // and is completed by the fullest subset a bounded search finds, or by the first one
    // found that leaves at most `allowPercent` % of the slack per bar that `target` bars
    // would leave (0: always the fullest). Once as many start-cut (end-cut) copies are left
    // as bars remain within `target`, every bar takes one. `nodesPerBar` bounds the search
    // for each bar.
    Packing fill(std::vector<int> counts, std::int64_t nodesPerBar, std::size_t target, int allowPercent);

    // Kinds that cannot go on the bar being searched (too heavy for the room left, or a
    // second start-cut or end-cut copy) are stepped over without counting a node: the same
    // search, counted by its real choices. Off by default.
    void stepOverMisfits(bool on) { m_stepOver = on; }

    // Tries to bring the packing down to `target` bars, one bar at a time, within
    // `moves` moves.
    void improve(Packing& packing, std::size_t target, std::int64_t moves);

private:
    void fillSearch(std::size_t i, std::int64_t room, int starts, int ends);
    bool emptyOne(Packing& packing, std::size_t victim);
    bool exchange(Bin& bin, std::vector<int>& pool);
    bool allowed(std::int64_t load, int starts, int ends) const {
        return load <= m_problem.capacity && starts <= 1 && ends <= 1;
    }

    const Problem& m_problem;
    Work& m_work;
    // The bar search of fill().
    std::vector<int> m_left;          // copies left per kind
    std::vector<int> m_order;         // kinds in search order, those the bar must take first
    std::vector<std::int64_t> m_tail; // weight of every copy left from m_order[i] on
    std::vector<int> m_take;          // copies per kind on the bar being searched
    std::vector<int> m_bestTake;
    std::int64_t m_bestLoad = 0;
    int m_bestAngles = -1;     // angle-cut copies of the best fill: more wins a tie
    int m_needStarts = 0;      // 1: the bar must take a start-cut copy
    int m_needEnds = 0;        // 1: the bar must take an end-cut copy
    std::int64_t m_allow = -1; // slack at which a fill is good enough; -1: only a full bar
    bool m_found = false;      // a fill within m_allow was found
    bool m_greedy = false;     // still on the search's first path down
    bool m_stepOver = false;
    std::int64_t m_binNodes = 0;
    std::int64_t m_nodesPerBar = 0;
    std::int64_t m_moveLimit = 0; // in Work::moves
};

} // namespace korvane::opt
