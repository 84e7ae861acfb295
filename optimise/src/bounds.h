#pragma once
// Lower bounds on the bars of a problem that need no linear programme: one start-cut and
// one end-cut copy per bar, Martello and Toth's bound, and Fekete and Schepers' dual-feasible
// functions on the loose weights.

#include <cstddef>
#include <vector>

#include "problem.h"

namespace korvane::opt {

// No packing of `demand[k]` copies of each kind uses fewer bars.
std::size_t simpleBound(const Problem& problem, const std::vector<int>& demand);

} // namespace korvane::opt
