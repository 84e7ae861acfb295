#pragma once
// Planning a whole project: each group of one profile and grade planned as a one-profile job
// with the run's parameters: first fit, the optimised distribution or the stock list, as the
// run asks.

#include <atomic>
#include <optional>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/params.h>
#include <core/plan/project.h>
#include <core/plan/stock_list.h>
#include <core/units/units.h>
#include <optimise/optimise.h>

namespace korvane {

// The groups of `entries` (groupEntries()) planned in order. `stock`: the stock list, when
// one is used; its rows left out become errors of the project, "Longueur en stock invalide
// (ligne {n}).", and its rows are shared among the groups as StockPool says. A group whose
// profile no row serves gets "Aucune longueur en stock pour ce profilé."; one whose rows the
// groups before it used up, the planner's "Stock insuffisant : {n} pièce(s) sans barre.".
//
// An invalid kerf is said once, among the project's errors; above MAX_PLAN_COPIES copies in
// all, the project's error says so and no group is planned. `cancel`, when given, is read
// between groups and by the optimiser: once it holds true the call returns promptly with
// `cancelled` set.
ProjectPlan planProject(const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit,
                        const std::optional<StockRows>& stock = std::nullopt,
                        const OptimiseLimits& limits = {}, const std::atomic<bool>* cancel = nullptr);

} // namespace korvane
