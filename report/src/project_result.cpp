/*
 * Writes text for merged project results: a header line per group, a project-wide check summary
 * and the list of reusable leftovers. Waste is counted per bar against the bar's own stock length,
 * or against the result's stock length when the bar has none.
 */
#include <report/project_result.h>

#include <algorithm>

#include <core/merge/leftovers.h>
#include <core/text/text.h>

namespace korvane {

namespace {

// Each piece copy is one item in its bar.
std::size_t pieceCount(const MergeResult& result) {
    std::size_t pieces = 0;
    for (const MergedBar& bar : result.bars)
        pieces += bar.items.size();
    return pieces;
}

} // namespace

std::string groupResultHeader(const GroupResult& group, Unit unit) {
    const MergeResult& r = group.result;
    std::string text = group.label + " : " + std::to_string(pieceCount(r)) + " pièce(s), " +
                       std::to_string(r.bars.size()) + " barre(s)";
    // The waste against each bar's own stock bar; the new steel as the plan counted it.
    double waste = 0;
    double stockSum = 0;
    bool onStock = false;
    // Bars with neither their own nor a result stock length are skipped. Waste never goes below
    // zero, so a bar of 6100 on a 6000 stock bar adds 0.
    for (const MergedBar& bar : r.bars) {
        const double stock = bar.stock > 0 ? bar.stock : r.stock;
        if (stock > 0) {
            onStock = true;
            waste += std::max(0.0, stock - bar.total);
            stockSum += stock;
        }
    }
    if (onStock && !r.bars.empty()) {
        // Without offers every stock bar counts as new steel; with offers the result's newStock is
        // used.
        const double newSteel = r.offers.empty() ? stockSum : r.newStock;
        text += " ; neuf " + fmtLen(newSteel, unit) + " ; chute " + fmtLen(waste, unit);
    }
    return text;
}

ProjectCheck projectCheck(const ProjectResult& result) {
    ProjectCheck check;
    std::size_t bars = 0;
    std::size_t pieces = 0;
    for (const GroupResult& group : result.groups) {
        bars += group.result.bars.size();
        pieces += pieceCount(group.result);
        for (std::size_t b = 0; b < group.result.bars.size(); ++b) {
            const MergedBar& bar = group.result.bars[b];
            // Each warning is prefixed with the group label, the 1-based bar number and the bar's
            // file name.
            for (const std::string& warn : bar.check.warns)
                check.warnings.push_back(group.label + ", barre " + std::to_string(b + 1) + " (" +
                                         bar.fileName + ") : " + warn);
        }
    }
    check.totals = std::to_string(result.groups.size()) + " groupe(s), " + std::to_string(bars) +
                   " barre(s), " + std::to_string(pieces) + " pièce(s)";
    // The ok text is set only when no bar in any group has a warning; otherwise it stays empty.
    if (check.warnings.empty())
        check.ok = "✓ Vérification : " + std::to_string(bars) + " barre(s) relue(s), toutes conformes.";
    return check;
}

RemnantLines remnantLines(const MergeResult& result, double minRemnant, Unit unit) {
    RemnantLines out;
    // `!(x > 0)` returns empty lines and an empty title for zero, negative and NaN limits alike.
    if (!(minRemnant > 0))
        return out;
    const std::vector<Leftover> leftovers = reusableLeftovers(result, minRemnant);
    const std::string min = fmtLen(minRemnant, unit);
    out.title = leftovers.empty()
                    ? "Aucune chute réutilisable à partir de " + min + "."
                    : "Chutes réutilisables à partir de " + min + " : " + std::to_string(leftovers.size());
    for (const Leftover& l : leftovers) {
        // l.bar is used as a 1-based bar number, so the bar is found at l.bar - 1.
        const MergedBar& bar = result.bars[static_cast<std::size_t>(l.bar - 1)];
        out.lines.push_back("Barre " + std::to_string(l.bar) + " (" + bar.fileName +
                            ") : " + fmtLen(l.length, unit) + (l.remnant ? " (reste de barre)" : ""));
    }
    return out;
}

} // namespace korvane
