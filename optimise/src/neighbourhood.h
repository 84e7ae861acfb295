#pragma once
// Large neighbourhood search on a packing: the bars with the most room left and a few others
// emptied and packed again exactly into one bar fewer. Where a job is tight (every bar nearly
// or exactly full at the bound) one misplaced copy per bar costs a bar that no local move gets
// back, and a small exact repair does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "completion.h"
#include "problem.h"
#include "work.h"

namespace korvane::opt {

// Tries to take one bar off `packing` within `attempts` repairs; true when it did. `values`,
// when given, guide the repairs (see Completion::find).
bool repackNeighbourhood(Packing& packing, const Problem& problem, Completion& completion, Work& work,
                         int attempts, const std::vector<double>* values);

} // namespace korvane::opt
