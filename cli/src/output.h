#pragma once
// Pieces of korvane-merge's text and JSON output shared by the one-profile run and the
// project run.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <cli/cli.h>
#include <cli/json.h>
#include <core/merge/leftovers.h>
#include <core/merge/merge.h>
#include <core/plan/plan.h>
#include <core/plan/stock_list.h>
#include <core/units/units.h>

namespace korvane::cli::detail {

// Everything a run reads before planning.
struct RunInputs {
    std::vector<FileEntry> entries;
    FolderNotes notes;
    MergeParams params;
    std::optional<StockRows> stock; // a stock list (--stock-list, several --stock lengths, --remnant)
};

// korvane-merge --group: the project run.
int runProject(const Options& o, const RunInputs& in, std::ostream& out, std::ostream& err,
               const Clock& clock);

// What the optimiser found, for the JSON plan.
struct OptimiserFigures {
    int lowerBound = 0;
    bool optimal = false;
    int firstFitBars = 0;
    bool limitReached = false;
};

// What the stock plan proved, for the JSON plan.
struct StockFigures {
    double newStockLowerBound = 0;
    bool limitReached = false;
};

void printMessages(std::ostream& out, const std::vector<std::string>& errors,
                   const std::vector<std::string>& warnings, const std::string& okText = {});
// "⚠ Fichier(s) ignoré(s), ni .nc1 ni .nc : …" and each problem, when folders were given.
void printFolderNotes(std::ostream& out, const FolderNotes& notes);
// The piece table of the preview, one tab-separated row per piece copy.
void printPieceTable(std::ostream& out, const Plan& plan, Unit unit);
// On a stock list: which stock bar each bar is cut from, new or a remnant.
void printStockBars(std::ostream& out, const Plan& plan, Unit unit);
// A merged bar's summary and check; `heading` is its first line; its reusable leftover last.
void printBar(std::ostream& out, const std::string& heading, const MergedBar& bar, double kerf, Unit unit,
              const std::optional<double>& leftover);

void writeFiles(JsonWriter& j, const std::vector<FileEntry>& entries);
void writeFolderNotes(JsonWriter& j, const FolderNotes& notes);
void writePlan(JsonWriter& j, const Plan& plan, const OptimiserFigures* optimised,
               const StockFigures* stock = nullptr);
// A successful run's object: `paths` holds each bar's written path, `leftovers` (when
// reusable leftovers were asked for) each bar's.
void writeMerge(JsonWriter& j, const std::string& okText, const std::vector<std::string>& warnings,
                const MergeResult& result, const std::vector<std::optional<std::string>>& paths,
                const std::vector<std::optional<double>>* leftovers);
void writeMergeFailure(JsonWriter& j, const std::string& error);

// Each bar's reusable leftover (none below `minRemnant`), bar by bar.
std::vector<std::optional<double>> leftoversByBar(const MergeResult& result, double minRemnant);

} // namespace korvane::cli::detail
