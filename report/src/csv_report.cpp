#include <report/csv_report.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include <core/text/text.h>
#include <core/units/units.h>

#include "csv.h"

namespace korvane {

namespace {

using Row = std::vector<std::string>;
using csv::dec;

// The last two name the stock bar each bar is cut from and whether it is a remnant of the
// rack ("oui") or new steel ("non"), on the bars' summary rows.
const Row HEADER{"Barre",
                 "Fichier barre",
                 "N°",
                 "Pièce",
                 "Copie",
                 "Fichier source",
                 "Profilé",
                 "Matériau",
                 "Longueur (mm)",
                 "Début (mm)",
                 "Fin (mm)",
                 "Longueur (pi-po)",
                 "Barre en stock (mm)",
                 "Reste de barre"};

void appendRow(std::string& out, const Row& row, const Row& extra) {
    out += csv::ROW_END;
    csv::appendRow(out, row);
    for (const std::string& cell : extra) {
        out += ';';
        csv::appendCell(out, cell);
    }
}

// One row per piece copy, bars in order and items in bar order.
void pieceRows(std::string& out, const MergeResult& result, const Row& extra) {
    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        for (const PlanItem& item : bar.items) {
            appendRow(out,
                      Row{std::to_string(b + 1), bar.fileName, std::to_string(item.num), item.name,
                          std::to_string(item.copy), item.fileName,
                          item.src ? item.src->profile : std::string(),
                          item.src ? item.src->material : std::string(), dec(item.length), dec(item.start),
                          dec(item.end), toFtIn(item.length), "", ""},
                      extra);
        }
    }
}

// One summary row per bar.
void summaryRows(std::string& out, const MergeResult& result, const Row& extra) {
    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        std::string waste;
        std::string stockCell;
        std::string remnantCell;
        // Each bar's waste against the stock bar it is cut from.
        const double stock = bar.stock > 0 ? bar.stock : result.stock;
        if (stock > 0) {
            waste = "chute " + dec(std::max(0.0, stock - bar.total));
            stockCell = dec(stock);
            remnantCell = bar.remnant ? "oui" : "non";
        }
        appendRow(out,
                  Row{"Barre " + std::to_string(b + 1), bar.fileName, "",
                      std::to_string(bar.items.size()) + " pièce(s)", "", "", "", "", dec(bar.total), "",
                      waste, toFtIn(bar.total), stockCell, remnantCell},
                  extra);
    }
}

// U+FEFF first, so spreadsheet programs read the text as UTF-8.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

} // namespace

std::string csvReport(const MergeResult& result) {
    std::string out(BOM);
    csv::appendRow(out, HEADER);
    pieceRows(out, result, {});
    out += csv::ROW_END; // the empty row between the pieces and the bar summaries
    summaryRows(out, result, {});
    return out;
}

std::string csvReport(const ProjectResult& result) {
    std::string out(BOM);
    Row header = HEADER;
    header.insert(header.end(), {"Nuance", "Groupe"});
    csv::appendRow(out, header);
    for (const GroupResult& g : result.groups)
        pieceRows(out, g.result, {g.material, g.folder});
    out += csv::ROW_END;
    for (const GroupResult& g : result.groups)
        summaryRows(out, g.result, {g.material, g.folder});
    return out;
}

} // namespace korvane
