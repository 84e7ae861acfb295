// A whole project planned and merged: each group as a one-profile job of its own, the
// project's messages said once, the groups' naming their group, a stock list shared among
// the groups, and the merge refused as a whole.

#include <optimise/project.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <core/merge/merge.h>
#include <core/merge/project.h>
#include <core/plan/file_entry.h>
#include <optimise/stock.h>

#include "support/nc1_text.h"

namespace korvane {
namespace {

FileEntry file(int id, const std::string& name, double length, const std::string& profile,
               const std::string& material, std::int64_t qty = 1, bool startCut = false) {
    FileEntry e =
        makeFileEntry(id, name + ".nc1", test::plateNc1(name, length, startCut, false, profile, material));
    EXPECT_TRUE(e.parsed) << e.parseErr.value_or("");
    e.qty = qty;
    return e;
}

MergeParams autoOn(double stock, double kerf = 10) {
    MergeParams p;
    p.kerfRaw = p.kerf = kerf;
    p.stock = stock;
    p.autoSplit = true;
    return p;
}

const Clock FIXED = [] { return std::chrono::system_clock::time_point(std::chrono::hours(1000)); };

std::vector<std::string> names(const Plan& plan) {
    std::vector<std::string> out;
    for (const Bar& bar : plan.bars) {
        std::string line;
        for (const PlanItem& it : bar.items)
            line += (line.empty() ? "" : " ") + it.name + "#" + std::to_string(it.num) + "@" +
                    std::to_string(it.fileIdx);
        out.push_back(line);
    }
    return out;
}

// HEA200 in two grades and an IPE100, interleaved, with an unreadable file among them.
std::vector<FileEntry> mixedProject() {
    std::vector<FileEntry> list;
    list.push_back(file(1, "A", 4000, "HEA200", "S355", 2));
    list.push_back(file(2, "I", 2500, "IPE100", "S235", 3));
    list.push_back(makeUnreadableEntry(3, "perdu.nc1"));
    list.push_back(file(4, "B", 3000, "HEA200", "S235"));
    list.push_back(file(5, "C", 1500, "HEA200", "S355"));
    return list;
}

TEST(PlanProject, EachGroupPlannedAsAOneProfileJob) {
    const std::vector<FileEntry> list = mixedProject();
    const ProjectPlan p = planProject(list, autoOn(6000), Unit::Mm);
    ASSERT_EQ(p.groups.size(), 3u);
    EXPECT_EQ(p.groups[0].label, "HEA200 S355");
    EXPECT_EQ(p.groups[1].label, "IPE100 S235");
    EXPECT_EQ(p.groups[2].label, "HEA200 S235");
    EXPECT_EQ(p.groups[0].folder, "HEA200_S355");
    // Numbers from 1 in each group; fileIdx points into the whole list.
    EXPECT_EQ(names(p.groups[0].plan), (std::vector<std::string>{"A#1@0 C#2@4", "A#3@0"}));
    EXPECT_EQ(names(p.groups[1].plan), (std::vector<std::string>{"I#1@1 I#2@1", "I#3@1"}));
    EXPECT_EQ(names(p.groups[2].plan), (std::vector<std::string>{"B#1@3"}));
    // The unreadable file is said once, for the project; no group repeats it.
    EXPECT_EQ(p.warnings, std::vector<std::string>{"1 fichier(s) illisible(s), non compté(s) : perdu.nc1"});
    EXPECT_TRUE(projectErrors(p).empty());
    EXPECT_EQ(projectWarnings(p), p.warnings);

    // A group is planned exactly as the one-profile plan of its own files.
    std::vector<FileEntry> alone{list[0], list[4]};
    const Plan one = plan(alone, autoOn(6000), Unit::Mm);
    ASSERT_EQ(one.bars.size(), p.groups[0].plan.bars.size());
    for (std::size_t b = 0; b < one.bars.size(); ++b) {
        EXPECT_EQ(one.bars[b].total, p.groups[0].plan.bars[b].total);
        for (std::size_t i = 0; i < one.bars[b].items.size(); ++i)
            EXPECT_EQ(one.bars[b].items[i].start, p.groups[0].plan.bars[b].items[i].start);
    }
}

TEST(PlanProject, GroupErrorsNameTheirGroupAndTheProjectsAreSaidOnce) {
    std::vector<FileEntry> list = mixedProject();
    list.push_back(file(6, "LONG", 7000, "IPE100", "S235"));
    MergeParams p = autoOn(6000);
    p.kerfRaw = -1;
    p.kerf = 0;
    const ProjectPlan planned = planProject(list, p, Unit::Mm);
    EXPECT_EQ(planned.errors,
              std::vector<std::string>{"Kerf invalide : entrez une valeur positive ou nulle."});
    EXPECT_EQ(projectErrors(planned),
              (std::vector<std::string>{
                  "Kerf invalide : entrez une valeur positive ou nulle.",
                  "IPE100 S235 : Pièce(s) plus longue(s) que la barre en stock (6000.0 mm) : LONG."}));
    // Within the group's own section the message stands alone.
    EXPECT_EQ(planned.groups[1].plan.errors,
              std::vector<std::string>{"Pièce(s) plus longue(s) que la barre en stock (6000.0 mm) : LONG."});

    const ProjectMergeOutcome merged = runProjectMerge(planned, list, "", Unit::Mm, FIXED);
    EXPECT_FALSE(merged.ok());
    EXPECT_EQ(merged.error,
              "Kerf invalide : entrez une valeur positive ou nulle. IPE100 S235 : Pièce(s) plus "
              "longue(s) que la barre en stock (6000.0 mm) : LONG.");

    // Manual order: an angle cut out of place in one group refuses the whole project.
    std::vector<FileEntry> manual{file(1, "P", 500, "HEA200", "S355"),
                                  file(2, "S", 400, "HEA200", "S355", 1, true),
                                  file(3, "Q", 300, "UPN80", "S235")};
    const ProjectMergeOutcome refused =
        runProjectMerge(planProject(manual, MergeParams{}, Unit::Mm), manual, "", Unit::Mm, FIXED);
    EXPECT_EQ(refused.error,
              "HEA200 S355 : Pièce S (position 2) : coupe d'angle en début de pièce. Placez-la en "
              "premier, sinon la coupe serait perdue.");
}

TEST(PlanProject, NothingToPlan) {
    EXPECT_EQ(runProjectMerge(planProject({}, MergeParams{}, Unit::Mm), {}, "", Unit::Mm, FIXED).error,
              "Aucune pièce lisible à fusionner.");
    const std::vector<FileEntry> unreadable{makeUnreadableEntry(1, "x.nc1")};
    const ProjectPlan p = planProject(unreadable, MergeParams{}, Unit::Mm);
    EXPECT_TRUE(p.groups.empty());
    EXPECT_EQ(runProjectMerge(p, unreadable, "", Unit::Mm, FIXED).error, "Aucune pièce lisible à fusionner.");

    // Too many copies over the whole project, though each group alone would pass.
    std::vector<FileEntry> many{file(1, "A", 100, "HEA200", "S355", 60000),
                                file(2, "B", 100, "IPE100", "S355", 50000)};
    const ProjectPlan big = planProject(many, MergeParams{}, Unit::Mm);
    EXPECT_EQ(big.errors, std::vector<std::string>{"Trop de pièces à planifier (110000) : maximum 100 000."});
    ASSERT_EQ(big.groups.size(), 2u);
    EXPECT_TRUE(big.groups[0].plan.bars.empty());
}

TEST(PlanProject, MergedGroupByGroupWithTheirOwnBarNames) {
    const std::vector<FileEntry> list = mixedProject();
    const ProjectPlan planned = planProject(list, autoOn(6000), Unit::Mm);
    const ProjectMergeOutcome out = runProjectMerge(planned, list, "", Unit::Mm, FIXED);
    ASSERT_TRUE(out.ok()) << out.error;
    const ProjectResult& r = *out.result;
    ASSERT_EQ(r.groups.size(), 3u);
    EXPECT_EQ(r.groups[0].result.bars[0].fileName, "NEST_A-C_B1.nc1");
    EXPECT_EQ(r.groups[0].result.bars[1].fileName, "NEST_A_B2.nc1");
    EXPECT_EQ(r.groups[2].result.bars[0].fileName, "NEST_B.nc1"); // one bar: no "_B1"
    EXPECT_EQ(r.groups[1].folder, "IPE100_S235");
    EXPECT_EQ(out.okText,
              "✓ Fusion réussie : 3 groupe(s), 5 barre(s), 7 pièce(s). Testez sur un bout de rebut "
              "avant production.");
    EXPECT_EQ(out.warnings, std::vector<std::string>{"1 fichier(s) illisible(s), non compté(s) : perdu.nc1"});
    EXPECT_EQ(r.date, FIXED());
    for (const GroupResult& g : r.groups)
        EXPECT_EQ(g.result.date, r.date);

    // Each group's bars are the one-profile run's bars of its files, byte for byte.
    std::vector<FileEntry> alone{list[1]};
    const MergeOutcome one = runMerge(alone, autoOn(6000), "", Unit::Mm, FIXED);
    ASSERT_TRUE(one.ok());
    ASSERT_EQ(one.result->bars.size(), r.groups[1].result.bars.size());
    for (std::size_t b = 0; b < one.result->bars.size(); ++b) {
        EXPECT_EQ(one.result->bars[b].fileName, r.groups[1].result.bars[b].fileName);
        EXPECT_EQ(one.result->bars[b].bytes, r.groups[1].result.bars[b].bytes);
    }

    // A custom name is every group's name.
    const ProjectMergeOutcome named = runProjectMerge(planned, list, "Toit", Unit::Mm, FIXED);
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named.result->groups[0].result.bars[1].fileName, "Toit_B2.nc1");
    EXPECT_EQ(named.result->groups[2].result.bars[0].fileName, "Toit.nc1");
}

TEST(PlanProject, AFailedWriteNamesItsGroupAndLeavesNoResult) {
    std::vector<FileEntry> list{file(1, "A", 500, "HEA200", "S355")};
    std::string bad = test::plateNc1("Z", 800, false, false, "UPN80", "S235");
    bad.insert(bad.find("EN\n"), "  v  abc\n"); // a hole line that reads as no point
    list.push_back(makeFileEntry(2, "Z.nc1", bad));
    ASSERT_TRUE(list[1].parsed);
    const ProjectMergeOutcome out =
        runProjectMerge(planProject(list, MergeParams{}, Unit::Mm), list, "", Unit::Mm, FIXED);
    EXPECT_FALSE(out.ok());
    const MergeOutcome alone = runMerge({list[1]}, MergeParams{}, "", Unit::Mm, FIXED);
    ASSERT_FALSE(alone.ok());
    EXPECT_EQ(out.error, "UPN80 S235 : " + alone.error);
}

TEST(PlanProject, OptimisedGroupsKeepTheOptimisersFigures) {
    // 4 × 2500 on 6000 mm bars with a 10 mm kerf: first fit packs 2 a bar, which is the minimum.
    const std::vector<FileEntry> list{file(1, "A", 2500, "HEA200", "S355", 4),
                                      file(2, "B", 3000, "IPE100", "S235", 3)};
    MergeParams p = autoOn(6000);
    p.optimise = true;
    const ProjectPlan planned = planProject(list, p, Unit::Mm);
    ASSERT_EQ(planned.groups.size(), 2u);
    for (const GroupPlan& g : planned.groups) {
        SCOPED_TRACE(g.label);
        EXPECT_TRUE(g.optimiserRan);
        EXPECT_TRUE(g.optimal);
        EXPECT_EQ(g.lowerBound, static_cast<int>(g.plan.bars.size()));
        EXPECT_FALSE(g.okText.empty());
    }
    EXPECT_EQ(planned.groups[1].plan.bars.size(), 3u);

    // A cancelled planning stops between groups and says so.
    std::atomic<bool> cancel{true};
    const ProjectPlan stopped = planProject(list, p, Unit::Mm, std::nullopt, {}, &cancel);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.groups.empty());
}

TEST(PlanProject, StockListSharedAmongTheGroups) {
    // HEA200 has two 6 m bars of its own, L50*5 a 3 m remnant; any profile may take three 12 m
    // bars.
    StockRows stock;
    stock.offers = {{6000, 2, false}, {12000, 3, false}, {3000, 1, true}, {8000, -1, false}};
    stock.profiles = {"HEA200", "", "L50*5", "UPN80"};
    const std::vector<FileEntry> list{
        file(1, "A", 6000, "HEA200", "S355", 3), file(2, "B", 11000, "IPE100", "S235", 2),
        file(3, "C", 11000, "IPE100", "S355", 2), file(4, "D", 2000, "L50*5", "S235")};
    const ProjectPlan p = planProject(list, autoOn(0), Unit::Mm, stock);
    ASSERT_EQ(p.groups.size(), 4u);
    EXPECT_EQ(p.warnings,
              std::vector<std::string>{"Longueurs en stock pour un profilé absent du projet : UPN80."});
    // HEA200: its own two 6 m bars, then a shared 12 m bar for the third copy (two copies and
    // a kerf are longer than 12 m).
    const auto stocks = [](const Plan& plan) {
        std::vector<double> out;
        for (const Bar& b : plan.bars)
            out.push_back(b.remnant ? -b.stock : b.stock);
        return out;
    };
    EXPECT_TRUE(p.groups[0].plan.errors.empty()) << p.groups[0].plan.errors.front();
    std::vector<double> hea = stocks(p.groups[0].plan);
    std::sort(hea.begin(), hea.end());
    EXPECT_EQ(hea, (std::vector<double>{6000, 6000, 12000}));
    // IPE100 S235 takes the two 12 m bars left; IPE100 S355 finds none, though rows for any
    // profile there were.
    EXPECT_EQ(stocks(p.groups[1].plan), (std::vector<double>{12000, 12000}));
    EXPECT_EQ(p.groups[2].plan.errors,
              std::vector<std::string>{"Stock insuffisant : 2 pièce(s) sans barre."});
    // L50*5: its remnant.
    EXPECT_EQ(stocks(p.groups[3].plan), (std::vector<double>{-3000}));
    EXPECT_FALSE(p.groups[3].okText.empty());

    // Rows for HEA200 only: the other profiles have no stock at all.
    StockRows own;
    own.offers = {{6000, -1, false}};
    own.profiles = {"HEA200"};
    own.invalidRows = {2};
    const ProjectPlan none = planProject(list, autoOn(0), Unit::Mm, own);
    EXPECT_EQ(none.errors, std::vector<std::string>{"Longueur en stock invalide (ligne 2)."});
    EXPECT_TRUE(none.groups[0].plan.errors.empty());
    EXPECT_EQ(none.groups[1].plan.errors,
              std::vector<std::string>{"Aucune longueur en stock pour ce profilé."});
    EXPECT_EQ(projectErrors(none)[1], "IPE100 S235 : Aucune longueur en stock pour ce profilé.");
}

} // namespace
} // namespace korvane
