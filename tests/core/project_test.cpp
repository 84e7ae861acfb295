// A project's groups: which entries go together, how the groups and their folders are named,
// how a stock list is shared among them, and the leftovers kept as remnants.

#include <core/plan/project.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <core/merge/leftovers.h>
#include <core/plan/stock_list.h>
#include "support/merge_fixtures.h"

namespace korvane {
namespace {

// A readable entry of `profile` and `material`; nullopt-like "?" makes an unreadable one.
FileEntry fileOf(const std::string& profile, const std::string& material) {
    // The name is built from both keys. A "?" profile leaves parsed unset, which groupEntries
    // skips.
    FileEntry e;
    e.name = profile + "_" + material + ".nc1";
    if (profile == "?")
        return e;
    e.parsed = test::piece(profile, material);
    return e;
}

struct Key {
    std::string profile;
    std::string material;
};

// Entries group by exact profile and material strings: letter case and spaces count, and empty
// strings are ordinary keys. Groups appear in first-seen order, and their entry indices refer to
// the whole list, unreadable entries included.
TEST(GroupEntries, ExactProfileAndGradeInFirstSeenOrder) {
    struct Group {
        std::string profile;
        std::string material;
        std::vector<int> entries;
        bool operator==(const Group&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<Key> list;
        std::vector<Group> want;
    };
    const Case cases[] = {
        {"one profile, one grade", {{"HEA200", "S355"}, {"HEA200", "S355"}}, {{"HEA200", "S355", {0, 1}}}},
        {"same profile, two grades",
         {{"HEA200", "S355"}, {"HEA200", "S235"}, {"HEA200", "S355"}},
         {{"HEA200", "S355", {0, 2}}, {"HEA200", "S235", {1}}}},
        {"letter case tells profiles apart",
         {{"HEA200", "S355"}, {"hea200", "S355"}, {"HEA200", "s355"}},
         {{"HEA200", "S355", {0}}, {"hea200", "S355", {1}}, {"HEA200", "s355", {2}}}},
        {"spaces too",
         {{"HEA 200", "S355"}, {"HEA200", "S355"}},
         {{"HEA 200", "S355", {0}}, {"HEA200", "S355", {1}}}},
        {"empty profile and empty grade are keys like any other",
         {{"", ""}, {"IPE100", ""}, {"", "S235"}, {"", ""}},
         {{"", "", {0, 3}}, {"IPE100", "", {1}}, {"", "S235", {2}}}},
        {"unreadable entries in no group, indices of the whole list",
         {{"?", ""}, {"L50*5", "S235"}, {"?", ""}, {"L50*5", "S235"}},
         {{"L50*5", "S235", {1, 3}}}},
        {"nothing readable", {{"?", ""}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FileEntry> entries;
        for (const Key& k : c.list)
            entries.push_back(fileOf(k.profile, k.material));
        std::vector<Group> got;
        for (const EntryGroup& g : groupEntries(entries))
            got.push_back({g.profile, g.material, g.entries});
        EXPECT_EQ(got, c.want);
    }
}

TEST(GroupEntries, LabelsAndFolders) {
    struct Case {
        Key key;
        std::string label;
        std::string folder;
    };
    // In one project, in this order: the folders are unique, letter case aside.
    const Case cases[] = {
        {{"HEA200", "S355"}, "HEA200 S355", "HEA200_S355"},
        {{"L50*5", "S235JR+AR"}, "L50*5 S235JR+AR", "L50x5_S235JRAR"},
        {{"IPE100", ""}, "IPE100", "IPE100"},
        {{"", "S235"}, "(sans profilé) S235", "S235"},
        {{"", ""}, "(sans profilé)", "groupe_5"},
        {{"ÉÉ", "Ø"}, "ÉÉ Ø", "groupe_6"},
        {{"CON", ""}, "CON", "groupe_7"},
        {{"HEA 200", "S355"}, "HEA 200 S355", "HEA200_S355_2"},
        {{"hea200", "s355"}, "hea200 s355", "hea200_s355_3"},
        {{"Tube 40/40", "S355"}, "Tube 40/40 S355", "Tube4040_S355"},
        {{"COM1x", ""}, "COM1x", "COM1x"},
    };
    // Groups are built with no entries, since folders depend only on the keys and their order.
    std::vector<EntryGroup> groups;
    for (const Case& c : cases)
        groups.push_back({c.key.profile, c.key.material, {}});
    const std::vector<std::string> folders = groupFolders(groups);
    ASSERT_EQ(folders.size(), std::size(cases));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(groupLabel(cases[i].key.profile, cases[i].key.material), cases[i].label);
        EXPECT_EQ(folders[i], cases[i].folder);
    }
}

TEST(GroupEntries, GroupFilesCarryNoTextAndPlansPointIntoTheWholeList) {
    std::vector<FileEntry> entries{fileOf("IPE100", "S235"), fileOf("HEA200", "S355"),
                                   fileOf("HEA200", "S355")};
    // A large text on the copied entry shows that groupFiles empties content while keeping qty and
    // parsed.
    entries[2].content = std::string(100000, 'x');
    entries[2].qty = 3;
    const EntryGroup hea = groupEntries(entries)[1];
    const std::vector<FileEntry> files = groupFiles(entries, hea);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[1].content.empty());
    EXPECT_EQ(files[1].qty, 3);
    EXPECT_EQ(files[1].parsed, entries[2].parsed);

    Plan p;
    p.bars.resize(1);
    p.bars[0].items.resize(2);
    p.bars[0].items[0].fileIdx = 1;
    p.bars[0].items[1].fileIdx = 0;
    // Indices in the plan are local to the group's files and become whole-list indices: local 0
    // maps to entry 1 and local 1 to entry 2.
    useListIndices(p, hea);
    EXPECT_EQ(p.bars[0].items[0].fileIdx, 2);
    EXPECT_EQ(p.bars[0].items[1].fileIdx, 1);
}

// A plan of bars cut from these (length, remnant) stock bars.
Plan cutFrom(std::vector<std::pair<double, bool>> stocks) {
    Plan p;
    for (const auto& [length, remnant] : stocks) {
        Bar& b = p.bars.emplace_back();
        b.stock = length;
        b.remnant = remnant;
    }
    return p;
}

TEST(StockPool, RowsForAProfileOrForAnyAndSharedInGroupOrder) {
    // Row 1 for HEA200 only, rows 2 and 3 for any profile, row 4 for IPE100 only.
    StockPool pool({{12000, 2, false}, {12000, 3, false}, {6000, -1, false}, {2400, 1, true}},
                   {"HEA200", "", "", "IPE100"});
    const auto lengths = [](const std::vector<StockOffer>& offers) {
        std::vector<std::pair<double, std::int64_t>> out;
        for (const StockOffer& o : offers)
            out.emplace_back(o.length, o.quantity);
        return out;
    };
    using L = std::vector<std::pair<double, std::int64_t>>;
    EXPECT_EQ(lengths(pool.offersFor("HEA200")), (L{{12000, 2}, {12000, 3}, {6000, -1}}));
    EXPECT_EQ(lengths(pool.offersFor("IPE100")), (L{{2400, 1}, {12000, 3}, {6000, -1}}));
    EXPECT_EQ(lengths(pool.offersFor("UPN80")), (L{{12000, 3}, {6000, -1}}));
    EXPECT_TRUE(pool.hasRowsFor("UPN80"));

    // HEA200 cuts three 12 m bars: its own two first, then one shared; the 6 m rows have no end.
    pool.take("HEA200", cutFrom({{12000, false}, {12000, false}, {12000, false}, {6000, false}}));
    EXPECT_EQ(lengths(pool.offersFor("HEA200")), (L{{12000, 2}, {6000, -1}}));
    EXPECT_EQ(lengths(pool.offersFor("IPE100")), (L{{2400, 1}, {12000, 2}, {6000, -1}}));
    // IPE100 cuts its remnant and two shared bars: nothing of 12 m is left for anyone.
    pool.take("IPE100", cutFrom({{2400, true}, {12000, false}, {12000, false}}));
    EXPECT_EQ(lengths(pool.offersFor("IPE100")), (L{{6000, -1}}));
    EXPECT_EQ(lengths(pool.offersFor("HEA200")), (L{{6000, -1}}));

    // Without shared rows a profile that no row names has no stock at all.
    StockPool own({{12000, -1, false}}, {"HEA200"});
    EXPECT_FALSE(own.hasRowsFor("IPE100"));
    EXPECT_TRUE(own.offersFor("IPE100").empty());
    // unusedProfiles lists row profiles that no group names.
    EXPECT_EQ(own.unusedProfiles({{"IPE100", "S235", {}}}), std::vector<std::string>{"HEA200"});
    EXPECT_TRUE(own.unusedProfiles({{"HEA200", "S235", {}}}).empty());
}

TEST(Leftovers, WhatRemainsAfterTheLastCutRoundedDown) {
    struct Case {
        const char* name;
        double stock; // the bar's own stock (0: the result's)
        double total;
        bool remnant;
        double minRemnant;
        double want; // 0: not kept
    };
    // Leftover is stock minus total minus kerf, rounded down to whole millimetres and kept from
    // minRemnant up. 12000 − 9538.1 − 12.7 = 2449.2 gives 2449. 12000 − 9987.3 − 12.7 = 2000
    // exactly is kept. A stock of 0 uses the result's 6100: 6100 − 5000 − 12.7 gives 1087. A
    // minRemnant of 0 keeps nothing.
    const Case cases[] = {
        {"leftover less the last saw cut", 12000, 9538.1, false, 1000, 2449},
        {"exactly the smallest kept", 12000, 9987.3, false, 2000, 2000},
        {"a millimetre short", 12000, 9988.3, false, 2000, 0},
        {"binary noise does not cost a millimetre", 6096, 3083.3000000000002, false, 100, 3000},
        {"a remnant leaves a remnant", 3500, 1987.3, true, 1000, 1500},
        {"the result's stock length", 0, 5000, false, 500, 1087},
        {"a bar filling its stock", 6096, 6096, false, 1, 0},
        {"a bar longer than its stock", 6096, 7000, false, 1, 0},
        {"option off", 12000, 5000, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeResult r;
        r.kerf = 12.7;
        r.stock = 6100;
        MergedBar bar;
        bar.stock = c.stock;
        bar.total = c.total;
        bar.remnant = c.remnant;
        r.bars = {MergedBar{}, bar}; // a first bar of nothing, on the result's stock, for the numbering
        r.bars[0].total = 6100;
        const std::vector<Leftover> got = reusableLeftovers(r, c.minRemnant);
        if (c.want == 0) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        // Bars are numbered from 1, so the second bar is bar 2.
        EXPECT_EQ(got[0].bar, 2);
        EXPECT_EQ(got[0].length, c.want);
        EXPECT_EQ(got[0].remnant, c.remnant);
    }
    // No stock length at all: a bar of its own length leaves nothing.
    MergeResult none;
    none.bars.resize(1);
    none.bars[0].total = 500;
    EXPECT_TRUE(reusableLeftovers(none, 1).empty());
}

TEST(Leftovers, RowsOfAStockListCountedPerProfileAndLength) {
    RemnantRows rows;
    // Rows merge by profile and length across calls: HEA200 2449 comes from bars 1 and 3, even
    // though bar 3 was itself a remnant, and HEA200 1500 from two calls, so both count 2. IPE100
    // 2449 stays a row of its own, and every row is marked as a remnant.
    addRemnantRows(rows, "HEA200", {{1, 2449, false}, {2, 1500, false}, {3, 2449, true}});
    addRemnantRows(rows, "IPE100", {{1, 2449, false}});
    addRemnantRows(rows, "HEA200", {{1, 1500, false}});
    EXPECT_EQ(rows.rows,
              (std::vector<StockRowTexts>{{"2449", "2", true}, {"1500", "2", true}, {"2449", "1", true}}));
    EXPECT_EQ(rows.profiles, (std::vector<std::string>{"HEA200", "HEA200", "IPE100"}));

    // What the next job reads back: remnants of their profile, counted.
    const StockListFile file = readStockListCsv(stockListCsv(rows.rows, rows.profiles), "chutes.csv");
    ASSERT_FALSE(file.error) << *file.error;
    const StockRows offers = readStockRows(file.rows, file.profiles);
    ASSERT_EQ(offers.offers.size(), 3u);
    EXPECT_EQ(offers.offers[0].length, 2449);
    EXPECT_EQ(offers.offers[0].quantity, 2);
    EXPECT_TRUE(offers.offers[0].remnant);
    EXPECT_EQ(offers.profiles, rows.profiles);
}

} // namespace
} // namespace korvane
