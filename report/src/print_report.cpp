/*
 * Builds the printable report content from merge results: a parameter line, counts, one section
 * per bar and the purchase rows. Each bar section holds a heading, a length and waste line, a
 * drawing layout and one row per piece. printReportContent does this for one merge result.
 * printProjectContent repeats the section building per group, sums bars and pieces over all groups
 * and gives each group an id prefix so its drawings' ids differ. csvReportName gives the report's
 * CSV name, dated in UTC.
 */
#include <report/print_report.h>

#include <algorithm>
#include <cstdio>

#include <core/text/text.h>
#include <core/units/units.h>

#include "csv.h"

namespace korvane {

namespace {

// "Barres en stock : 12000 mm, 6000 mm × 5 ; restes de barre : 3500 mm × 2": the new lengths, with
// their number when limited, then the remnants, each with how many there are.
std::string offersText(const std::vector<StockOffer>& offers) {
    // New lengths and remnants go into two separate comma-separated lists, chosen per offer by its
    // remnant flag. A negative quantity leaves out the count, while zero still prints "× 0".
    std::string news;
    std::string remnants;
    for (const StockOffer& o : offers) {
        std::string& list = o.remnant ? remnants : news;
        if (!list.empty())
            list += ", ";
        list += plainNumber(o.length) + " mm";
        if (o.quantity >= 0)
            list += " × " + std::to_string(o.quantity);
    }
    // With no new lengths the text starts with the remnants alone.
    if (news.empty())
        return "Restes de barre : " + remnants;
    return "Barres en stock : " + news +
           (remnants.empty() ? std::string() : " ; restes de barre : " + remnants);
}

// Profile, material, kerf, then the stock bar and the micro-joint width when they were set,
// and whether the bars came from the optimised distribution.
std::string paramsLine(const MergeResult& result) {
    // Profile and material come only from the first piece of the first bar. With no bars, an empty
    // first bar or a null source, both stay empty.
    const PlanItem* first = nullptr;
    if (!result.bars.empty() && !result.bars.front().items.empty())
        first = &result.bars.front().items.front();
    const Piece* src = first ? first->src.get() : nullptr;
    std::string line = "Profilé : " + (src ? src->profile : std::string()) +
                       " | Matériau : " + (src ? src->material : std::string()) +
                       " | Kerf : " + plainNumber(result.kerf) + " mm";
    // An offer list takes precedence: the single stock length is shown only when there are no
    // offers.
    if (!result.offers.empty())
        line += " | " + offersText(result.offers);
    else if (result.stock > 0)
        line += " | Barre en stock : " + plainNumber(result.stock) + " mm (" + toFtIn(result.stock) + ")";
    if (result.tab.enabled)
        line += " | Micro-joint " + plainNumber(result.tab.width) + " mm";
    if (result.optimised)
        line += " | Répartition optimisée";
    return line;
}

std::string lengthLine(const MergedBar& bar, double stock) {
    std::string line = "Longueur " + fixed(bar.total, 2) + " mm (" + toFtIn(bar.total) + ")";
    // The percentage is of the stock bar. For example, stock 6000 and total 5400 give a waste of
    // 600, which is 10.0 %.
    if (stock > 0) {
        // A bar longer than its stock bar has no waste, never a negative one.
        const double waste = std::max(0.0, stock - bar.total);
        line += " | chute " + fixed(waste, 2) + " mm (" + fixed(waste / stock * 100, 1) + " %)";
    }
    line += " | Vérification : ";
    // The bar reads as conforming only when its check has no warnings at all.
    line += bar.check.warns.empty() ? "conforme" : "écarts détectés";
    return line;
}

PrintRow itemRow(const PlanItem& item) {
    std::string name = item.name;
    // Copies numbered above 1 get "(copie n)"; copy 1 keeps the bare name.
    if (item.copy > 1)
        name += " (copie " + std::to_string(item.copy) + ")";
    return PrintRow{std::to_string(item.num), std::move(name),      item.fileName,      fixed(item.length, 2),
                    toFtIn(item.length),      fixed(item.start, 2), fixed(item.end, 2), std::string()};
}

// Each piece copy is one item, so copies count as pieces.
std::size_t pieceCount(const MergeResult& result) {
    std::size_t pieces = 0;
    for (const MergedBar& bar : result.bars)
        pieces += bar.items.size();
    return pieces;
}

std::string countsLine(const MergeResult& result) {
    return std::to_string(result.bars.size()) + " barre(s), " + std::to_string(pieceCount(result)) +
           " pièce(s)";
}

// `idPrefix` keeps the drawings' element ids apart when several groups share one document.
std::vector<PrintBarSection> barSections(const MergeResult& result, const std::string& idPrefix,
                                         LabelWidth measure) {
    std::vector<PrintBarSection> sections;
    sections.reserve(result.bars.size());
    for (std::size_t b = 0; b < result.bars.size(); ++b) {
        const MergedBar& bar = result.bars[b];
        PrintBarSection section;
        section.heading = "Barre " + std::to_string(b + 1) + " : " + bar.fileName;
        // The heading names the bar's own stock length only when it has one, worded by whether it
        // is a remnant.
        if (bar.stock > 0)
            section.heading +=
                (bar.remnant ? " (reste de barre de " : " (barre de ") + plainNumber(bar.stock) + " mm)";
        // The length line measures against the bar's own stock when set, else the result's stock
        // length.
        section.lengthLine = lengthLine(bar, bar.stock > 0 ? bar.stock : result.stock);
        // The id key is the prefix, "r" and the 0-based bar index; for example "g1r3" is the
        // fourth bar of the second group. The drawing is always laid out in millimetres at the
        // print width.
        section.drawing = barLayout(bar, result.stock, idPrefix + "r" + std::to_string(b),
                                    PRINT_DRAWING_WIDTH, Unit::Mm, measure);
        section.rows.reserve(bar.items.size());
        for (const PlanItem& item : bar.items)
            section.rows.push_back(itemRow(item));
        sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace

PrintReportContent printReportContent(const MergeResult& result, std::string_view dateText,
                                      LabelWidth measure) {
    PrintReportContent report;
    report.title = "Rapport de Korvane";
    report.date = std::string(dateText);
    report.params = paramsLine(result);
    report.counts = countsLine(result);
    // A single result is alone in its document, so an empty prefix keeps its ids apart.
    report.bars = barSections(result, "", measure);
    report.purchase = purchasePrintRows(purchaseList(result));
    return report;
}

PrintProjectContent printProjectContent(const ProjectResult& result, std::string_view dateText,
                                        LabelWidth measure) {
    PrintProjectContent report;
    report.title = "Rapport de Korvane";
    report.date = std::string(dateText);
    std::size_t bars = 0;
    std::size_t pieces = 0;
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const GroupResult& group = result.groups[g];
        bars += group.result.bars.size();
        pieces += pieceCount(group.result);
        PrintGroupSection section;
        // Groups are numbered from 1 in the order of result.groups.
        section.heading =
            "Groupe " + std::to_string(g + 1) + " : " + group.label + " (dossier " + group.folder + ")";
        section.params = paramsLine(group.result);
        section.counts = countsLine(group.result);
        section.bars = barSections(group.result, "g" + std::to_string(g), measure);
        report.groups.push_back(std::move(section));
    }
    // Project totals are summed over every group, while each section keeps its own counts.
    report.counts = std::to_string(result.groups.size()) + " groupe(s), " + std::to_string(bars) +
                    " barre(s), " + std::to_string(pieces) + " pièce(s)";
    report.purchase = purchasePrintRows(purchaseList(result));
    return report;
}

std::string csvReportName(std::chrono::system_clock::time_point date) {
    return "rapport_fusion_" + utcDate(date) + ".csv";
}

} // namespace korvane
