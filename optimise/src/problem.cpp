#include "problem.h"

#include <algorithm>
#include <cmath>

#include <core/plan/plan.h>

namespace korvane::opt {

namespace {

// Grid steps tried from the coarsest: shop lengths are usually whole millimetres or
// tenths, and a coarse exact grid keeps every sum exact.
constexpr double GRID_STEPS[] = {1,    0.5,  0.25,  0.2,   0.1,   0.05, 0.025,
                                 0.02, 0.01, 0.005, 0.002, 0.001, 1e-4, 1e-5};
// Grid values stay far below 2^53 so that every sum of weights is exact in a double too.
constexpr double MAX_GRID_VALUE = 1e15;

// Whether v is a whole number of steps, up to the noise of the division.
bool onGrid(double v, double step) {
    const double q = v / step;
    return q <= MAX_GRID_VALUE && std::fabs(q - std::nearbyint(q)) <= 1e-6;
}

} // namespace

Problem makeProblem(std::vector<Kind> kinds, double kerf, double stock) {
    Problem pb;
    double step = 0;
    for (double g : GRID_STEPS) {
        bool all = onGrid(kerf, g) && onGrid(stock, g);
        for (std::size_t i = 0; all && i < kinds.size(); ++i) {
            all = onGrid(kinds[i].length, g);
        }
        if (all) {
            step = g;
            break;
        }
    }
    if (step > 0) {
        // Exact: a bar is within the capacity exactly when its decimal length is within
        // the stock, and a bar over it exceeds the stock by a whole step, far beyond the
        // fit test's millionth.
        const auto units = [step](double v) { return std::llround(v / step); };
        pb.capacity = pb.relaxedCapacity = units(stock) + units(kerf);
        for (Kind& k : kinds) {
            k.weight = k.relaxed = units(k.length) + units(kerf);
        }
        pb.exactGrid = true;
        pb.step = step;
    } else {
        // Lengths off every grid: strict weights are rounded up and loose ones down, with
        // room for the fit test's tolerance, so that a strict bar always passes the test
        // and a bar that passes always fits the loose capacity.
        step = std::max(1e-5, (stock + kerf) / MAX_GRID_VALUE * 64);
        double shortest = stock + kerf;
        for (const Kind& k : kinds) {
            shortest = std::min(shortest, k.length + kerf);
        }
        const double most = std::floor((stock + kerf) / shortest) + 1;
        // Each copy may fall short of its strict weight by this much, a fraction of the
        // tolerance shared among the most copies a bar can hold.
        const double give = 0.5 * FIT_TOLERANCE / most;
        pb.capacity = static_cast<std::int64_t>(std::floor((stock + kerf) / step));
        pb.relaxedCapacity = static_cast<std::int64_t>(std::floor((stock + kerf + 2 * FIT_TOLERANCE) / step));
        for (Kind& k : kinds) {
            k.weight = static_cast<std::int64_t>(std::ceil((k.length + kerf - give) / step));
            k.relaxed = static_cast<std::int64_t>(std::floor((k.length + kerf) / step * (1 - 1e-12)));
        }
        pb.exactGrid = false;
    }
    for (Kind& k : kinds) {
        // A copy no longer than the stock always has a bar of its own; rounding up must
        // not take that away (with it, any other copy overflows the strict capacity).
        k.weight = std::min(std::max<std::int64_t>(k.weight, 1), std::max<std::int64_t>(pb.capacity, 1));
        k.relaxed = std::max<std::int64_t>(std::min(k.relaxed, k.weight), 1);
    }
    pb.kinds = std::move(kinds);
    return pb;
}

std::int64_t capacityOn(const Problem& problem, double kerf, double stock) {
    if (!problem.exactGrid || !onGrid(stock, problem.step)) {
        return -1;
    }
    return std::llround(stock / problem.step) + std::llround(kerf / problem.step);
}

} // namespace korvane::opt
