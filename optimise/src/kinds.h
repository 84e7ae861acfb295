#pragma once
// The copies of a job grouped into kinds: the same length (compared exactly) and the same
// angle cuts. Copies with both cuts take a bar alone and stay apart.

#include <vector>

#include <core/plan/plan.h>

#include "problem.h"

namespace korvane::opt {

struct KindGroups {
    std::vector<Kind> kinds;                          // longest first (length, end, demand set)
    std::vector<std::vector<const PlanItem*>> copies; // per kind, in sequence order
    std::vector<const PlanItem*> bothCuts;            // in sequence order

    // The kind of a copy without both cuts, or -1.
    int kindOf(const PlanItem& copy) const;
};

KindGroups groupKinds(const std::vector<const PlanItem*>& copies);

End endOf(const PlanItem& copy);

// The order in which a bar's copies are cut: the start-cut copy first, the plain copies
// longest first (ties: list order), the end-cut copy last.
bool cutsBefore(const PlanItem& a, const PlanItem& b);

// A bar's copies in cutting order.
std::vector<PlanItem> inCuttingOrder(const std::vector<const PlanItem*>& copies);

// Whether a stock bar of `length` holds the copies in this cutting order, tested copy by
// copy exactly as the plan fills a bar: the first copy needs no kerf before it.
bool holds(const std::vector<PlanItem>& bar, double kerf, double length);

} // namespace korvane::opt
