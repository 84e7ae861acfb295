/*
 * Tests plan, which expands files into copies, lays them on bars in manual order or by the
 * automatic distribution, and reports errors and warnings; FirstFit is also tested on its own. The
 * helpers build FileEntry values holding a shared parsed Piece. params clamps a negative or NaN
 * kerf to 0 while keeping it in kerfRaw, and turns autoSplit off without a positive stock.
 * expectRows compares every placed copy exactly, so expected positions carry binary rounding such
 * as 7538.099999999999. Messages are compared as full texts, so their order is part of what is
 * checked.
 */
#include <core/plan/plan.h>

#include <core/plan/first_fit.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace korvane {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Both sets hasStartCut and hasEndCut together.
enum class Cut { None, Start, End, Both };

Piece makePiece(std::string name, double length, Cut cut = Cut::None) {
    Piece p;
    p.pos_name = std::move(name);
    p.profile = "HEA 200";
    p.length = length;
    p.hasStartCut = cut == Cut::Start || cut == Cut::Both;
    p.hasEndCut = cut == Cut::End || cut == Cut::Both;
    return p;
}

// The piece's source is set to the entry name. The entry holds the piece through a shared_ptr to
// const, which later tests compare by pointer.
FileEntry entryOf(Piece piece, std::int64_t qty = 1, std::string file = {}) {
    FileEntry e;
    // Without an explicit file, the name is the position name plus .nc1. Two entries of one piece
    // get different files only when one is passed.
    e.name = file.empty() ? piece.pos_name + ".nc1" : std::move(file);
    e.qty = qty;
    piece.source = e.name;
    e.parsed = std::make_shared<const Piece>(std::move(piece));
    return e;
}

// A piece with profile HEA 200 and the given cuts, in a file named after it.
FileEntry entry(std::string name, double length, std::int64_t qty = 1, Cut cut = Cut::None) {
    return entryOf(makePiece(std::move(name), length, cut), qty);
}

// An entry with a parse error and no parsed piece, which the tests expect plan to report as
// unreadable and never place.
FileEntry unreadable(std::string file) {
    FileEntry e;
    e.name = file;
    e.parseErr = file + " : bloc ST attendu en premier";
    return e;
}

// kerfRaw keeps the given value. kerf is 0 for a negative or NaN kerf, since NaN >= 0 is false.
MergeParams params(double kerf, double stock = 0, bool autoSplit = false) {
    MergeParams p;
    p.kerfRaw = kerf;
    p.kerf = kerf >= 0 ? kerf : 0;
    p.stock = stock;
    p.autoSplit = autoSplit && stock > 0;
    return p;
}

struct Row {
    int bar; // from 1
    int num;
    std::string_view name;
    int copy;
    double start;
    double end;
};

// Compares every placed copy, in bar and cutting order, to the expected rows, exactly.
void expectRows(const Plan& plan, const std::vector<Row>& rows) {
    // r walks the rows in step with the copies. ASSERT_LT stops before reading past the end when
    // plan places more copies than listed.
    std::size_t r = 0;
    for (std::size_t b = 0; b < plan.bars.size(); ++b) {
        EXPECT_FALSE(plan.bars[b].items.empty()) << "bar " << b + 1;
        for (const PlanItem& it : plan.bars[b].items) {
            ASSERT_LT(r, rows.size()) << "more copies than expected";
            const Row& w = rows[r++];
            SCOPED_TRACE("row " + std::to_string(r));
            EXPECT_EQ(static_cast<int>(b) + 1, w.bar);
            EXPECT_EQ(it.num, w.num);
            EXPECT_EQ(it.name, w.name);
            EXPECT_EQ(it.copy, w.copy);
            // Positions use EXPECT_EQ, not a tolerance, so each expected value must equal the
            // binary sum exactly.
            EXPECT_EQ(it.start, w.start);
            EXPECT_EQ(it.end, w.end);
        }
    }
    EXPECT_EQ(r, rows.size()) << "fewer copies than expected";
}

// Shorthand for an empty message list.
const std::vector<std::string> NONE;

TEST(Plan, ManualOrderLaysEveryCopyEndToEndOnOneBarAndWarnsOverStock) {
    const std::vector<FileEntry> files{entry("A1", 3000), entry("B1", 2500), entry("C1", 2000, 2)};
    const Plan p = plan(files, params(12.7, 6096), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 1u);
    // Manual order keeps all four copies on one bar whatever the stock. Each start adds kerf to
    // the previous end, so the fourth copy starts at 7538.099999999999 rather than 7538.1.
    expectRows(p, {{1, 1, "A1", 1, 0, 3000},
                   {1, 2, "B1", 1, 3012.7, 5512.7},
                   {1, 3, "C1", 1, 5525.4, 7525.4},
                   {1, 4, "C1", 2, 7538.099999999999, 9538.099999999999}});
    EXPECT_EQ(p.bars[0].total, 9538.1); // not the last end: the sums run differently
    EXPECT_EQ(p.errors, NONE);
    // The excess prints with one decimal in mm: 9538.1 - 6096 = 3442.1.
    EXPECT_EQ(p.warnings,
              std::vector<std::string>{"La barre fusionnée (9538.1 mm) dépasse la barre en stock (6096.0 mm) "
                                       "de 3442.1 mm. Activez la répartition automatique ou retirez des "
                                       "pièces."});
    EXPECT_EQ(p.kerf, 12.7);
    EXPECT_EQ(p.stock, 6096);
    EXPECT_FALSE(p.autoSplit);

    // What every copy carries from its file.
    const std::vector<PlanItem>& items = p.bars[0].items;
    // fileIdx is the index of the source entry, so both copies of C1 point to entry 2.
    const int wantIdx[] = {0, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].order, i);
        EXPECT_EQ(items[i].fileIdx, wantIdx[i]);
        EXPECT_EQ(items[i].fileName, files[wantIdx[i]].name);
        EXPECT_EQ(items[i].src, files[wantIdx[i]].parsed); // shared, not copied
        EXPECT_EQ(items[i].length, files[wantIdx[i]].parsed->length);
        EXPECT_FALSE(items[i].sc);
        EXPECT_FALSE(items[i].ec);
    }

    // In imperial units the same warning is written in feet, inches and fractions; 6096 mm is
    // exactly 20' 0".
    const Plan imp = plan(files, params(12.7, 6096), Unit::Imp);
    EXPECT_EQ(imp.warnings,
              std::vector<std::string>{"La barre fusionnée (31' 3-1/2\") dépasse la barre en stock (20' "
                                       "0\") de 11' 3-1/2\". Activez la répartition automatique ou "
                                       "retirez des pièces."});
}

// Sorted lengths 3000, 2500, 2000, 2000. 3000 + 12.7 + 2500 = 5512.7 leaves 583.3 on bar 1, so
// both 2000 copies go to bar 2: 2000 + 12.7 + 2000 = 4012.7.
TEST(Plan, AutomaticDistributionPutsEachCopyOnTheFirstBarItFits) {
    const std::vector<FileEntry> files{entry("A1", 3000), entry("B1", 2500), entry("C1", 2000, 2)};
    const Plan p = plan(files, params(12.7, 6096, true), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 2u);
    expectRows(p, {{1, 1, "A1", 1, 0, 3000},
                   {1, 2, "B1", 1, 3012.7, 5512.7},
                   {2, 3, "C1", 1, 0, 2000},
                   {2, 4, "C1", 2, 2012.7, 4012.7}});
    EXPECT_EQ(p.bars[0].total, 5512.7);
    EXPECT_EQ(p.bars[1].total, 4012.7);
    EXPECT_EQ(p.bars[1].items[0].order, 2);
    EXPECT_EQ(p.bars[1].items[1].order, 3);
    EXPECT_EQ(p.errors, NONE);
    EXPECT_EQ(p.warnings, NONE);
    EXPECT_TRUE(p.autoSplit);
}

// Six single copies: one with a start cut, one with an end cut, one with both, and three plain
// pieces.
std::vector<FileEntry> example3Files() {
    return {entry("S7", 1500, 1, Cut::Start),
            entry("E4", 1800, 1, Cut::End),
            entry("P2", 1000),
            entry("P3", 1200),
            entry("X9", 900, 1, Cut::Both),
            entry("P5", 400)};
}

// Sorted: E4 1800, S7 1500, P3 1200, P2 1000, X9 900, P5 400. X9 has both cuts, so it opens bar 2.
// P5 still fits bar 1 at 5530 + 10 + 400 = 5940. S7 cuts first and E4 last, with the plain pieces
// between in placing order.
TEST(Plan, AutomaticDistributionKeepsAngleCutsAtTheBarEnds) {
    const Plan p = plan(example3Files(), params(10, 6096, true), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 2u);
    expectRows(p, {{1, 1, "S7", 1, 0, 1500},
                   {1, 2, "P3", 1, 1510, 2710},
                   {1, 3, "P2", 1, 2720, 3720},
                   {1, 4, "P5", 1, 3730, 4130},
                   {1, 5, "E4", 1, 4140, 5940},
                   {2, 6, "X9", 1, 0, 900}});
    EXPECT_EQ(p.bars[0].total, 5940);
    EXPECT_EQ(p.bars[1].total, 900);
    EXPECT_TRUE(p.bars[0].items.front().sc);
    EXPECT_TRUE(p.bars[0].items.back().ec);
    EXPECT_EQ(p.errors, NONE);
    EXPECT_EQ(p.warnings, NONE);
}

// Manual order keeps the listed sequence and reports each misplaced angle cut. 6850 is 6800 of
// pieces plus five kerfs of 10.
TEST(Plan, ManualOrderRefusesAngleCutsAwayFromTheBarEnds) {
    const Plan p = plan(example3Files(), params(10, 6096), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 1u);
    EXPECT_EQ(p.bars[0].total, 6850);
    // E4 at position 2 is not last. X9 at position 5 is neither last nor first, and its end-cut
    // error comes before its start-cut one.
    EXPECT_EQ(p.errors, (std::vector<std::string>{
                            "Pièce E4 (position 2) : coupe d'angle en fin de pièce. Placez-la en dernier, "
                            "sinon la coupe serait perdue.",
                            "Pièce X9 (position 5) : coupe d'angle en fin de pièce. Placez-la en dernier, "
                            "sinon la coupe serait perdue.",
                            "Pièce X9 (position 5) : coupe d'angle en début de pièce. Placez-la en premier, "
                            "sinon la coupe serait perdue."}));
    EXPECT_EQ(p.warnings,
              std::vector<std::string>{"La barre fusionnée (6850.0 mm) dépasse la barre en stock (6096.0 mm) "
                                       "de 754.0 mm. Activez la répartition automatique ou retirez des "
                                       "pièces."});
}

// X9 closes bar 1, so both 400 copies go to bar 2 even though bar 1 has room left.
TEST(Plan, PieceCutAtBothEndsClosesItsBar) {
    const std::vector<FileEntry> files{entry("X9", 3000, 1, Cut::Both), entry("P5", 400, 2)};
    const Plan p = plan(files, params(10, 6096, true), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 2u);
    expectRows(p, {{1, 1, "X9", 1, 0, 3000}, {2, 2, "P5", 1, 0, 400}, {2, 3, "P5", 2, 410, 810}});
    EXPECT_EQ(p.bars[0].total, 3000);
    EXPECT_EQ(p.bars[1].total, 810);
}

TEST(Plan, CopyFitsWhenItOvershootsTheStockByLessThanAMillionth) {
    // 2923.8 + 12.7 + 2906.53 + 12.7 + 240.27 is exactly 6096 in decimal. The binary sum
    // overshoots by about 1e-12, inside the 1e-6 slack.
    const std::vector<FileEntry> files{entry("A", 2923.8), entry("B", 2906.53), entry("C", 240.27)};
    const Plan p = plan(files, params(12.7, 6096, true), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 1u);
    ASSERT_EQ(p.bars[0].items.size(), 3u);
    EXPECT_EQ(p.bars[0].total, 6096);
    // The fit test saw (5843.030000000001 + 12.7) + 240.27 = 6096.000000000001; the
    // positions, summed their own way, end on the stock exactly.
    EXPECT_EQ(p.bars[0].items[2].start, 5855.73);
    EXPECT_EQ(p.bars[0].items[2].end, 6096);
    EXPECT_EQ(p.errors, NONE);

    // Beyond the tolerance the copy opens a bar of its own.
    const std::vector<FileEntry> over{entry("A", 2923.8), entry("B", 2906.53), entry("C", 240.271)};
    EXPECT_EQ(plan(over, params(12.7, 6096, true), Unit::Mm).bars.size(), 2u);
}

TEST(Plan, CopiesLongerThanTheStockAreRefusedAndLeftOut) {
    // B at 6096.5 and the 7000 piece from B-long.nc1 are both over the stock, and both are named
    // B, so the error lists B once. The unreadable entry is skipped.
    std::vector<FileEntry> files{entry("A", 6096), entry("B", 6096.5), unreadable("bad.nc1"),
                                 entry("C", 3041.65, 3)};
    files.push_back(entryOf(makePiece("B", 7000), 1, "B-long.nc1"));
    const Plan p = plan(files, params(12.7, 6096, true), Unit::Mm);
    EXPECT_EQ(p.errors,
              std::vector<std::string>{"Pièce(s) plus longue(s) que la barre en stock (6096.0 mm) : B."});
    EXPECT_EQ(p.warnings, std::vector<std::string>{"1 fichier(s) illisible(s), non compté(s) : bad.nc1"});
    ASSERT_EQ(p.bars.size(), 3u);
    // A takes bar 1 alone. 3041.65 + 12.7 + 3041.65 = 6096 fills bar 2 exactly, so the third C
    // opens bar 3.
    expectRows(p, {{1, 1, "A", 1, 0, 6096},
                   {2, 2, "C", 1, 0, 3041.65},
                   {2, 3, "C", 2, 3054.35, 6096},
                   {3, 4, "C", 3, 0, 3041.65}});
    EXPECT_EQ(p.bars[0].total, 6096);
    EXPECT_EQ(p.bars[1].total, 6096);
    EXPECT_EQ(p.bars[2].total, 3041.65);
    EXPECT_EQ(p.bars[1].items[0].fileIdx, 3); // the unreadable entry counts
    EXPECT_EQ(p.bars[2].items[0].fileIdx, 3);
    EXPECT_EQ(p.bars[0].items[0].fileIdx, 0);
}

TEST(Plan, CopyNumbersCountPerNameAcrossBarsAndFiles) {
    // Copy numbers count per position name over the whole plan in cutting order, not per file. The
    // 1000 piece from Y.nc1 becomes B12 copy 4 on bar 2.
    std::vector<FileEntry> files{entry("B12", 2500, 3)};
    files.push_back(entryOf(makePiece("B12", 1000), 1, "Y.nc1"));
    files.push_back(entry("C3", 3500));
    const Plan p = plan(files, params(12.7, 6096, true), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 2u);
    expectRows(p, {{1, 1, "C3", 1, 0, 3500},
                   {1, 2, "B12", 1, 3512.7, 6012.7},
                   {2, 3, "B12", 2, 0, 2500},
                   {2, 4, "B12", 3, 2512.7, 5012.7},
                   {2, 5, "B12", 4, 5025.4, 6025.4}});
    EXPECT_EQ(p.bars[1].items[2].fileName, "Y.nc1");
    EXPECT_EQ(p.bars[1].items[2].fileIdx, 1);
}

TEST(Plan, OverStockWarningHasNoTolerance) {
    // The sum 2757.53 + 12.7 + 2817.26 + 12.7 + 495.81 lands on 6096.000000000001. Manual order
    // warns on any excess, even one that prints as 0.0 mm. The automatic fit accepts it within the
    // slack.
    const std::vector<FileEntry> files{entry("A", 2757.53), entry("B", 2817.26), entry("C", 495.81)};
    const Plan manual = plan(files, params(12.7, 6096), Unit::Mm);
    ASSERT_EQ(manual.bars.size(), 1u);
    EXPECT_EQ(manual.bars[0].total, 6096.000000000001);
    EXPECT_EQ(manual.warnings,
              std::vector<std::string>{"La barre fusionnée (6096.0 mm) dépasse la barre en stock "
                                       "(6096.0 mm) de 0.0 mm. Activez la répartition automatique ou "
                                       "retirez des pièces."});

    const Plan automatic = plan(files, params(12.7, 6096, true), Unit::Mm);
    ASSERT_EQ(automatic.bars.size(), 1u);
    EXPECT_EQ(automatic.warnings, NONE);

    // No stock length: nothing to exceed. A bar exactly as long as the stock: no warning.
    EXPECT_EQ(plan(files, params(12.7, 0), Unit::Mm).warnings, NONE);
    EXPECT_EQ(plan({entry("A", 6096)}, params(12.7, 6096), Unit::Mm).warnings, NONE);
}

TEST(Plan, TooLongHasNoTolerance) {
    // A piece over the stock by 1e-9 is refused. The slack for fitting copies together does not
    // apply to the too-long check.
    const std::vector<FileEntry> files{entry("A", 6096), entry("B", 6096.000000001), entry("C", 100)};
    const Plan p = plan(files, params(0, 6096, true), Unit::Mm);
    EXPECT_EQ(p.errors,
              std::vector<std::string>{"Pièce(s) plus longue(s) que la barre en stock (6096.0 mm) : B."});
    ASSERT_EQ(p.bars.size(), 2u);
    EXPECT_EQ(p.bars[0].items[0].name, "A");
    EXPECT_EQ(p.bars[1].items[0].name, "C");

    const Plan imp = plan(files, params(0, 6096, true), Unit::Imp);
    EXPECT_EQ(imp.errors,
              std::vector<std::string>{"Pièce(s) plus longue(s) que la barre en stock (20' 0\") : B."});

    // Several names, in sequence order, each once.
    const std::vector<FileEntry> many{entry("Z", 7000, 2), entry("A", 100), entry("Y", 6500),
                                      entry("Z", 8000)};
    EXPECT_EQ(plan(many, params(0, 6096, true), Unit::Mm).errors,
              std::vector<std::string>{"Pièce(s) plus longue(s) que la barre en stock (6096.0 mm) : Z, Y."});
}

// All pieces are 100 long. The second S cannot join bar 1, which already holds a start cut, and
// the second E cannot join once bar 1 holds E. Both P fit bar 1 and are cut before its E.
TEST(Plan, AngleCutsNeverShareABarEnd) {
    const std::vector<FileEntry> files{entry("S", 100, 2, Cut::Start), entry("E", 100, 2, Cut::End),
                                       entry("P", 100, 2)};
    const Plan p = plan(files, params(10, 6096, true), Unit::Mm);
    ASSERT_EQ(p.bars.size(), 2u);
    // Equal lengths keep the sequence order: S, S, E, E, P, P.
    expectRows(p, {{1, 1, "S", 1, 0, 100},
                   {1, 2, "P", 1, 110, 210},
                   {1, 3, "P", 2, 220, 320},
                   {1, 4, "E", 1, 330, 430},
                   {2, 5, "S", 2, 0, 100},
                   {2, 6, "E", 2, 110, 210}});
}

// In manual order a start-cut copy must be first on the bar and an end-cut copy last, judged copy
// by copy in sequence.
TEST(Plan, ManualAngleCutsCountCopies) {
    // An end-cut piece twice at the head: only its first copy is out of place.
    const Plan a = plan({entry("E", 500, 2, Cut::End)}, params(10), Unit::Mm);
    EXPECT_EQ(a.errors,
              std::vector<std::string>{"Pièce E (position 1) : coupe d'angle en fin de pièce. Placez-la en "
                                       "dernier, sinon la coupe serait perdue."});
    // A start-cut piece twice: its second copy is.
    const Plan b = plan({entry("S", 500, 2, Cut::Start)}, params(10), Unit::Mm);
    EXPECT_EQ(b.errors,
              std::vector<std::string>{"Pièce S (position 2) : coupe d'angle en début de pièce. Placez-la en "
                                       "premier, sinon la coupe serait perdue."});
    // A lone piece with both cuts is in its place.
    EXPECT_EQ(plan({entry("X", 500, 1, Cut::Both)}, params(10), Unit::Mm).errors, NONE);
    // Start first, end last: fine.
    const Plan c = plan({entry("S", 500, 1, Cut::Start), entry("P", 500), entry("E", 500, 1, Cut::End)},
                        params(10), Unit::Mm);
    EXPECT_EQ(c.errors, NONE);
}

TEST(Plan, EmptyAndUnreadableOnly) {
    // An empty list gives no bars and no messages, even with the automatic distribution on.
    const Plan empty = plan({}, params(12.7, 6096, true), Unit::Mm);
    EXPECT_TRUE(empty.bars.empty());
    EXPECT_EQ(empty.errors, NONE);
    EXPECT_EQ(empty.warnings, NONE);

    // Unreadable files alone give no bars and no error in either mode, only the warning naming
    // each file in list order.
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        const Plan p =
            plan({unreadable("a.nc1"), unreadable("b.nc1")}, params(12.7, 6096, automatic), Unit::Mm);
        EXPECT_TRUE(p.bars.empty());
        EXPECT_EQ(p.errors, NONE);
        EXPECT_EQ(p.warnings,
                  std::vector<std::string>{"2 fichier(s) illisible(s), non compté(s) : a.nc1, b.nc1"});
    }
}

TEST(Plan, InvalidKerfLaysPiecesWithoutGap) {
    const std::vector<FileEntry> files{entry("A", 1000), entry("B", 500)};
    // For a NaN, negative or negative infinite kerf, plan reports the error, reports and uses kerf
    // 0 whatever kerf holds, and lays the copies end to end.
    for (double kerf : {NaN, -1.0, -INF}) {
        SCOPED_TRACE(kerf);
        MergeParams mp = params(kerf, 6096, true);
        mp.kerf = 12.7; // even when the caller left a stale kerf
        const Plan p = plan(files, mp, Unit::Mm);
        EXPECT_EQ(p.errors, std::vector<std::string>{"Kerf invalide : entrez une valeur positive ou nulle."});
        EXPECT_EQ(p.kerf, 0);
        ASSERT_EQ(p.bars.size(), 1u);
        expectRows(p, {{1, 1, "A", 1, 0, 1000}, {1, 2, "B", 1, 1000, 1500}});
        EXPECT_EQ(p.bars[0].total, 1500);
        EXPECT_TRUE(kerfInvalid(mp));
    }
    EXPECT_FALSE(kerfInvalid(params(0)));
    // -0.0 >= 0 holds, so a negative zero is a valid kerf.
    EXPECT_FALSE(kerfInvalid(params(-0.0)));
}

// Expected order of errors: kerf, then profiles, then angle cuts. Warnings: unreadable files,
// unsupported blocks, then over-stock. Profiles are compared as exact text and listed in
// first-seen order, the empty one printing as nothing. Blocks are listed once each: SC, TS, KA.
TEST(Plan, ErrorsAndWarningsInStepOrder) {
    Piece a = makePiece("A", 1000, Cut::End);
    a.ignored = {"SC", "TS"};
    Piece b = makePiece("B", 500);
    b.profile = "hea 200"; // letter case counts
    b.ignored = {"TS", "KA"};
    Piece c = makePiece("C", 7000);
    c.profile = ""; // an empty profile is a profile
    const std::vector<FileEntry> files{entryOf(a), unreadable("x.nc1"), entryOf(b), entryOf(c)};

    // The NaN kerf counts as 0, so the bar is 1000 + 500 + 7000 = 8500.
    const Plan manual = plan(files, params(NaN, 6096), Unit::Mm);
    EXPECT_EQ(manual.errors,
              (std::vector<std::string>{
                  "Kerf invalide : entrez une valeur positive ou nulle.",
                  "Profilés différents (HEA 200, hea 200, ) : fusion refusée, même profilé requis.",
                  "Pièce A (position 1) : coupe d'angle en fin de pièce. Placez-la en dernier, "
                  "sinon la coupe serait perdue."}));
    EXPECT_EQ(manual.warnings,
              (std::vector<std::string>{
                  "1 fichier(s) illisible(s), non compté(s) : x.nc1",
                  "Blocs non pris en charge qui seront absents du fichier fusionné : SC, TS, KA. "
                  "Vérifiez ces opérations sur la machine.",
                  "La barre fusionnée (8500.0 mm) dépasse la barre en stock (6096.0 mm) de 2404.0 "
                  "mm. Activez la répartition automatique ou retirez des pièces."}));
    ASSERT_EQ(manual.bars.size(), 1u); // a refused plan still has its bars

    // With the automatic distribution, C is refused as too long instead. The end cut of A causes
    // no error, and the over-stock warning is gone, leaving two warnings.
    const Plan automatic = plan(files, params(NaN, 6096, true), Unit::Mm);
    EXPECT_EQ(automatic.errors,
              (std::vector<std::string>{
                  "Kerf invalide : entrez une valeur positive ou nulle.",
                  "Profilés différents (HEA 200, hea 200, ) : fusion refusée, même profilé requis.",
                  "Pièce(s) plus longue(s) que la barre en stock (6096.0 mm) : C."}));
    EXPECT_EQ(automatic.warnings.size(), 2u);
    ASSERT_EQ(automatic.bars.size(), 1u);
}

TEST(Plan, GradesOfOneProfileAreNeverMixedSilently) {
    // graded builds a 1000 long piece with the given material and profile.
    const auto graded = [](std::string name, std::string material, std::string profile = "HEA 200") {
        Piece p = makePiece(std::move(name), 1000);
        p.material = std::move(material);
        p.profile = std::move(profile);
        return entryOf(std::move(p));
    };
    const std::string tail = " : chaque barre prend la nuance de sa première pièce.";
    struct Case {
        std::string_view name;
        std::vector<FileEntry> files;
        std::vector<std::string> warnings;
    };
    // Grade warnings list the distinct material texts in first-seen order, compared exactly. They
    // are left out when profiles already differ, in either mode.
    const std::vector<Case> cases = {
        {"first-seen order, each grade once, texts compared exactly",
         {graded("A", "S355"), graded("B", "S235"), graded("C", "S355"), graded("D", "s235"),
          graded("E", "S235JR")},
         {"Nuances différentes (S355, S235, s235, S235JR)" + tail}},
        {"an empty grade is a grade",
         {graded("A", "S235"), graded("B", "")},
         {"Nuances différentes (S235, )" + tail}},
        {"one grade", {graded("A", "S235"), graded("B", "S235")}, {}},
        {"unreadable files take no part",
         {graded("A", "S235"), unreadable("x.nc1"), graded("B", "S235")},
         {"1 fichier(s) illisible(s), non compté(s) : x.nc1"}},
        {"several profiles: refused already, no word of grades",
         {graded("A", "S235"), graded("B", "S355", "IPE 200")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool automatic : {false, true}) {
            const Plan p = plan(c.files, params(10, 6096, automatic), Unit::Mm);
            EXPECT_EQ(p.warnings, c.warnings);
        }
    }
}

TEST(Plan, ReaderFindingsComeAfterUnreadableFilesAndBeforeGrades) {
    Piece shifted = makePiece("S235", 300);
    shifted.material = "1";
    shifted.warnings = {
        "En-tête ST inhabituel dans B.nc1 : code de profilé « 6000.00 » (ligne manquante ?)."};
    shifted.ignored = {"SC"};
    Piece plain = makePiece("A", 500);
    plain.material = "S235";
    // The same file listed twice says its finding once.
    const std::vector<FileEntry> files{entryOf(plain), unreadable("x.nc1"), entryOf(shifted, 1, "B.nc1"),
                                       entryOf(shifted, 1, "B.nc1")};
    // Reader warnings from the pieces come after the unreadable-file warning and before grades.
    // Unsupported blocks still come last.
    EXPECT_EQ(
        plan(files, params(10), Unit::Mm).warnings,
        (std::vector<std::string>{
            "1 fichier(s) illisible(s), non compté(s) : x.nc1",
            "En-tête ST inhabituel dans B.nc1 : code de profilé « 6000.00 » (ligne manquante ?).",
            "Nuances différentes (S235, 1) : chaque barre prend la nuance de sa première pièce.",
            "Blocs non pris en charge qui seront absents du fichier fusionné : SC. Vérifiez ces opérations "
            "sur la machine."}));
}

TEST(Plan, OneProfileGivesNoError) {
    const Plan p = plan({entry("A", 100), entry("B", 200)}, params(10), Unit::Mm);
    EXPECT_EQ(p.errors, NONE);
    EXPECT_EQ(p.warnings, NONE);
}

// Any quantity below 1, down to the smallest int64, still yields one copy.
TEST(Plan, QuantityBelowOneCountsAsOne) {
    for (std::int64_t qty : {std::int64_t{0}, std::int64_t{-5}, std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(qty);
        const Plan p = plan({entry("A", 100, qty), entry("B", 200, 2)}, params(10), Unit::Mm);
        ASSERT_EQ(p.bars.size(), 1u);
        expectRows(p, {{1, 1, "A", 1, 0, 100}, {1, 2, "B", 1, 110, 310}, {1, 3, "B", 2, 320, 520}});
    }
}

// The copy count is summed over the quantities and refused before any copy is laid out, leaving no
// bars. The sum stops at the int64 maximum instead of wrapping. 99999 + 1 is exactly
// MAX_PLAN_COPIES and is accepted.
TEST(Plan, TooManyCopiesAreRefusedBeforeExpansion) {
    struct Case {
        std::string_view name;
        std::vector<std::int64_t> qtys;
        std::string_view count; // empty: accepted
    };
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {"exactly the limit", {99999, 1}, ""},
        {"one more", {100000, 1}, "100001"},
        {"two thousand million", {2000000000}, "2000000000"},
        {"the largest quantity", {MAX}, "9223372036854775807"},
        {"a sum beyond 64 bits saturates", {MAX, MAX, 3}, "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FileEntry> files;
        for (std::int64_t q : c.qtys) {
            files.push_back(entry("A", 1, q));
        }
        for (bool automatic : {false, true}) {
            SCOPED_TRACE(automatic);
            const Plan p = plan(files, params(0, 6096, automatic), Unit::Mm);
            if (c.count.empty()) {
                EXPECT_EQ(p.errors, NONE);
                std::size_t copies = 0;
                for (const Bar& b : p.bars) {
                    copies += b.items.size();
                }
                EXPECT_EQ(copies, static_cast<std::size_t>(MAX_PLAN_COPIES));
            } else {
                EXPECT_TRUE(p.bars.empty());
                EXPECT_EQ(p.errors, std::vector<std::string>{"Trop de pièces à planifier (" +
                                                             std::string(c.count) + ") : maximum 100 000."});
                EXPECT_EQ(p.warnings, NONE);
            }
        }
    }
}

TEST(Plan, TooManyCopiesAmongOtherFindings) {
    Piece a = makePiece("A", 1000, Cut::End);
    a.ignored = {"SC"};
    Piece b = makePiece("B", 9000);
    b.profile = "IPE 100";
    // A brings 2000000000 copies and B one more, giving 2000000001. B is also over the stock and
    // on another profile, yet neither its length nor A's end cut is reported.
    const std::vector<FileEntry> files{entryOf(a, 2000000000), unreadable("x.nc1"), entryOf(b)};
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        const Plan p = plan(files, params(-2, 6096, automatic), Unit::Mm);
        EXPECT_TRUE(p.bars.empty());
        // Findings about the list itself remain; those about placed copies cannot be made.
        EXPECT_EQ(p.errors, (std::vector<std::string>{
                                "Kerf invalide : entrez une valeur positive ou nulle.",
                                "Trop de pièces à planifier (2000000001) : maximum 100 000.",
                                "Profilés différents (HEA 200, IPE 100) : fusion refusée, même profilé "
                                "requis."}));
        EXPECT_EQ(p.warnings, (std::vector<std::string>{
                                  "1 fichier(s) illisible(s), non compté(s) : x.nc1",
                                  "Blocs non pris en charge qui seront absents du fichier fusionné : SC. "
                                  "Vérifiez ces opérations sur la machine."}));
    }
}

// A NaN, negative or infinite stock acts as no stock: one bar, autoSplit off and stock reported as
// 0. An infinite kerf is invalid like a negative one: stock and split are kept, but the pieces are
// laid with kerf 0.
TEST(Plan, UnusualParametersNeverFail) {
    const std::vector<FileEntry> files{entry("A", 1000), entry("B", 500, 2)};
    const std::vector<std::string> kerfError{"Kerf invalide : entrez une valeur positive ou nulle."};
    struct Case {
        std::string_view name;
        MergeParams params;
        std::size_t bars;
        bool autoSplit;
        double stock;
        std::vector<std::string> errors;
    };
    MergeParams nanStock = params(10, 0, false);
    nanStock.stock = NaN;
    nanStock.autoSplit = true; // inconsistent on purpose: without a stock there is no split
    MergeParams negStock = params(10, 0, false);
    negStock.stock = -6096;
    negStock.autoSplit = true;
    MergeParams infStock = params(10, INF, true);
    MergeParams infKerf = params(INF, 6096, true);
    MergeParams zero = params(0, 0, false);
    const Case cases[] = {
        {"stock not a number", nanStock, 1, false, 0, NONE},
        {"negative stock", negStock, 1, false, 0, NONE},
        // An infinite stock bar is no stock bar: one bar, no split.
        {"infinite stock", infStock, 1, false, 0, NONE},
        // An infinite kerf would put every later piece at an infinite position.
        {"infinite kerf: refused, pieces end to end", infKerf, 1, true, 6096, kerfError},
        {"zero kerf, no stock", zero, 1, false, 0, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Plan p = plan(files, c.params, Unit::Mm);
        EXPECT_EQ(p.bars.size(), c.bars);
        EXPECT_EQ(p.autoSplit, c.autoSplit);
        EXPECT_EQ(p.stock, c.stock);
        for (const Bar& b : p.bars) {
            EXPECT_TRUE(std::isfinite(b.total));
        }
        EXPECT_EQ(p.errors, c.errors);
    }
    // Typed texts: 1e999 reads as infinite in both fields.
    ParamTexts texts;
    texts.kerf = "1e999";
    texts.stockChoice = "custom";
    texts.stockCustom = "1e999";
    texts.autoSplit = true;
    const MergeParams typed = paramsFromTexts(texts);
    // paramsFromTexts treats an infinite kerf as invalid and turns an infinite custom stock into
    // 0, which also turns off the split.
    EXPECT_TRUE(kerfInvalid(typed));
    EXPECT_EQ(typed.kerf, 0);
    EXPECT_EQ(typed.stock, 0);
    EXPECT_FALSE(typed.autoSplit);
}

TEST(Plan, HandMadeLengthsNeverFail) {
    // Lengths the reader never yields still give a plan with every copy placed once.
    const std::vector<FileEntry> files{entry("N", NaN, 2), entry("A", 3000), entry("Z", 0),
                                       entry("M", -50),    entry("I", INF),  entry("B", 2000, 1, Cut::End)};
    for (double stock : {6096.0, INF}) {
        SCOPED_TRACE(stock);
        const Plan p = plan(files, params(10, stock, true), Unit::Imp);
        std::vector<int> seen(7, 0);
        for (const Bar& b : p.bars) {
            for (const PlanItem& it : b.items) {
                ++seen[static_cast<std::size_t>(it.order)];
            }
        }
        for (int order = 0; order < 7; ++order) {
            // The infinite piece is too long for a finite stock.
            const int want = (order == 5 && stock != INF) ? 0 : 1;
            EXPECT_EQ(seen[static_cast<std::size_t>(order)], want) << order;
        }
    }
}

TEST(Plan, CopiesTheOptions) {
    // The plan hands back kerf, stock, autoSplit and the tab settings it was given.
    MergeParams mp = params(3.175, 12192, true);
    mp.tab.enabled = true;
    mp.tab.width = 2.5;
    const Plan p = plan({entry("A", 100)}, mp, Unit::Mm);
    EXPECT_EQ(p.kerf, 3.175);
    EXPECT_EQ(p.stock, 12192);
    EXPECT_TRUE(p.autoSplit);
    EXPECT_TRUE(p.tab.enabled);
    EXPECT_EQ(p.tab.width, 2.5);
}

// Bars of several stock lengths in one first fit (the plans on offered stock): a copy goes on
// the earliest opened bar that takes it, whatever its length, and each bar is tested against
// its own stock.
TEST(FirstFit, TakesTheEarliestBarOfAnyLengthThatHoldsTheCopy) {
    struct Copy {
        double length;
        bool sc = false, ec = false;
    };
    struct Put {
        Copy copy;
        long bar; // where it goes; -1: no open bar takes it
    };
    struct Case {
        const char* name;
        std::vector<std::pair<double, Copy>> bars; // stock and first copy of each bar, in opening order
        std::vector<Put> puts;
    };
    // With a kerf of 10, the first case fills bar 0 exactly: 2000 + 10 + 990 = 3000. 10 then goes
    // to bar 1, and 9990 would reach 2020 + 10 + 9990 = 12020, over 12000. In the third case,
    // 990.0000012 overshoots 2000 by 1.2e-6, beyond the millionth, yet fits the 2000.0000005 bar.
    const Case cases[] = {
        {"the short bar first when it holds the copy",
         {{3000, {2000}}, {12000, {2000}}},
         {{{990}, 0}, {{10}, 1}, {{9990}, -1}}},
        {"kerf counted against each bar's own stock",
         {{3000, {1500}}, {6000, {1495}}},
         {{{1490}, 0}, {{1491}, 1}}},
        {"within the millionth on one length, not on the other",
         {{2000, {1000}}, {2000.0000005, {1000}}},
         {{{990.0000012}, 1}, {{990}, 0}}},
        {"one start-cut and one end-cut copy per bar",
         {{6000, {500, true, false}}, {6000, {500, false, true}}},
         {{{500, true, false}, 1}, {{500, false, true}, 0}, {{500, true, false}, -1}, {{500}, 0}}},
        {"a copy with both cuts never joins a bar", {{6000, {500}}}, {{{500, true, true}, -1}}},
        {"a bar closed by a copy with both cuts takes nothing", {{6000, {500, true, true}}}, {{{10}, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstFit fit(10);
        int id = 0;
        // Bars open in the listed order, and each is seeded with its first copy, which an empty
        // bar must accept.
        for (const auto& [stock, copy] : c.bars) {
            const std::size_t bar = fit.open(stock);
            ASSERT_TRUE(fit.empty(bar));
            ASSERT_TRUE(fit.accepts(bar, copy.length, copy.sc, copy.ec));
            fit.put(bar, id++, copy.length, copy.sc, copy.ec);
        }
        for (const Put& p : c.puts) {
            SCOPED_TRACE(p.copy.length);
            EXPECT_EQ(fit.find(p.copy.length, p.copy.sc, p.copy.ec), p.bar);
            // The same answer from the test on each bar.
            const long before = p.bar < 0 ? static_cast<long>(fit.bars()) : p.bar;
            for (long b = 0; b < before; ++b) {
                EXPECT_FALSE(fit.accepts(static_cast<std::size_t>(b), p.copy.length, p.copy.sc, p.copy.ec))
                    << b;
            }
            if (p.bar >= 0) {
                EXPECT_TRUE(
                    fit.accepts(static_cast<std::size_t>(p.bar), p.copy.length, p.copy.sc, p.copy.ec));
            }
            // Only a copy that found a bar is placed, so later puts in the same case see the
            // updated bars.
            if (p.bar >= 0) {
                fit.put(static_cast<std::size_t>(p.bar), id++, p.copy.length, p.copy.sc, p.copy.ec);
            }
        }
    }
}

TEST(FirstFit, CuttingOrderPutsTheAngleCutsAtTheEnds) {
    FirstFit fit(3);
    const std::size_t bar = fit.open(12000);
    fit.put(bar, 7, 1000, false, true); // end cut
    fit.put(bar, 3, 900, false, false);
    fit.put(bar, 5, 800, true, false); // start cut
    fit.put(bar, 1, 700, false, false);
    std::vector<int> order;
    fit.cuttingOrder(bar, order);
    // Copies are put in any order. The cutting order puts the start-cut copy first and the end-cut
    // copy last, with the plain ones between in put order: 5, 3, 1, 7.
    EXPECT_EQ(order, (std::vector<int>{5, 3, 1, 7}));
    EXPECT_EQ(fit.stock(bar), 12000);
    EXPECT_FALSE(fit.empty(bar));
}

} // namespace
} // namespace korvane
