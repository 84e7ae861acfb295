#pragma once
// Primal heuristics on the column generation's solution: rounding (whole bars of each
// pattern, the copies left packed again) and diving (bars of the solution fixed a few at a
// time, the rest solved again), each completed exactly when few copies are left.

#include <set>
#include <vector>

#include "column_generation.h"
#include "completion.h"
#include "incumbent.h"
#include "packing.h"
#include "problem.h"
#include "work.h"

namespace korvane::opt {

class Diving final {
public:
    Diving(const Problem& problem, Work& work, ColumnGeneration& cg, Packer& packer, Completion& completion,
           Incumbent& incumbent)
        : m_problem(problem)
        , m_work(work)
        , m_cg(cg)
        , m_packer(packer)
        , m_completion(completion)
        , m_incumbent(incumbent) {}

    // Rounds the current LP solution: whole numbers of every pattern, then the copies left
    // packed bar by bar (or exactly, when few), then local search; `fixed` bars come first.
    void round(Packing fixed, std::vector<int> residual);

    // One dive from the top on `demand`, whose LP has just been solved. A dive that ends
    // without reaching the bound leaves the first pattern it picked alone banned from later
    // dives, a little like backtracking. False when there is nothing left to try.
    bool dive(const std::vector<int>& demand);

private:
    bool takeBar(const Pattern& pattern, std::vector<int>& residual, Packing& into) const;
    // Completes `residual` exactly into `target` bars beside `fixed`, when it is small.
    void complete(const Packing& fixed, const std::vector<int>& residual);

    const Problem& m_problem;
    Work& m_work;
    ColumnGeneration& m_cg;
    Packer& m_packer;
    Completion& m_completion;
    Incumbent& m_incumbent;
    std::set<std::size_t> m_banned; // columns no dive picks alone any more
};

} // namespace korvane::opt
