#pragma once
// The work an optimisation may do, counted in units of work, never in time: one job gives the
// same plan on every machine, loaded or not. A unit is about one step of an inner loop (a
// table cell of the knapsack, a node of a search, an element touched by a simplex pivot).

#include <atomic>
#include <cstdint>

#include <optimise/optimise.h>

namespace korvane::opt {

class Work final {
public:
    Work(const OptimiseLimits& limits, const std::atomic<bool>* cancel)
        : limits(limits)
        , m_cancel(cancel)
        , m_budget(limits.maxWork) {}

    // Counts `units` of work done. True once the budget is spent or the caller cancelled.
    bool charge(std::int64_t units) {
        m_units += units;
        return stopped();
    }
    // Cheap enough for inner loops.
    bool stopped() {
        if (m_stopped) {
            return true;
        }
        if (m_cancel != nullptr && m_cancel->load(std::memory_order_relaxed)) {
            m_cancelled = m_stopped = true;
        } else if (m_units >= m_budget) {
            m_limited = m_stopped = true;
        }
        return m_stopped;
    }
    // A run-wide limit of one kind (LP rounds, dives…) stopped a step of the search.
    void limitHit() { m_limited = true; }

    bool cancelled() const { return m_cancelled; }
    // The search stopped short of what it would have tried: the plan may not be the best.
    bool limitReached() const { return m_limited; }
    std::int64_t units() const { return m_units; }
    std::int64_t left() const { return m_budget > m_units ? m_budget - m_units : 0; }

    const OptimiseLimits& limits;
    std::int64_t lpRounds = 0;
    std::int64_t packingNodes = 0;
    std::int64_t moves = 0;
    std::int64_t dives = 0;

private:
    const std::atomic<bool>* m_cancel;
    std::int64_t m_budget;
    std::int64_t m_units = 0;
    bool m_stopped = false;
    bool m_cancelled = false;
    bool m_limited = false;
};

} // namespace korvane::opt
