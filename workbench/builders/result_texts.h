#pragma once
// Texts of the result panel, shared by the window and korvane-merge.

#include <string>
#include <vector>

#include "core/merge/merge.h"
#include "core/units/units.h"

namespace korvane {

// The monospaced summary of one bar: total, kerf, one line per piece (each line ends in LF).
std::string barSummary(const MergedBar& bar, double kerf, Unit unit);

} // namespace korvane
