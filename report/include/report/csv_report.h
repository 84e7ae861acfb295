#pragma once

#include <string>

#include <core/merge/merge.h>

namespace korvane {

// The semicolon-separated cutting report: U+FEFF first, CR LF between rows, 12 cells a row.
std::string csvReport(const MergeResult& result);

} // namespace korvane
