#pragma once
// Texts of the result panel, shared by the window and korvane-merge.

#include <string>
#include <vector>

#include <core/merge/merge.h>
#include <core/units/units.h>

namespace korvane {

// The monospaced summary of one bar: total, kerf, one line per piece (each line ends in LF).
std::string barSummary(const MergedBar& bar, double kerf, Unit unit);

// The verification box of one bar as lines of text: "⚠ Vérification :" followed by one
// "• {finding}" line per finding (even a single one), or the success line alone.
std::vector<std::string> verificationLines(const BarCheck& check);

} // namespace korvane
