#pragma once
// What the preview of a project says above its sections and in each section's header; the
// window lays them out, the texts are made here.

#include <cstddef>
#include <string>
#include <string_view>

#include <core/plan/project.h>
#include <core/units/units.h>
#include <report/preview_stats.h>

namespace korvane {

// Shown under "Profilés différents (…)" while the project mode is off.
inline constexpr std::string_view GROUP_MODE_HINT =
    "Cochez « Un groupe par profilé et nuance » pour traiter ces profilés ensemble.";
// The label of the project mode's check box.
inline constexpr std::string_view GROUP_MODE_LABEL = "Un groupe par profilé et nuance (projet entier)";

// The new steel a plan's bars are cut from: on a stock list, the plan's own figure; on one
// stock length, a stock bar per bar; none (0) without a stock length.
double newSteel(const Plan& plan);

// A group's section header: "{label} : {pieces} pièce(s), {bars} barre(s)", then, with a
// stock length, " ; neuf {length} ; chute {length}" (the waste against each bar's own stock).
std::string groupHeader(const GroupPlan& group, Unit unit);

// The statistic boxes over the whole project, as previewStats() gives them for one plan: every
// group's pieces, bars, lengths and waste summed; the new steel bought shown as soon as one
// group has a stock length, summed over the groups.
PreviewStats projectStats(const ProjectPlan& plan, std::size_t fileCount, Unit unit);

} // namespace korvane
