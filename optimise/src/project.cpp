/*
 * Groups the file entries, reports project-wide findings once, then plans each group in order.
 * With stock, one StockPool is shared across groups and each group's bars are taken from it, so
 * later groups see only what earlier ones left. Without stock, a group is either optimised from
 * its plain plan or planned plainly. Cancellation is checked before each group and inside stock or
 * optimised planning; the unfinished group is dropped and the partial result is returned, marked
 * cancelled.
 */
#include <optimise/project.h>

#include <algorithm>
#include <string>
#include <utility>

#include <core/text/text.h>
#include <optimise/stock.h>

namespace korvane {

namespace {

// Each group's plan errors are filtered by this exact text, so the kerf error appears once, in the
// project's errors.
constexpr std::string_view KERF_ERROR = "Kerf invalide : entrez une valeur positive ou nulle.";

// A null flag means the run cannot be cancelled.
bool stopped(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

// The project's findings before any group is planned.
void projectFindings(ProjectPlan& out, const std::vector<FileEntry>& entries, const MergeParams& params,
                     const std::optional<StockRows>& stock, const std::vector<EntryGroup>& groups) {
    if (stock) {
        for (int row : stock->invalidRows)
            out.errors.push_back(invalidStockRowText(row));
    }
    if (kerfInvalid(params))
        out.errors.emplace_back(KERF_ERROR);
    // Over the copy limit, the error is given here and planProject then lists groups without
    // planning them.
    if (const std::int64_t copies = copyCount(entries); copies > MAX_PLAN_COPIES)
        out.errors.push_back(tooManyCopiesText(copies));

    std::vector<std::string> unreadable;
    for (const FileEntry& e : entries) {
        if (!e.parsed)
            unreadable.push_back(e.name);
    }
    // All unparsed files are named in one warning rather than one each.
    if (!unreadable.empty())
        out.warnings.push_back(std::to_string(unreadable.size()) +
                               " fichier(s) illisible(s), non compté(s) : " + joinComma(unreadable));
    if (stock) {
        // This pool serves only to name unused profiles; planProject builds its own, which is then
        // drawn down.
        const std::vector<std::string> unused =
            StockPool(stock->offers, stock->profiles).unusedProfiles(groups);
        if (!unused.empty())
            out.warnings.push_back(
                "Longueurs en stock pour un profilé absent du projet : " + joinComma(unused) + ".");
    }
}

} // namespace

ProjectPlan planProject(const std::vector<FileEntry>& entries, const MergeParams& params, Unit unit,
                        const std::optional<StockRows>& stock, const OptimiseLimits& limits,
                        const std::atomic<bool>* cancel) {
    ProjectPlan out;
    const std::vector<EntryGroup> groups = groupEntries(entries);
    const std::vector<std::string> folders = groupFolders(groups);
    projectFindings(out, entries, params, stock, groups);
    // Checked once for the whole project: one limit blocks every group, not only the large ones.
    const bool plannable = copyCount(entries) <= MAX_PLAN_COPIES;

    // Built once outside the loop so that take() carries each group's consumption to the next.
    std::optional<StockPool> pool;
    if (stock)
        pool.emplace(stock->offers, stock->profiles);

    out.groups.reserve(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (stopped(cancel)) {
            out.cancelled = true;
            return out;
        }
        GroupPlan& gp = out.groups.emplace_back();
        gp.group = groups[g];
        gp.label = groupLabel(gp.group.profile, gp.group.material);
        gp.folder = folders[g];
        // The group keeps its label and folder so the list stays complete, but its plan stays
        // empty.
        if (!plannable)
            continue;
        const std::vector<FileEntry> files = groupFiles(entries, gp.group);
        if (pool) {
            const std::vector<StockOffer> offers = pool->offersFor(gp.group.profile);
            // The profile either has no stock rows at all or has rows but no offers left for it.
            if (offers.empty()) {
                // The bars are still laid out, end to end, for the preview.
                MergeParams none = params;
                // Stock 0 with splitting and optimising off lays the bars end to end.
                none.stock = 0;
                none.autoSplit = none.optimise = false;
                gp.plan = plan(files, none, unit);
                gp.plan.errors.push_back(pool->hasRowsFor(gp.group.profile)
                                             ? "Stock insuffisant : " + std::to_string(copyCount(files)) +
                                                   " pièce(s) sans barre."
                                             : std::string(NO_STOCK_FOR_PROFILE));
            } else {
                StockOutcome planned = planWithStock(files, params, offers, unit, limits, cancel);
                // The unfinished group is removed so out.groups holds only groups that were fully
                // planned.
                if (planned.cancelled) {
                    out.groups.pop_back();
                    out.cancelled = true;
                    return out;
                }
                gp.okText = stockOkText(planned, unit);
                gp.stockPlanned = true;
                gp.newStockLowerBound = planned.newStockLowerBound;
                gp.limitReached = planned.limitReached;
                gp.plan = std::move(planned.plan);
                // Taken after planning so the next group's offers leave out the bars used here.
                pool->take(gp.group.profile, gp.plan);
            }
        } else if (params.optimise) {
            // The optimiser starts from the plain plan and improves it within the limits.
            OptimiseOutcome optimised = optimisePlan(plan(files, params, unit), limits, cancel);
            if (optimised.status == OptimiseStatus::Cancelled) {
                out.groups.pop_back();
                out.cancelled = true;
                return out;
            }
            gp.okText = optimiseOkText(optimised);
            gp.optimiserRan = optimised.status == OptimiseStatus::Optimised;
            gp.lowerBound = optimised.lowerBound;
            gp.optimal = optimised.optimal;
            gp.firstFitBars = optimised.firstFitBars;
            gp.limitReached = optimised.limitReached;
            gp.plan = std::move(optimised.plan);
        } else {
            gp.plan = plan(files, params, unit);
        }
        // Said once for the project, not once per group.
        std::erase(gp.plan.errors, std::string(KERF_ERROR));
        useListIndices(gp.plan, gp.group);
    }
    return out;
}

} // namespace korvane
