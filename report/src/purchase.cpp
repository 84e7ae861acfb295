/*
 * Builds the purchase list. For each group, bars are counted by stock length and split into new
 * bars and remnants, and the metres and weight of new bars are added; totals add up across groups.
 * The list goes out as a semicolon CSV with decimal commas or as print rows. Both use the same
 * cell builders, so they show the same columns. Dated file names for the purchase and remnant
 * lists are also given here.
 */
#include <report/purchase.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <core/text/text.h>

#include "csv.h"

namespace korvane {

namespace {

// The group's weight per metre, from its first piece.
double weightPerMetre(const MergeResult& result) {
    // The first piece with a source gives the weight. With none, NAN leaves every weight cell
    // empty further on.
    for (const MergedBar& bar : result.bars) {
        for (const PlanItem& item : bar.items) {
            if (item.src)
                return parseDecimal(item.src->weight_len);
        }
    }
    return NAN;
}

std::pair<std::string, std::string> profileOf(const MergeResult& result) {
    for (const MergedBar& bar : result.bars) {
        for (const PlanItem& item : bar.items) {
            if (item.src)
                return {item.src->profile, item.src->material};
        }
    }
    return {};
}

void addGroup(PurchaseList& list, const std::string& profile, const std::string& material,
              const MergeResult& result) {
    // Longest first; equal lengths read from different places are one length.
    std::map<double, std::pair<std::int64_t, std::int64_t>, std::greater<>> byLength;
    for (const MergedBar& bar : result.bars) {
        // The length is the bar's own stock, else the result's, else the bar's used length. So a
        // plan without stock lists each bar at its own length, and two bars of 5400 become one row
        // with two new bars.
        const double stock = bar.stock > 0 ? bar.stock : result.stock > 0 ? result.stock : bar.total;
        auto& [news, remnants] = byLength[stock];
        ++(bar.remnant ? remnants : news);
    }
    const double perMetre = weightPerMetre(result);
    for (const auto& [length, counts] : byLength) {
        PurchaseRow row;
        row.profile = profile;
        row.material = material;
        row.length = length;
        row.newBars = counts.first;
        row.remnants = counts.second;
        // Only new bars add metres and weight; remnants are counted in their own column. For
        // example, three new 6000 bars at 7.5 kg/m give 18 m and 135 kg.
        row.metres = static_cast<double>(row.newBars) * length / 1000;
        row.kg = std::isfinite(perMetre) ? perMetre * row.metres : NAN;
        list.newBars += row.newBars;
        list.remnants += row.remnants;
        list.metres += row.metres;
        list.kg += row.kg; // NaN from the first unknown weight on
        list.rows.push_back(std::move(row));
    }
}

std::string withComma(std::string s) {
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string weightText(double kg) {
    return std::isfinite(kg) ? fixed(kg, 1) : std::string();
}

using Cells = std::array<std::string, 7>;

Cells cells(const PurchaseRow& r) {
    return {r.profile,
            r.material,
            fixed(r.length, 2),
            std::to_string(r.newBars),
            std::to_string(r.remnants),
            fixed(r.metres, 3),
            weightText(r.kg)};
}

Cells totalCells(const PurchaseList& list) {
    return {"Total",
            "",
            "",
            std::to_string(list.newBars),
            std::to_string(list.remnants),
            fixed(list.metres, 3),
            weightText(list.kg)};
}

} // namespace

PurchaseList purchaseList(const MergeResult& result) {
    PurchaseList list;
    const auto [profile, material] = profileOf(result);
    addGroup(list, profile, material, result);
    return list;
}

PurchaseList purchaseList(const ProjectResult& result) {
    PurchaseList list;
    for (const GroupResult& group : result.groups)
        addGroup(list, group.profile, group.material, group.result);
    return list;
}

std::string purchaseCsv(const PurchaseList& list) {
    // The UTF-8 byte order mark comes first, as in the merge report. Each row then begins with the
    // row end, so the header needs none and the file ends without one.
    std::string out = "\xEF\xBB\xBF";
    out += PURCHASE_HEADER;
    const auto appendCells = [&out](Cells c) {
        // Lengths, metres and kilograms with a decimal comma; the texts as they are.
        for (std::size_t i = 2; i < c.size(); ++i)
            c[i] = withComma(c[i]);
        out += csv::ROW_END;
        csv::appendRow(out, c);
    };
    for (const PurchaseRow& r : list.rows)
        appendCells(cells(r));
    // The total row always comes last, even when there are no rows.
    appendCells(totalCells(list));
    return out;
}

// The date is the UTC calendar date, so a late run may carry the next day's date.
std::string purchaseListName(std::chrono::system_clock::time_point date) {
    return "liste_achat_" + utcDate(date) + ".csv";
}

std::string remnantListName(std::chrono::system_clock::time_point date) {
    return "chutes_" + utcDate(date) + ".csv";
}

// Print rows get a header row first and use the same cells without the comma swap, so decimals
// keep the point that fixed gives.
std::vector<PurchasePrintRow> purchasePrintRows(const PurchaseList& list) {
    std::vector<PurchasePrintRow> rows;
    rows.push_back({"Profilé", "Nuance", "Longueur (mm)", "Barres neuves", "Chutes utilisées",
                    "Longueur totale (m)", "Poids (kg)"});
    for (const PurchaseRow& r : list.rows)
        rows.push_back(cells(r));
    rows.push_back(totalCells(list));
    return rows;
}

} // namespace korvane
