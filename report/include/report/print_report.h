#pragma once
// The texts of the printed cutting report and the name proposed for the CSV report. The
// window lays the printed report out on pages; this part only decides what it says.

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/merge/project.h>
#include <report/bar_layout.h>
#include <report/purchase.h>

namespace korvane {

inline constexpr std::size_t PRINT_COLUMNS = 8;
using PrintRow = std::array<std::string, PRINT_COLUMNS>;

// The header of every bar's table; the last column is left empty for ticking pieces off.
inline const PrintRow PRINT_TABLE_HEADER{
    "N°", "Pièce", "Fichier", "Longueur (mm)", "Longueur (pi-po)", "Début (mm)", "Fin (mm)", "✓"};

// The base width of a bar's drawing on paper: an A4 page less its margins (190 mm at 96 units
// per inch). The drawing is scaled to the printable width of whatever page is used.
inline constexpr int PRINT_DRAWING_WIDTH = 718;

struct PrintBarSection {
    std::string heading;    // "Barre {n} : {fileName}", then " (barre de {stock} mm)" or " (reste de barre
                            // de {stock} mm)" on a stock list
    std::string lengthLine; // length, waste when a stock bar was set, verification
    BarLayout drawing;      // the pieces on the bar, in millimetres, between the lines and the table
    std::vector<PrintRow> rows; // one per piece copy, in bar order; column 0 is shown bold
};

struct PrintReportContent {
    std::string title;  // "Rapport de Korvane"
    std::string date;   // the result's moment as the window formats it
    std::string params; // profile, material, kerf, stock bar, micro-joint
    std::string counts; // "{bars} barre(s), {pieces} pièce(s)"
    std::vector<PrintBarSection> bars;
    // The purchase list (purchasePrintRows(): the header row first, "Total" last), headed
    // PURCHASE_TITLE.
    std::vector<PurchasePrintRow> purchase;
};

inline constexpr std::string_view PURCHASE_TITLE = "Liste d'achat";

// The printed report of a merge result. Lengths are in millimetres whatever the display
// unit, with feet-inches beside them. `dateText` is the result's date as shown to the user;
// `measure` gives the drawings' label widths in the face they are printed with.
PrintReportContent printReportContent(const MergeResult& result, std::string_view dateText,
                                      LabelWidth measure = labelWidth);

// One group of a project's printed report: its own parameter line, counts and bars, as the
// report of a one-profile run has them.
struct PrintGroupSection {
    std::string heading; // "Groupe {n} : {label} (dossier {folder})"
    std::string params;  // profile, material, kerf, stock, micro-joint, optimised
    std::string counts;  // "{bars} barre(s), {pieces} pièce(s)"
    std::vector<PrintBarSection> bars;
};

// A project's printed report: a first page with the title, the date, the counts and the
// purchase list, then one section per group.
struct PrintProjectContent {
    std::string title; // "Rapport de Korvane"
    std::string date;
    std::string counts;                     // "{groups} groupe(s), {bars} barre(s), {pieces} pièce(s)"
    std::vector<PurchasePrintRow> purchase; // headed PURCHASE_TITLE
    std::vector<PrintGroupSection> groups;
};

PrintProjectContent printProjectContent(const ProjectResult& result, std::string_view dateText,
                                        LabelWidth measure = labelWidth);

// "rapport_fusion_{YYYY-MM-DD}.csv", the calendar date of `date` in UTC.
std::string csvReportName(std::chrono::system_clock::time_point date);

} // namespace korvane
