#pragma once
// The merge run of a project: every group's bars named, written and read back as a
// one-profile run of its own makes them, or one error and nothing at all.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <core/merge/merge.h>
#include <core/plan/project.h>

namespace korvane {

struct GroupResult {
    std::string profile;
    std::string material;
    std::string label;                 // "HEA200 S355"
    std::string folder;                // the sub-folder its bars are saved in
    MergeResult result;                // bar names and numbers as a one-profile run of the group gives them
    std::vector<std::string> warnings; // the group's run's, not prefixed
    std::string okText;                // the group's run's own success text
};

struct ProjectResult {
    std::vector<GroupResult> groups;            // in group order, each with at least one bar
    std::chrono::system_clock::time_point date; // also every group's result.date
};

struct ProjectMergeOutcome {
    std::optional<ProjectResult> result; // set on success
    // The project's warnings, then every group's prefixed "{label} : " (success only).
    std::vector<std::string> warnings;
    std::string okText; // "✓ Fusion réussie : {g} groupe(s), {b} barre(s), {p} pièce(s). …"
    std::string error;  // the single error text (failure only)
    bool ok() const { return result.has_value(); }
};

// Refuses with every error of the plan (projectErrors(), joined by one space) or, with no
// group, "Aucune pièce lisible à fusionner."; a bar that cannot be written or read back fails
// the whole run with its message prefixed "{label} : ". `entries` is the whole list (the
// encoding of each bar's files).
ProjectMergeOutcome runProjectMerge(const ProjectPlan& plan, const std::vector<FileEntry>& entries,
                                    std::string_view barNameText, Unit unit, const Clock& clock);

} // namespace korvane
