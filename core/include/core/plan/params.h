#pragma once
// The merge parameters and how the window's and korvane-merge's control texts read into them.

#include <cmath>
#include <string>
#include <string_view>

namespace korvane {

struct TabOptions {
    bool enabled = false;
    double width = 0;
};

struct MergeParams {
    double kerfRaw = 12.7;  // may be NaN or negative
    double kerf = 12.7;     // >= 0
    double stock = 0;       // 0: no stock length
    bool autoSplit = false; // automatic distribution (only with a stock length)
    bool optimise = false;  // optimised distribution (only with the automatic one)
    TabOptions tab;
    // Leftovers of the stock bars at least this long are kept as remnants for later jobs;
    // 0: none are.
    double minRemnant = 0;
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
    bool optimise = false;
    bool tabEnabled = false;
    std::string tabWidth = "5";
    std::string minRemnant; // empty: no remnant kept
};
// Reads the controls' texts into MergeParams (number-field rule, then parseDecimal).
MergeParams paramsFromTexts(const ParamTexts& texts);

// The kerf field is marked invalid exactly when this is true. An infinite kerf (typed as
// 1e999) is refused too: it would place every later piece at an infinite position.
inline bool kerfInvalid(const MergeParams& p) {
    return !(p.kerfRaw >= 0 && std::isfinite(p.kerfRaw));
}

} // namespace korvane
