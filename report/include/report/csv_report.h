#pragma once

#include <string>

#include <core/merge/merge.h>
#include <core/merge/project.h>

namespace korvane {

// The semicolon-separated cutting report: U+FEFF first, CR LF between rows, 14 cells a row;
// a bar's summary row ends with its stock bar's length and "oui" when that is a remnant of
// the rack, "non" for new steel (both empty without a stock length).
std::string csvReport(const MergeResult& result);

// The report of a whole project: the same rows, the groups in order (all pieces first, then
// every bar's summary), each row followed by two more cells, "Nuance" (the group's grade)
// and "Groupe" (the sub-folder of the group's bars, which tells apart bars numbered alike).
std::string csvReport(const ProjectResult& result);

} // namespace korvane
