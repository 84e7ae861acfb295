#pragma once
// The search on the copies without both cuts, step by step: the bounds that need no linear
// programme, packings bar by bar, an exact completion at the bound, then column generation
// with rounding and diving. It stops once its best packing reaches the bound.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "incumbent.h"
#include "problem.h"
#include "work.h"

namespace korvane::opt {

// `firstFitBins`: first fit's bars as kinds, the packing to beat.
Incumbent search(const Problem& problem, Work& work, const std::vector<std::vector<int>>& firstFitBins,
                 std::int64_t& columns);

} // namespace korvane::opt
