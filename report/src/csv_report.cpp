#include <report/csv_report.h>

#include <algorithm>
#include <array>
#include <string_view>

#include <core/text/text.h>
#include <core/units/units.h>

namespace korvane {

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr std::size_t CELLS = 12;

using Row = std::array<std::string, CELLS>;

// Millimetres with two decimals and a decimal comma, as spreadsheets in French expect.
std::string dec(double v) {
    std::string s = fixed(v, 2);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// A cell holding the separator, a double quote or a line break is quoted with its quotes
// doubled. A lone carriage return is quoted too: spreadsheet programs take it for the end
// of a row, which would shift every cell after it.
void appendCell(std::string& out, std::string_view cell) {
    if (cell.find_first_of(";\"\n\r") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendRow(std::string& out, const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            out += ';';
        appendCell(out, row[i]);
    }
}

} // namespace

std::string csvReport(const MergeResult& result) {
    std::string out = "\xEF\xBB\xBF"; // U+FEFF, so spreadsheet programs read the text as UTF-8
    appendRow(out, Row{"Barre", "Fichier barre", "N°", "Pièce", "Copie", "Fichier source", "Profilé",
                       "Matériau", "Longueur (mm)", "Début (mm)", "Fin (mm)", "Longueur (pi-po)"});

    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        for (const PlanItem& item : bar.items) {
            out += CRLF;
            appendRow(out, Row{std::to_string(b + 1), bar.fileName, std::to_string(item.num), item.name,
                               std::to_string(item.copy), item.fileName,
                               item.src ? item.src->profile : std::string(),
                               item.src ? item.src->material : std::string(), dec(item.length),
                               dec(item.start), dec(item.end), toFtIn(item.length)});
        }
    }

    out += CRLF; // the empty row between the pieces and the bar summaries
    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        out += CRLF;
        std::string waste;
        // Each bar's waste against the stock bar it is cut from.
        const double stock = bar.stock > 0 ? bar.stock : result.stock;
        if (stock > 0)
            waste = "chute " + dec(std::max(0.0, stock - bar.total));
        appendRow(out, Row{"Barre " + std::to_string(b + 1), bar.fileName, "",
                           std::to_string(bar.items.size()) + " pièce(s)", "", "", "", "", dec(bar.total), "",
                           waste, toFtIn(bar.total)});
    }
    return out;
}

} // namespace korvane
