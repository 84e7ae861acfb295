#pragma once
// The purchase list: for each group (profile and grade) and each stock length, how many new
// bars to order, how many remnants come off the rack, and the steel to order in metres and
// kilograms.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <core/merge/merge.h>
#include <core/merge/project.h>

namespace korvane {

struct PurchaseRow {
    std::string profile;
    std::string material;
    double length = 0;         // the stock length, mm
    std::int64_t newBars = 0;  // new bars of that length to order
    std::int64_t remnants = 0; // remnants of that length taken from the rack
    double metres = 0;         // new steel to order: newBars × length, in metres
    double kg = 0;             // weight of that steel; NaN when the files give no weight per metre
};

struct PurchaseList {
    std::vector<PurchaseRow> rows; // groups in order, each group's lengths longest first
    std::int64_t newBars = 0;
    std::int64_t remnants = 0;
    double metres = 0;
    double kg = 0; // NaN when any row's weight is unknown: a partial sum would pass for the whole
};

// The steel a result's bars are cut from. A bar is cut from its own stock bar, else the
// result's stock length; a bar made with no stock length set needs a bar of its own length.
// Only new bars are ordered: remnants are counted apart and add nothing to the metres or the
// weight. The weight is the `weight_len` (kg/m) of the group's first piece, read as a decimal
// number, times the metres.
PurchaseList purchaseList(const MergeResult& result);
PurchaseList purchaseList(const ProjectResult& result);

// "Profilé;Nuance;Longueur (mm);Barres neuves;Chutes utilisées;Longueur totale (m);Poids (kg)"
inline constexpr std::string_view PURCHASE_HEADER =
    "Profilé;Nuance;Longueur (mm);Barres neuves;Chutes utilisées;Longueur totale (m);Poids (kg)";

// The list as CSV, as the cutting report writes it (U+FEFF first, ';', CR LF between rows,
// decimal commas): the header, one row per group and length, then "Total" with the sums.
// Lengths in mm with two decimals, metres with three, kilograms with one; an unknown weight
// is an empty cell.
std::string purchaseCsv(const PurchaseList& list);

// "liste_achat_{YYYY-MM-DD}.csv" and "chutes_{YYYY-MM-DD}.csv", the calendar date in UTC as
// the cutting report's name has it.
std::string purchaseListName(std::chrono::system_clock::time_point date);
std::string remnantListName(std::chrono::system_clock::time_point date);

// The same rows for the printed report (decimal points), the header row first, "Total" last.
using PurchasePrintRow = std::array<std::string, 7>;
std::vector<PurchasePrintRow> purchasePrintRows(const PurchaseList& list);

} // namespace korvane
