/*
 * Merges a project one group at a time: each group's plan goes through runMerge, and the first
 * group that fails stops the whole project with its label in front of the error. Each group keeps
 * its own result, success text and warnings, while the project collects the same warnings prefixed
 * with the group label. Once every group has succeeded, the date is read once and stamped on every
 * group result.
 */
#include <core/merge/project.h>

#include <utility>

namespace korvane {

namespace {

ProjectMergeOutcome failure(std::string message) {
    ProjectMergeOutcome out;
    out.error = std::move(message);
    return out;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += texts[i];
    }
    return out;
}

} // namespace

ProjectMergeOutcome runProjectMerge(const ProjectPlan& plan, const std::vector<FileEntry>& entries,
                                    std::string_view barNameText, Unit unit, const Clock& clock) {
    // Plan errors are joined with spaces into one message before any group is merged.
    if (const std::vector<std::string> errors = projectErrors(plan); !errors.empty())
        return failure(joined(errors));
    if (plan.groups.empty())
        return failure("Aucune pièce lisible à fusionner.");

    ProjectResult result;
    std::vector<std::string> warnings = plan.warnings;
    std::size_t bars = 0;
    std::size_t pieces = 0;
    // One date for the whole project, read once every bar is verified.
    const Clock none = [] { return std::chrono::system_clock::time_point(); };
    for (const GroupPlan& g : plan.groups) {
        // The none clock keeps runMerge from reading the system time for each group; every group
        // date is overwritten below with the single project date.
        MergeOutcome run = runMerge(g.plan, entries, barNameText, unit, none);
        // Groups merged before a failing one are dropped; the message reads "label : error".
        if (!run.ok())
            return failure(g.label + " : " + run.error);
        GroupResult& group = result.groups.emplace_back();
        group.profile = g.group.profile;
        group.material = g.group.material;
        group.label = g.label;
        group.folder = g.folder;
        group.result = std::move(*run.result);
        group.okText = std::move(run.okText);
        for (const std::string& w : run.warnings)
            warnings.push_back(g.label + " : " + w);
        // The group keeps its warnings without the label, while the project list holds the
        // prefixed copies.
        group.warnings = std::move(run.warnings);
        bars += group.result.bars.size();
        for (const MergedBar& bar : group.result.bars)
            pieces += bar.items.size();
    }
    // An empty clock falls back to the system time.
    result.date = clock ? clock() : std::chrono::system_clock::now();
    for (GroupResult& group : result.groups)
        group.result.date = result.date;

    ProjectMergeOutcome out;
    // Bars and pieces are summed over all groups, so groups of 3 and 1 bars report 4 barre(s).
    out.okText = "✓ Fusion réussie : " + std::to_string(result.groups.size()) + " groupe(s), " +
                 std::to_string(bars) + " barre(s), " + std::to_string(pieces) +
                 " pièce(s). Testez sur un bout de rebut avant production.";
    out.warnings = std::move(warnings);
    out.result = std::move(result);
    return out;
}

} // namespace korvane
