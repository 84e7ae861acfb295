#pragma once
// What the result panel says about a merge beyond each bar: a project's totals and its
// verification over every bar, a group's section header, and the reusable leftovers.

#include <string>
#include <vector>

#include <core/merge/merge.h>
#include <core/merge/project.h>
#include <core/units/units.h>

namespace korvane {

// A merged group's section header, as the preview's: "{label} : {pieces} pièce(s),
// {bars} barre(s)", then with a stock length " ; neuf {length} ; chute {length}".
std::string groupResultHeader(const GroupResult& group, Unit unit);

struct ProjectCheck {
    std::string totals; // "{groups} groupe(s), {bars} barre(s), {pieces} pièce(s)"
    std::vector<std::string>
        warnings;   // "{label}, barre {n} ({fileName}) : {warning}", groups and bars in order
    std::string ok; // "✓ Vérification : {bars} barre(s) relue(s), toutes conformes." when no warning
};
ProjectCheck projectCheck(const ProjectResult& result);

// The leftovers of `result` at least `minRemnant` long (nothing when it is not above 0): a
// title, "Chutes réutilisables à partir de {min} : {count}" or "Aucune chute réutilisable à
// partir de {min}.", then one line per leftover "Barre {n} ({fileName}) : {length}", with
// " (reste de barre)" when it is left of a remnant.
struct RemnantLines {
    std::string title;
    std::vector<std::string> lines;
};
RemnantLines remnantLines(const MergeResult& result, double minRemnant, Unit unit);

} // namespace korvane
