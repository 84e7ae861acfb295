#pragma once
// A whole project at once: the piece files of many profiles and grades, one group per exact
// (profile, material), each group planned, merged and saved as a one-profile job of its own.
// Shops buy steel by profile and grade, so that is what a group is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <core/plan/file_entry.h>
#include <core/plan/plan.h>

namespace korvane {

// The readable entries of one (profile, material), compared as exact texts: "HEA200" and
// "hea200" are two groups, and so are S235 and S355 of one profile.
struct EntryGroup {
    std::string profile;
    std::string material;
    std::vector<int> entries; // indices into the whole list, in list order
};

// The groups in the order their first entry stands in the list. Unreadable entries belong to
// no group.
std::vector<EntryGroup> groupEntries(const std::vector<FileEntry>& entries);

// How messages name a group: "HEA200 S355"; "HEA200" without a grade; "(sans profilé) S355"
// when the files name no profile.
std::string groupLabel(std::string_view profile, std::string_view material);

// The sub-folder of each group's bars: the bar file-name rule on "{profile}_{material}" ("*"
// written "x" first, so L50*5 gives L50x5; the "_" only between two non-empty parts);
// "groupe_{n}" (n from 1) when nothing remains or the name is one Windows keeps for a
// device; then "_2", "_3"… after a name already given, letter case aside, since Windows
// folders do not tell HEA200 from hea200.
std::vector<std::string> groupFolders(const std::vector<EntryGroup>& groups);

// The group's entries as plan() takes them. The copies leave the file text out (plan() reads
// the name, quantity and piece only), so a keystroke on a big project copies no file.
std::vector<FileEntry> groupFiles(const std::vector<FileEntry>& entries, const EntryGroup& group);

// A plan made from groupFiles() refers to the group's own list; this makes every item's
// `fileIdx` the index in the whole list again (for the colours, and the merge run's encoding).
void useListIndices(Plan& plan, const EntryGroup& group);

// The copies a list expands to, quantities below 1 counting 1, saturating.
std::int64_t copyCount(const std::vector<FileEntry>& entries);

// "Trop de pièces à planifier ({n}) : maximum 100 000."
std::string tooManyCopiesText(std::int64_t copies);

// The stock list of a project, shared by its groups. A row naming a profile is offered to
// that profile's groups only; a row without one to every group. Limited rows are consumed in
// group order: a group is offered what the groups before it left, and the bars its plan cuts
// are taken first from the rows of its own profile, then from the shared rows, each in list
// order.
class StockPool final {
public:
    // `profiles[i]` is the profile of `offers[i]` (StockRows::profiles); missing or empty: any
    // profile, as the lengths given on korvane-merge's command line.
    StockPool(const std::vector<StockOffer>& offers, const std::vector<std::string>& profiles);

    // The rows offered to a group of `profile`, with the quantities left: its own rows first,
    // then the shared ones; rows used up are left out.
    std::vector<StockOffer> offersFor(std::string_view profile) const;
    // Whether any row (used up or not) is for `profile` or for every profile.
    bool hasRowsFor(std::string_view profile) const;
    // Takes the bars of `plan` (a group of `profile`) out of the rows.
    void take(std::string_view profile, const Plan& plan);
    // Profiles named by rows that no group of `groups` has, in row order, each once.
    std::vector<std::string> unusedProfiles(const std::vector<EntryGroup>& groups) const;

private:
    struct Row {
        StockOffer offer; // its quantity: what is left
        std::string profile;
    };
    // The row the next bar of `length` (new or a remnant) for a group of `profile` is cut from.
    Row* rowFor(std::string_view profile, double length, bool remnant);

    std::vector<Row> m_rows;
};

// "Aucune longueur en stock pour ce profilé."
inline constexpr std::string_view NO_STOCK_FOR_PROFILE = "Aucune longueur en stock pour ce profilé.";

// One group's plan, with what the preview shows above it.
struct GroupPlan {
    EntryGroup group;
    std::string label;  // groupLabel()
    std::string folder; // groupFolders()
    Plan plan;          // items' `fileIdx` index the whole list
    std::string okText; // the optimiser's or the stock plan's line, empty without one
    // With the optimised distribution on one stock length: the optimiser's figures.
    bool optimiserRan = false;
    int lowerBound = 0;
    bool optimal = false;
    int firstFitBars = 0;
    // On a stock list: the least new steel any plan buys (0 when none was proved).
    bool stockPlanned = false;
    double newStockLowerBound = 0;
    bool limitReached = false; // a work limit cut the optimiser's search short
};

struct ProjectPlan {
    std::vector<GroupPlan> groups;
    // The project's own findings, before any group's: an invalid stock list row, too many
    // copies, unreadable files, stock rows for a profile no file has.
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    bool cancelled = false; // a newer edit stopped the planning: groups may be missing
};

// The project's findings then every group's, each group's prefixed "{label} : ".
std::vector<std::string> projectErrors(const ProjectPlan& plan);
std::vector<std::string> projectWarnings(const ProjectPlan& plan);

} // namespace korvane
