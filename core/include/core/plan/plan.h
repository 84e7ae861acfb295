#pragma once
// The cut plan: copies of the pieces laid on one bar, or spread over stock bars.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <core/nc1/piece.h>
#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/units/units.h>

namespace korvane {

struct PlanItem {
    int fileIdx = 0;
    std::string fileName;
    std::string name;
    double length = 0;
    std::shared_ptr<const Piece> src;
    bool sc = false;
    bool ec = false;
    int order = 0;
    int num = 0;
    int copy = 0;
    double start = 0;
    double end = 0;
};

struct Bar {
    std::vector<PlanItem> items;
    double total = 0;
};

struct Plan {
    std::vector<Bar> bars;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    double kerf = 0;
    double stock = 0;
    bool autoSplit = false;
    TabOptions tab;
};

// Above this many copies the plan refuses to expand the list.
inline constexpr std::int64_t MAX_PLAN_COPIES = 100000;

// Never throws: every problem is an error or a warning of the plan.
Plan plan(const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit);

} // namespace korvane
