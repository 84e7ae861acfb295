#pragma once
// The cut plan: copies of the pieces laid on one bar, or spread over stock bars.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/nc1/piece.h"
#include "core/plan/file_entry.h"
#include "core/units/units.h"

namespace korvane {

struct TabOptions {
    bool enabled = false;
    double width = 0;
};

struct MergeParams {
    double kerfRaw = 12.7; // may be NaN or negative
    double kerf = 12.7;    // >= 0
    double stock = 0;      // 0: no stock length
    bool autoSplit = false; // automatic distribution (only with a stock length)
    TabOptions tab;
};

// A number field's value: its text when it reads as -?digits(.digits)?([eE][+-]?digits)?,
// otherwise empty.
std::string numberFieldValue(std::string_view text);

// The texts of the parameter controls, as the window and korvane-merge hold them.
struct ParamTexts {
    std::string kerf = "12.7";
    std::string stockChoice = "0"; // "0", "6096", ..., or "custom"
    std::string stockCustom = "6096";
    bool autoSplit = false;
    bool tabEnabled = false;
    std::string tabWidth = "5";
};
// Reads the controls' texts into MergeParams (number-field rule, then parseDecimal).
MergeParams paramsFromTexts(const ParamTexts& texts);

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

// The kerf field is marked invalid exactly when this is true. An infinite kerf (typed as
// 1e999) is refused too: it would place every later piece at an infinite position.
inline bool kerfInvalid(const MergeParams& p) { return !(p.kerfRaw >= 0 && std::isfinite(p.kerfRaw)); }

} // namespace korvane
