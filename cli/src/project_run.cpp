// korvane-merge --group: every group of one profile and grade planned, merged and saved as a
// one-profile run of its own, its bars in a sub-folder named after the group.

#include <ostream>
#include <utility>

#include <core/error.h>
#include <core/merge/leftovers.h>
#include <core/merge/project.h>
#include <optimise/project.h>
#include <report/csv_report.h>
#include <report/drawing_files.h>
#include <report/purchase.h>
#include <save/save.h>

#include "output.h"

namespace korvane::cli::detail {

namespace {

// What the run wrote, as it went: the paths already written stay reported when a later
// write fails.
struct Writes {
    // Each group's vector has one slot per bar; a slot stays empty when that bar was not saved.
    std::vector<std::vector<std::optional<std::string>>> barPaths; // per group, per bar
    std::vector<std::vector<std::string>> svg;                     // per group
    std::vector<std::string> all;                                  // in writing order
    std::optional<std::string> csv;
    std::optional<std::string> purchase;
    std::optional<std::string> remnants;
    // The first write failure's message. Every output step after it is skipped.
    std::optional<std::string> error;
};

void writeOutputs(const Options& o, const MergeParams& params, const ProjectResult& result, Unit unit,
                  Writes& w) {
    // Slots are sized before any write, so writeJson can index barPaths[g] and svg[g] for every
    // group even when saving stops early.
    w.barPaths.resize(result.groups.size());
    w.svg.resize(result.groups.size());
    for (std::size_t g = 0; g < result.groups.size(); ++g)
        w.barPaths[g].resize(result.groups[g].result.bars.size());
    try {
        // The groups side by side: each bar is flushed to the disk before it is put in place.
        if (o.outDir) {
            // One sub-folder per group, named by group.folder, holding that group's bar files with
            // their exact saved bytes.
            std::vector<save::SubFolderFiles> groups;
            for (const GroupResult& group : result.groups) {
                save::SubFolderFiles& files = groups.emplace_back();
                files.subFolder = group.folder;
                for (const MergedBar& bar : group.result.bars)
                    files.files.emplace_back(bar.fileName, bar.bytes);
            }
            const save::SubFoldersSaved saved = save::saveInSubFolders(*o.outDir, groups);
            // Paths are recorded before the error is checked, so bars that did reach the disk stay
            // listed even when a later one failed.
            for (std::size_t g = 0; g < saved.paths.size(); ++g) {
                for (std::size_t b = 0; b < saved.paths[g].size(); ++b) {
                    w.barPaths[g][b] = saved.paths[g][b];
                    w.all.push_back(saved.paths[g][b]);
                }
            }
            // Throwing jumps to the catch below, so the CSV, drawings, purchase list and remnants
            // are not written after a failed bar save.
            if (saved.error)
                throw Error(*saved.error);
        }
        if (o.csvPath) {
            // w.csv is set only after saveFile returns. A failed save therefore leaves it empty,
            // and the JSON reports null for it.
            save::saveFile(*o.csvPath, csvReport(result));
            w.csv = *o.csvPath;
            w.all.push_back(*o.csvPath);
        }
        if (o.svgDir) {
            std::vector<save::SubFolderFiles> groups;
            for (const GroupResult& group : result.groups)
                groups.push_back({group.folder, drawingFiles(group.result, unit)});
            const save::SubFoldersSaved saved = save::saveInSubFolders(*o.svgDir, groups);
            for (std::size_t g = 0; g < saved.paths.size(); ++g) {
                // saved.paths may cover fewer groups than the result; those groups keep an empty
                // drawing list.
                w.svg[g] = saved.paths[g];
                w.all.insert(w.all.end(), saved.paths[g].begin(), saved.paths[g].end());
            }
            if (saved.error)
                throw Error(*saved.error);
        }
        if (o.purchasePath) {
            save::saveFile(*o.purchasePath, purchaseCsv(purchaseList(result)));
            w.purchase = *o.purchasePath;
            w.all.push_back(*o.purchasePath);
        }
        if (o.remnantsPath) {
            RemnantRows rows;
            // Rows build up across groups; a length already listed for the same profile is counted
            // once more rather than repeated.
            for (const GroupResult& group : result.groups)
                addRemnantRows(rows, group.profile, reusableLeftovers(group.result, params.minRemnant));
            save::saveFile(*o.remnantsPath, stockListCsv(rows.rows, rows.profiles));
            w.remnants = *o.remnantsPath;
            w.all.push_back(*o.remnantsPath);
        }
    } catch (const Error& e) {
        w.error = e.what();
    }
}

void writeJson(std::ostream& out, const Options& o, const RunInputs& in, const ProjectPlan& planned,
               const std::optional<ProjectMergeOutcome>& outcome, const Writes& w) {
    // Matches the rule in reusableLeftovers: with minRemnant at 0 or below there are no leftovers
    // to list.
    const bool listLeftovers = in.params.minRemnant > 0;
    JsonWriter j;
    j.beginObject();
    j.key("files");
    writeFiles(j, in.entries);
    // The folder notes key appears only when folders were given.
    if (in.notes.folders) {
        j.key("folders");
        writeFolderNotes(j, in.notes);
    }
    j.key("errors").stringArray(projectErrors(planned));
    j.key("warnings").stringArray(planned.warnings);
    j.key("groups").beginArray();
    for (std::size_t g = 0; g < planned.groups.size(); ++g) {
        const GroupPlan& gp = planned.groups[g];
        j.beginObject();
        j.key("profile").value(gp.group.profile);
        j.key("material").value(gp.group.material);
        j.key("folder").value(gp.folder);
        j.key("plan");
        // Optimiser figures go out only when optimising without a stock list, and stock figures
        // only when the group was planned on stock; both carry the group's limitReached.
        const OptimiserFigures figures{gp.lowerBound, gp.optimal, gp.firstFitBars, gp.limitReached};
        const StockFigures stockFigures{gp.newStockLowerBound, gp.limitReached};
        writePlan(j, gp.plan, in.params.optimise && gp.plan.offers.empty() ? &figures : nullptr,
                  gp.stockPlanned ? &stockFigures : nullptr);
        j.key("merge");
        // Each group's merge is null in plan-only mode and when the merge failed; there is no
        // per-group failure object.
        if (outcome && outcome->ok()) {
            const GroupResult& gr = outcome->result->groups[g];
            const std::vector<std::optional<double>> leftovers =
                leftoversByBar(gr.result, in.params.minRemnant);
            // barPaths[g] exists here because a successful merge always goes through writeOutputs,
            // which sizes it.
            writeMerge(j, gr.okText, gr.warnings, gr.result, w.barPaths[g],
                       listLeftovers ? &leftovers : nullptr);
        } else {
            j.null();
        }
        if (o.svgDir)
            j.key("svg").stringArray(g < w.svg.size() ? w.svg[g] : std::vector<std::string>{});
        j.endObject();
    }
    j.endArray();
    j.key("merge");
    // The top-level merge summary carries no bars, since these sit under each group: it is null in
    // plan-only mode, a failure object, or the ok status with its warnings.
    if (!outcome)
        j.null();
    else if (!outcome->ok())
        writeMergeFailure(j, outcome->error);
    else
        j.beginObject()
            .key("ok")
            .value(true)
            .key("status")
            .value(outcome->okText)
            .key("warnings")
            .stringArray(outcome->warnings)
            .endObject();
    j.key("csv");
    // "csv" is always present, while "purchase" and "remnants" appear only when those files were
    // asked for.
    w.csv ? j.value(*w.csv) : j.null();
    if (o.purchasePath) {
        j.key("purchase");
        w.purchase ? j.value(*w.purchase) : j.null();
    }
    if (o.remnantsPath) {
        j.key("remnants");
        w.remnants ? j.value(*w.remnants) : j.null();
    }
    if (w.error)
        j.key("writeError").value(*w.error);
    j.endObject();
    // One JSON document per run, ended by a newline.
    out << j.text() << '\n';
}

} // namespace

int runProject(const Options& o, const RunInputs& in, std::ostream& out, std::ostream& err,
               const Clock& clock) {
    // The plan is made once, and the same plan is handed to the merge, so the bars merged are the
    // ones this run previews.
    const ProjectPlan planned = planProject(in.entries, in.params, o.unit, in.stock);
    const std::vector<std::string> errors = projectErrors(planned);

    std::optional<ProjectMergeOutcome> outcome;
    Writes w;
    int status = EXIT_OK;
    // Plan-only mode merges and writes nothing; the status depends only on the planning errors.
    if (o.planOnly) {
        status = errors.empty() ? EXIT_OK : EXIT_FAILED;
    } else {
        outcome = runProjectMerge(planned, in.entries, o.barName, o.unit, clock);
        // A failed merge writes no files, so w stays empty.
        if (!outcome->ok()) {
            status = EXIT_FAILED;
        } else {
            writeOutputs(o, in.params, *outcome->result, o.unit, w);
            // A merge that succeeded still ends in failure when any output could not be written.
            if (w.error)
                status = EXIT_FAILED;
        }
    }

    // JSON mode prints no text report; a write error also goes to err, where scripts can see it.
    if (o.json) {
        writeJson(out, o, in, planned, outcome, w);
        if (w.error)
            err << *w.error << '\n';
        return status;
    }

    // The project's findings, then each group's plan under its heading.
    printFolderNotes(out, in.notes);
    // No success text is given here, so project-level findings print only errors and warnings.
    printMessages(out, planned.errors, planned.warnings);
    for (std::size_t g = 0; g < planned.groups.size(); ++g) {
        const GroupPlan& gp = planned.groups[g];
        out << "\nGroupe " << (g + 1) << " : " << gp.label << " (dossier " << gp.folder << ")\n";
        // A group's success line shows only when that group has no errors.
        printMessages(out, gp.plan.errors, gp.plan.warnings, gp.okText);
        if (!gp.plan.offers.empty())
            printStockBars(out, gp.plan, o.unit);
        printPieceTable(out, gp.plan, o.unit);
    }
    if (outcome) {
        out << '\n';
        if (!outcome->ok()) {
            out << "✕ " << outcome->error << '\n';
        } else {
            out << outcome->okText << '\n';
            printMessages(out, {}, outcome->warnings);
            const bool listLeftovers = in.params.minRemnant > 0;
            for (const GroupResult& group : outcome->result->groups) {
                // There is one slot per bar, so leftovers[b] is always in range; the slots are
                // used only when leftovers were asked for.
                const auto leftovers = leftoversByBar(group.result, in.params.minRemnant);
                const auto& bars = group.result.bars;
                for (std::size_t b = 0; b < bars.size(); ++b)
                    printBar(out,
                             group.label + " | Barre " + std::to_string(b + 1) + " : " + bars[b].fileName,
                             bars[b], group.result.kerf, o.unit, listLeftovers ? leftovers[b] : std::nullopt);
            }
        }
    }
    // The blank separator line is printed only when something was saved.
    if (!w.all.empty())
        out << '\n';
    for (const auto& path : w.all)
        out << "✓ Enregistré : " << path << '\n';
    // The write error comes after the list of saved files, so the user sees both what was written
    // and where it stopped.
    if (w.error)
        err << "✕ " << *w.error << '\n';
    return status;
}

} // namespace korvane::cli::detail
