#pragma once
// An exact search for a packing into a given number of bars (Korf's bin completion): bars
// are filled one at a time, each opened by the heaviest copy left and completed by one of the
// sets of copies that fill it so that no further copy left would fit, fullest first, while
// the room left empty over all bars stays within what the number of bars allows. When the
// job is tight (the bars at the bound leave little room, as when every bar must be exactly
// full) the search is narrow, and it finds the packing where heuristics keep missing it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "problem.h"
#include "work.h"

namespace korvane::opt {

class Completion final {
public:
    Completion(const Problem& problem, Work& work)
        : m_problem(problem)
        , m_work(work) {}

    enum class Result { Found, None, Unknown };

    // Packs `demand[k]` copies of each kind into at most `bars` bars within about `nodes`
    // steps (nodes of the search and of the sets of copies it looks at). None: no such packing exists (the
    // search was complete); Unknown: the nodes ran out first. `values`, when given, orders sets of copies
    // that fill a bar as well: the most valuable first (the duals of the linear relaxation point to the bars
    // of its solution).
    Result find(const std::vector<int>& demand, std::size_t bars, std::int64_t nodes, Packing& out,
                const std::vector<double>* values = nullptr);

private:
    struct Fill {
        std::vector<std::pair<int, int>> take; // (kind, copies) added to the opening copy
        std::int64_t load = 0;
        double value = 0;
    };

    bool search(std::size_t barsLeft, std::int64_t slackLeft, int discrepancies);
    void completions(int opener, std::int64_t room, std::int64_t minLoad, std::vector<Fill>& out);
    void enumerate(std::size_t from, std::int64_t room, std::int64_t load, double value, std::int64_t minLoad,
                   int starts, int ends, std::vector<Fill>& out);
    bool maximal(std::int64_t room, int starts, int ends) const;

    const Problem& m_problem;
    Work& m_work;
    std::vector<int> m_left;
    std::vector<std::int64_t> m_tail; // weight of every copy left from kind i on
    int m_lightest = -1;              // the lightest kind with copies left
    std::vector<int> m_take;
    std::vector<int> m_bar; // kinds of the bars so far, -1 between bars
    const std::vector<double>* m_values = nullptr;
    std::int64_t m_nodes = 0;
    std::int64_t m_maxNodes = 0;
    std::int64_t m_enumNodes = 0;
    int m_startsLeft = 0;
    int m_endsLeft = 0;
    int m_bigLeft = 0; // copies heavier than half a bar
    bool m_aborted = false;
    bool m_truncated = false; // a bar's sets of copies were not all tried
};

} // namespace korvane::opt
