#pragma once
// Pricing for column generation: the most valuable bar for given kind values, found
// exactly by branch and bound on whole-number weights under the angle-cut rule (at most
// one start-cut copy, at most one end-cut copy, any number of plain copies).

#include <cstdint>
#include <vector>

#include "problem.h"
#include "work.h"

namespace korvane::opt {

struct Priced {
    double value = 0;
    Pattern pattern;
    // Other valuable bars met on the way (other angle-cut pairs), best first.
    std::vector<Pattern> others;
    bool exact = true; // false when the node limit cut the search short
    std::int64_t nodes = 0;
};

class Pricer final {
public:
    explicit Pricer(const Problem& problem)
        : m_problem(problem) {}

    // `limits`: the most copies of each kind a bar may take (the demands, or less).
    // `relaxed`: the loose weights and capacity, under which every bar the fit test
    // accepts is feasible, for a lower bound that holds for the real lengths.
    Priced best(const std::vector<double>& values, const std::vector<int>& limits, bool relaxed,
                std::int64_t maxNodes, Work& work);

    // The best bar for each of `capacities` (on the problem's grid, at most its capacity),
    // from one table over the strict weights: the stock lengths of a plan on several lengths
    // at once, each with the other bars worth more than its `othersAbove`: other angle-cut
    // pairs, and up to `fillsBelow` other sets of plain copies. Empty when that table would be
    // too large.
    std::vector<Priced> bestEach(const std::vector<double>& values, const std::vector<int>& limits,
                                 const std::vector<std::int64_t>& capacities,
                                 const std::vector<double>& othersAbove, std::size_t fillsBelow, Work& work);

private:
    std::int64_t prepare(const std::vector<double>& values, const std::vector<int>& limits, bool relaxed,
                         std::int64_t capacity, std::int64_t maxNodes, Work& work, std::vector<int>& starts,
                         std::vector<int>& ends);
    void fillTable(std::int64_t capacity);
    void pairsAt(const std::vector<double>& values, const std::vector<int>& starts,
                 const std::vector<int>& ends, std::int64_t capacity, bool relaxed, double othersAbove);
    void runSearch(const std::vector<double>& values, const std::vector<int>& starts,
                   const std::vector<int>& ends, std::int64_t capacity, bool relaxed);
    void runTable(const std::vector<double>& values, const std::vector<int>& starts,
                  const std::vector<int>& ends, std::int64_t capacity, bool relaxed);
    void search(std::size_t k, std::int64_t room, double value);
    double bound(std::size_t k, std::int64_t room) const;
    void record(double value);
    Pattern tableBar(std::int64_t room, int start, int end) const;

    const Problem& m_problem;
    // Plain kinds worth taking, best value per weight first.
    std::vector<int> m_kind;
    std::vector<std::int64_t> m_weight;
    std::vector<int> m_most;
    std::vector<double> m_value;
    std::vector<std::int64_t> m_weightSum; // prefix sums of most * weight
    std::vector<double> m_valueSum;        // prefix sums of most * value
    std::vector<int> m_take;
    // The table of runTable(): best value per capacity, and which chunk was taken where.
    std::vector<double> m_table;
    std::vector<std::uint8_t> m_taken;
    int m_start = -1;
    int m_end = -1;
    double m_best = 0;
    Pattern m_bestPattern;
    std::vector<Pattern> m_others;
    std::vector<std::pair<int, int>> m_chunks; // runTable(): (plain index, copies)
    std::size_t m_fillsBelow = 0;              // pairsAt(): other plain sets handed back
    std::int64_t m_nodes = 0;
    std::int64_t m_maxNodes = 0;
    bool m_aborted = false;
    Work* m_work = nullptr;
};

} // namespace korvane::opt
