#pragma once
// The merge run: fresh plan, then name, write and verify every bar.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <core/bar/verify.h>
#include <core/plan/plan.h>

namespace korvane {

struct MergedBar {
    std::vector<PlanItem> items;
    double total = 0;
    double stock = 0; // the bar's own stock length; 0: the result's `stock`
    bool remnant = false;
    std::string name;
    std::string fileName;
    std::string text;
    // What the file is saved as: the code page of its pieces read from files in a code page,
    // when every character has a byte there, so that the source bytes come back; else UTF-8.
    // `bytes` are the very bytes saved, and the ones the check read back.
    TextEncoding encoding = TextEncoding::Utf8;
    std::string bytes;
    BarCheck check;
};

struct MergeResult {
    std::vector<MergedBar> bars;
    double kerf = 0;
    double stock = 0;
    bool optimised = false; // made from an optimised distribution
    // The plan's stock list (empty with one stock length) and the new steel its bars use.
    std::vector<StockOffer> offers;
    double newStock = 0;
    TabOptions tab;
    std::chrono::system_clock::time_point date;
};

struct MergeOutcome {
    std::optional<MergeResult> result; // set on success
    std::vector<std::string> warnings; // the run's warnings (success only)
    std::string okText;                // "✓ Fusion réussie : ..." (success only)
    std::string error;                 // the single error text (failure only)
    bool ok() const { return result.has_value(); }
};

using Clock = std::function<std::chrono::system_clock::time_point()>;

// The bar name of bar b (from 1) of `count` bars, from the custom name or the items' names.
std::string barName(std::string_view customTrimmed, const Bar& bar, int b, int count);
// Keeps A-Z, a-z, 0-9, "_" and "-"; "barre_fusionnee" when nothing remains; adds ".nc1".
std::string barFileName(std::string_view name);

MergeOutcome runMerge(const std::vector<FileEntry>& entries, const MergeParams& params,
                      std::string_view barNameText, Unit unit, const Clock& clock);
// The same run on a plan made beforehand from `entries`, so that the bars written are exactly
// the bars the user was shown (an optimised distribution is not recomputed here). The entries
// give each bar the encoding of the files its pieces were read from.
MergeOutcome runMerge(const Plan& ready, const std::vector<FileEntry>& entries, std::string_view barNameText,
                      Unit unit, const Clock& clock);

} // namespace korvane
