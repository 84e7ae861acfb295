#pragma once
// The distribution as an integer problem: kinds of copies (same length, same angle cuts)
// with a demand and a whole-number weight (length + kerf) against a capacity
// (stock + kerf), on a grid fine enough to be exact whenever the lengths allow it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include <optimise/optimise.h>

namespace korvane::opt {

// Where a kind may stand on a bar: anywhere, only first (start cut), only last (end cut).
// Copies with both cuts take a bar alone and never reach the integer problem.
enum class End : std::uint8_t { Plain, Start, End };

struct Kind {
    double length = 0;
    End end = End::Plain;
    int demand = 0;
    std::int64_t weight = 0;  // strict: any bar within `capacity` passes the plan's fit test
    std::int64_t relaxed = 0; // loose: every bar the fit test accepts is within `relaxedCapacity`
};

struct Problem {
    std::vector<Kind> kinds; // heaviest first
    std::int64_t capacity = 0;
    std::int64_t relaxedCapacity = 0;
    bool exactGrid = false; // strict and loose weights and capacities coincide
};

// Converts lengths, kerf and stock to the grid. `kinds` holds length, end and demand.
Problem makeProblem(std::vector<Kind> kinds, double kerf, double stock);

// A bar in the integer problem: its kinds (with repetition) and what they use.
struct Bin {
    std::vector<int> items; // kind indices
    std::int64_t load = 0;
    int starts = 0;
    int ends = 0;
};

using Packing = std::vector<Bin>;
// A cutting pattern: (kind, count) pairs in increasing kind order.
using Pattern = std::vector<std::pair<int, int>>;

// Shared work counters and the reasons to stop early.
class Work final {
public:
    Work(const OptimiseLimits& limits, const std::atomic<bool>* cancel)
        : limits(limits)
        , m_cancel(cancel)
        , m_deadline(std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(limits.safetySeconds))) {}

    // Cheap enough for inner loops: the clock is read once every 1024 calls.
    bool stopped() {
        if (m_stopped) {
            return true;
        }
        if (m_cancel != nullptr && m_cancel->load(std::memory_order_relaxed)) {
            m_cancelled = m_stopped = true;
        } else if ((++m_polls & 1023) == 0) {
            readClock();
        }
        return m_stopped;
    }
    // For outer loops, whose steps are long: reads the clock every time.
    bool stoppedNow() {
        if (!stopped()) {
            readClock();
        }
        return m_stopped;
    }
    bool cancelled() const { return m_cancelled; }
    bool clockStopped() const { return m_clock; }

    const OptimiseLimits& limits;
    std::int64_t lpRounds = 0;
    std::int64_t packingNodes = 0;
    std::int64_t moves = 0;
    std::int64_t dives = 0;

private:
    void readClock() {
        if (std::chrono::steady_clock::now() > m_deadline) {
            m_clock = m_stopped = true;
        }
    }

    const std::atomic<bool>* m_cancel;
    std::chrono::steady_clock::time_point m_deadline;
    std::uint32_t m_polls = 0;
    bool m_stopped = false;
    bool m_cancelled = false;
    bool m_clock = false;
};

// The order in which a bar's copies are cut: the start-cut copy first, the plain copies longest
// first (ties: list order), the end-cut copy last.
bool cutsBefore(const PlanItem& a, const PlanItem& b);

} // namespace korvane::opt
