#pragma once
// The optimised distribution: the copies of an automatic distribution spread over as few
// stock bars as can be found, with a proof of the minimum when one is reached.
//
// It starts from first fit's plan and never returns more bars: a lower bound from the
// linear relaxation (column generation), then rounding, repair and local search stop as
// soon as the bars reach the bound. Every limit is counted in work, never in time, so one
// job gives the same plan on every run and every machine; when a limit cuts the search
// short the outcome says so.

#include <atomic>
#include <cstdint>
#include <string>

#include <core/plan/plan.h>

namespace korvane {

// Work limits. The defaults let every job of a few hundred pieces finish its search in well
// under a second; above `maxCopies` or `maxKinds` the optimiser gives up and first fit stands.
struct OptimiseLimits {
    std::int64_t maxCopies = 10000;         // piece copies of the job
    std::int64_t maxKinds = 2000;           // distinct (length, angle cuts) among them
    std::int64_t maxLpRounds = 4000;        // master solves, all column generations together
    std::int64_t maxLpPivots = 200000;      // simplex iterations per master solve
    std::int64_t maxPricingNodes = 2000000; // knapsack search nodes per pricing
    std::int64_t maxPackingNodes = 4000000; // bin-filling search nodes, whole run
    std::int64_t maxMoves = 2000000;        // local-search moves, whole run
    std::int64_t maxDives = 400;            // patterns fixed by diving, whole run
    // Every step together, in units of about one inner-loop step (a knapsack cell, a node
    // of a search, a row or column a simplex pivot touches). Measured in processor time on a
    // shared 2-core machine of the 2020s, Release build: a cell of the knapsack's table costs
    // about 1 ns, a unit of its branch and bound 3 to 7 ns, of the simplex about 3 ns; the
    // whole budget is 1.0 to 1.6 s of a job that spends it in the search or the master
    // (200 copies on a bar of 100 000, 5 000 copies of 500 lengths), under 0.5 s of one that
    // spends it in tables.
    std::int64_t maxWork = 400000000;
};

// Why the plan returned is first fit's as it was.
enum class OptimiseStatus {
    Optimised,    // the plan is the optimiser's (it may hold as many bars as first fit)
    NotAutomatic, // no automatic distribution, or the plan has errors or nothing to place
    TooLarge,     // more copies or kinds than the limits allow: gave up before starting
    Cancelled,    // the caller asked to stop
};

// The work an optimisation did, in the units of OptimiseLimits.
struct OptimiseWork {
    std::int64_t lpRounds = 0;
    std::int64_t columns = 0;
    std::int64_t packingNodes = 0;
    std::int64_t moves = 0;
    std::int64_t dives = 0;
    std::int64_t units = 0; // all of it, against OptimiseLimits::maxWork
};

struct OptimiseOutcome {
    Plan plan; // the optimised plan, or first fit's
    OptimiseStatus status = OptimiseStatus::NotAutomatic;
    int bars = 0;         // bars of `plan`
    int lowerBound = 0;   // no plan can use fewer bars
    bool optimal = false; // bars == lowerBound
    int firstFitBars = 0;
    std::int64_t copies = 0;   // piece copies placed by first fit
    bool limitReached = false; // a work limit stopped the search before it proved its plan
    OptimiseWork work;
};

// Optimises first fit's plan (made by plan() with automatic distribution). A plan with
// errors, or made in manual order, comes back unchanged. `cancel`, when given, is read
// often: once it holds true the call returns first fit's plan promptly.
OptimiseOutcome optimisePlan(const Plan& firstFit, const OptimiseLimits& limits = {},
                             const std::atomic<bool>* cancel = nullptr);

// The line the preview shows for an outcome; empty when nothing was optimised (manual
// order, plan errors, cancelled).
std::string optimiseOkText(const OptimiseOutcome& outcome);

} // namespace korvane
