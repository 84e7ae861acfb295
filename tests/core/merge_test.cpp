// The merge run: plan, names, writing, read-back, and the single error of a failed run.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <core/error.h>
#include <core/merge/merge.h>
#include <core/nc1/piece.h>
#include <core/nc1/reader.h>

namespace korvane {
namespace {

// One test piece for entriesOf. The profile and dim1 defaults are the same for every piece, so
// pieces merge unless a test overrides them. qty is how many copies of the piece the plan lays
// out.
struct PieceDef {
    std::string name; // pos_name
    std::string length;
    std::string body; // blocks
    std::int64_t qty = 1;
    std::string profile = "L102X102X9.5";
    std::string dim1 = "102.00";
};

// Builds NC1 text with an ST header in a fixed line order, counting ST as the first line: the name
// is fifth, the grade sixth, the profile eighth, the length tenth and dim1 eleventh. The body
// blocks follow, then EN. A body must end with its own newline so that EN stays on a line of its
// own.
std::string pieceText(const PieceDef& s) {
    return "ST\n  1001\n  D-10\n  1\n  " + s.name + "\n  S355\n  1\n  " + s.profile + "\n  L\n  " + s.length +
           "\n  " + s.dim1 + "\n  102.00\n  9.50\n  9.50\n  13.00\n  14.60\n  0.401\n  0\n  0\n  0\n  0\n" +
           s.body + "EN\n";
}

// Gives the entries ids counting from 1 in list order and parses each text up front. Every entry
// therefore reaches runMerge with both its text and its Piece, as a readable file would.
std::vector<FileEntry> entriesOf(const std::vector<PieceDef>& defs) {
    std::vector<FileEntry> out;
    int id = 0;
    for (const PieceDef& s : defs) {
        FileEntry e;
        e.id = ++id;
        e.name = s.name + ".nc1";
        e.content = pieceText(s);
        e.qty = s.qty;
        e.parsed = std::make_shared<const Piece>(parseNc1(e.name, e.content));
        out.push_back(std::move(e));
    }
    return out;
}

// An entry that holds a parse error and no Piece, as a file that could not be read. Only its name
// appears in the run's unreadable-files warning.
FileEntry unreadable(int id, std::string name) {
    FileEntry e;
    e.id = id;
    e.name = std::move(name);
    e.parseErr = e.name + " : bloc ST attendu en premier";
    return e;
}

// Keeps the kerf as typed in kerfRaw, so runMerge can refuse a negative or NaN value, while kerf
// itself is clamped to 0. NaN >= 0 is false, so NaN gives 0, just as -1 does. Auto-split is kept
// only when the stock is positive.
MergeParams params(double kerf, double stock = 0, bool autoSplit = false, TabOptions tab = {}) {
    MergeParams p;
    p.kerfRaw = kerf;
    p.kerf = kerf >= 0 ? kerf : 0;
    p.stock = stock;
    p.autoSplit = autoSplit && stock > 0;
    p.tab = tab;
    return p;
}

// A fixed clock value, so the date stored in a result can be compared exactly.
const std::chrono::system_clock::time_point WHEN{std::chrono::seconds(1750000000)};

MergeOutcome run(const std::vector<FileEntry>& entries, const MergeParams& p, std::string_view name = "",
                 Unit unit = Unit::Mm) {
    // The clock is passed as a callable, and runMerge reads the time through it;
    // DateReadFromTheClockOnceAtTheEnd counts those reads.
    return runMerge(entries, p, name, unit, [] { return WHEN; });
}

// A failed run carries its one error and nothing else: no warnings and no success text.
void expectFailure(const MergeOutcome& out, std::string_view want) {
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.error, want);
    EXPECT_TRUE(out.warnings.empty());
    EXPECT_TRUE(out.okText.empty());
}

// A closed 1000 x 150 contour listed from its top right corner and ending on that corner again.
const std::string RECT_AK =
    "AK\n  v 1000.00 150.00 0\n  0.00 150.00 0\n  0.00 0.00 0\n  1000.00 0.00 0\n  1000.00 150.00 0\n";

// The same rectangle for any length. std::to_string writes six decimals, so 950 becomes
// "950.000000".
std::string rectangle(double length) {
    const std::string l = std::to_string(length);
    return "AK\n  v " + l + " 150 0\n  0 150 0\n  0 0 0\n  " + l + " 0 0\n  " + l + " 150 0\n";
}

// The pieces 3000 + 2500 + 2000 + 2000 make 9500, and three kerfs of 12.7 (38.1) bring the bar to
// 9538.1 mm. Auto-split is off, so everything stays on one bar and the 3442.1 mm overrun of the
// 6096 stock becomes a warning. C1 has qty 2, so it appears twice in the name.
TEST(RunMerge, OneBarSuccess) {
    const auto entries =
        entriesOf({{"A1", "3000", "BO\n  v 100 50 22\n"}, {"B1", "2500", ""}, {"C1", "2000", "", 2}});
    const MergeOutcome out = run(entries, params(12.7, 6096));
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.okText,
              "✓ Fusion réussie : 1 barre(s), 4 pièce(s). Testez sur un bout de rebut avant production.");
    EXPECT_EQ(out.warnings, std::vector<std::string>{
                                "La barre fusionnée (9538.1 mm) dépasse la barre en stock (6096.0 mm) de "
                                "3442.1 mm. Activez la répartition automatique ou retirez des pièces."});
    const MergeResult& r = *out.result;
    ASSERT_EQ(r.bars.size(), 1u);
    EXPECT_EQ(r.bars[0].name, "NEST_A1-B1-C1-C1");
    EXPECT_EQ(r.bars[0].fileName, "NEST_A1-B1-C1-C1.nc1");
    EXPECT_EQ(r.bars[0].total, 9538.1);
    EXPECT_EQ(r.bars[0].items.size(), 4u);
    // The bar name is written into the bar text on a line of its own, with CRLF line ends.
    EXPECT_NE(r.bars[0].text.find("\r\n  NEST_A1-B1-C1-C1\r\n"), std::string::npos);
    EXPECT_TRUE(r.bars[0].check.warns.empty());
    // The single hole counted is the BO point of A1.
    EXPECT_EQ(r.bars[0].check.ok,
              "✓ Fichier relu : 1 trou(s), chacun dans la zone de sa pièce ; longueur 9538.10 mm conforme.");
    EXPECT_EQ(r.kerf, 12.7);
    EXPECT_EQ(r.stock, 6096);
    EXPECT_EQ(r.date, WHEN);
    EXPECT_TRUE(out.error.empty());
}

// With auto-split, A1 and B1 take 3000 + 12.7 + 2500 = 5512.7 mm, and adding C1 would overrun
// 6096. The two C1 copies therefore go to a second bar of 2000 + 12.7 + 2000 = 4012.7 mm, about
// 157.98 inches, printed as 13' 2". With more than one bar, each name gets _B and its number.
TEST(RunMerge, SeveralBarsCarryTheirNumber) {
    const auto entries = entriesOf({{"A1", "3000", ""}, {"B1", "2500", ""}, {"C1", "2000", "", 2}});
    const MergeOutcome out = run(entries, params(12.7, 6096, true), "", Unit::Imp);
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.okText,
              "✓ Fusion réussie : 2 barre(s), 4 pièce(s). Testez sur un bout de rebut avant production.");
    EXPECT_TRUE(out.warnings.empty());
    const MergeResult& r = *out.result;
    ASSERT_EQ(r.bars.size(), 2u);
    EXPECT_EQ(r.bars[0].name, "NEST_A1-B1_B1");
    EXPECT_EQ(r.bars[1].name, "NEST_C1-C1_B2");
    EXPECT_EQ(r.bars[0].fileName, "NEST_A1-B1_B1.nc1");
    EXPECT_EQ(r.bars[1].fileName, "NEST_C1-C1_B2.nc1");
    // The verification line keeps the unit of the run.
    EXPECT_EQ(r.bars[1].check.ok,
              "✓ Fichier relu : 0 trou(s), chacun dans la zone de sa pièce ; longueur 13' 2\" conforme.");
    // The result keeps the stock and kerf that the run was given.
    EXPECT_TRUE(r.stock == 6096 && r.kerf == 12.7);
}

// A bar whose items carry only names, which is enough for the naming cases below.
Bar barOf(const std::vector<std::string>& names) {
    Bar bar;
    for (const std::string& n : names) {
        PlanItem item;
        item.name = n;
        bar.items.push_back(item);
    }
    return bar;
}

// Bar names are limited to 32 UTF-16 units, or 28 before a _B suffix. The five names joined make 5
// + 6 × 4 + 5 = 34 units: they are cut to 32 on one bar, or to 28 on two bars, which drops the
// last name and its dash. The file name drops spaces, punctuation such as / ( ) . * and the
// non-ASCII characters of these cases, and falls back to barre_fusionnee when nothing is left.
TEST(BarNames, Table) {
    struct Case {
        std::string_view name;
        std::vector<std::string> items;
        std::string custom;
        int b;
        int count;
        std::string want;
        std::string wantFile;
    };
    const std::vector<std::string> five = {"P1001", "P1002", "P1003", "P1004", "P1005"};
    // 31 ASCII units plus a two-unit emoji make 33, so the cut must drop the emoji whole rather
    // than keep half of it.
    const std::string thirtyOne(31, 'x');
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    const std::vector<Case> cases = {
        {"items joined", {"A1", "B1", "C1", "C1"}, "", 1, 1, "NEST_A1-B1-C1-C1", "NEST_A1-B1-C1-C1.nc1"},
        {"first of two bars", {"A1", "B1"}, "", 1, 2, "NEST_A1-B1_B1", "NEST_A1-B1_B1.nc1"},
        {"second of two bars", {"C1", "C1"}, "", 2, 2, "NEST_C1-C1_B2", "NEST_C1-C1_B2.nc1"},
        {"cut to 32 units", five, "", 1, 1, "NEST_P1001-P1002-P1003-P1004-P10",
         "NEST_P1001-P1002-P1003-P1004-P10.nc1"},
        {"cut to 28 units", five, "", 1, 2, "NEST_P1001-P1002-P1003-P1004_B1",
         "NEST_P1001-P1002-P1003-P1004_B1.nc1"},
        {"short name of a second bar", {"P1006"}, "", 2, 2, "NEST_P1006_B2", "NEST_P1006_B2.nc1"},
        {"inner spaces removed", {"B 12", "C 3"}, "", 1, 1, "NEST_B12-C3", "NEST_B12-C3.nc1"},
        {"every kind of whitespace removed",
         {"B\xC2\xA0"
          "1\t2",
          "C\xE3\x80\x80"
          "3\xEF\xBB\xBF",
          "D\xE2\x80\xAF"
          "4"},
         "",
         1,
         1,
         "NEST_B12-C3-D4",
         "NEST_B12-C3-D4.nc1"},
        {"custom name kept as typed",
         {"A1"},
         "Poutre/Toit 2025 (rév. B)",
         1,
         1,
         "Poutre/Toit 2025 (rév. B)",
         "PoutreToit2025rvB.nc1"},
        {"custom name on two bars",
         {"A1"},
         "Poutre/Toit 2025 (rév. B)",
         2,
         2,
         "Poutre/Toit 2025 (rév. B)_B2",
         "PoutreToit2025rvB_B2.nc1"},
        {"custom name of accented letters only", {"A1"}, "ÉÉ", 1, 1, "ÉÉ", "barre_fusionnee.nc1"},
        {"32 characters on several bars",
         {"A1"},
         std::string(32, 'N'),
         1,
         3,
         std::string(28, 'N') + "_B1",
         std::string(28, 'N') + "_B1.nc1"},
        {"32 characters on one bar",
         {"A1"},
         std::string(33, 'N'),
         1,
         1,
         std::string(32, 'N'),
         std::string(32, 'N') + ".nc1"},
        {"the cut never splits a character", {"A1"}, thirtyOne + emoji, 1, 1, thirtyOne, thirtyOne + ".nc1"},
        {"a pair that fits whole",
         {"A1"},
         std::string(30, 'x') + emoji + "y",
         1,
         1,
         std::string(30, 'x') + emoji,
         std::string(30, 'x') + ".nc1"},
        {"the cut to 28 never splits a character",
         {"A1"},
         std::string(27, 'x') + emoji,
         2,
         2,
         std::string(27, 'x') + "_B2",
         std::string(27, 'x') + "_B2.nc1"},
        {"accents count one unit each",
         {"A1"},
         std::string(30, 'x') + "éèà",
         1,
         1,
         std::string(30, 'x') + "éè",
         std::string(30, 'x') + ".nc1"},
    };
    // The file name is derived from the computed name, not from the items, so each case checks
    // both steps in sequence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = barName(c.custom, barOf(c.items), c.b, c.count);
        EXPECT_EQ(name, c.want);
        EXPECT_EQ(barFileName(name), c.wantFile);
    }
}

// A custom name made only of whitespace falls back to the joined item names. A real name is
// trimmed of the whitespace around it and written into the header as is. Its file name still falls
// back, because ÉÉ has no ASCII letter.
TEST(RunMerge, CustomNameIsTrimmedAndSpacesOnlyFallBackToItemNames) {
    const auto entries = entriesOf({{"B 12", "1000", ""}, {"C 3", "500", ""}});
    EXPECT_EQ(run(entries, params(5), " \t\xC2\xA0 ").result->bars[0].name, "NEST_B12-C3");
    const MergeOutcome named = run(entries, params(5), "  ÉÉ\xE3\x80\x80");
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named.result->bars[0].name, "ÉÉ");
    EXPECT_EQ(named.result->bars[0].fileName, "barre_fusionnee.nc1");
    EXPECT_NE(named.result->bars[0].text.find("\r\n  ÉÉ\r\n"), std::string::npos);
}

// The NaN kerf and the profile mismatch are both reported in one string, kerf first. The profiles
// are listed in piece order.
TEST(RunMerge, PlanErrorsJoinedBySingleSpaces) {
    const auto entries = entriesOf({{"A1", "1000", ""}, {"Z9", "800", "", 1, "HEA200"}});
    expectFailure(
        run(entries, params(std::nan(""))),
        "Kerf invalide : entrez une valeur positive ou nulle. Profilés différents (L102X102X9.5, HEA200) : "
        "fusion refusée, même profilé requis.");
    // Errors win over an empty plan.
    expectFailure(run({}, params(-1)), "Kerf invalide : entrez une valeur positive ou nulle.");
}

// An empty list and a list of only unreadable files fail with the same sentence.
TEST(RunMerge, NothingReadableToMerge) {
    expectFailure(run({}, params(12.7)), "Aucune pièce lisible à fusionner.");
    // The unreadable-files warning is not part of a failed run.
    expectFailure(run({unreadable(1, "bad.nc1"), unreadable(2, "worse.nc1")}, params(12.7)),
                  "Aucune pièce lisible à fusionner.");
}

// The AK line of B2 gives an X but no Y. The error names the piece by its number in the run, by
// its name, and by the block.
TEST(RunMerge, PointLineErrorCarriesPieceContext) {
    const auto entries =
        entriesOf({{"A1", "1000", "BO\n  v 10 10 18\n"}, {"B2", "500", "AK\n  v 0 0\n  10\n"}});
    expectFailure(run(entries, params(12.7)), "pièce N° 2 (B2), bloc AK : ligne « 10 » sans coordonnée Y "
                                              "lisible (biseau, arc ou format inattendu).");
}

TEST(RunMerge, MicroJointRefusalOnSecondOfThreeBarsFailsTheWholeRun) {
    // Bar 1: D alone; bar 2: A then C, which has no outer contour; bar 3: E alone.
    const auto entries = entriesOf({{"D", "950", rectangle(950), 1, "L150", "150"},
                                    {"A", "500", rectangle(500), 1, "L150", "150"},
                                    {"C", "450", "BO\n  v 10 10 18\n", 1, "L150", "150"},
                                    {"E", "300", "", 1, "L150", "150"}});
    // Stock 1000 with kerf 10 puts D (950) alone, A and C together (500 + 10 + 450 = 960), and E
    // alone. C is refused as piece N° 3, its place in the whole run rather than its second place
    // in bar 2, and that one error is the whole outcome.
    const MergeOutcome out = run(entries, params(10, 1000, true, TabOptions{true, 5}));
    expectFailure(out, "Micro-joint impossible : contour AK absent sur la pièce N° 3.");
}

// One entry with qty 2 gives two copies of the 1000 x 150 rectangle with a 10 kerf. The bridge
// window is (150 − 5) / 2 = 72.5 up to 77.5, which puts the tab's corner at (1010, 72.5).
TEST(RunMerge, MicroJointsOnBarsOfSeveralPieces) {
    const auto entries = entriesOf({{"A", "1000", RECT_AK, 2, "L150", "150"}});
    const MergeOutcome out = run(entries, params(10, 0, false, TabOptions{true, 5}));
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_NE(out.result->bars[0].text.find("\r\n  1010.00  72.50  0.00\r\n"), std::string::npos);
    EXPECT_TRUE(out.result->tab.enabled);
    EXPECT_EQ(out.result->tab.width, 5);
}

// Warnings come in this order: unreadable files, unsupported blocks, holes already outside a
// piece, then the verification sentence. The unreadable entry placed first is not numbered, so H1
// stays piece N° 1. Its hole at X −20 lies outside the piece, hence both the source warning and a
// read-back that finds only 1 of its 2 holes.
TEST(RunMerge, WarningsInOrderWithVerificationSentenceLast) {
    auto entries = entriesOf(
        {{"H1", "1000", "BO\n  v -20 10 18\n  v 50 10 18\nSC\n  x\n"}, {"H2", "500", "BO\n  v 10 10 18\n"}});
    entries.insert(entries.begin(), unreadable(9, "bad.nc1"));
    const MergeOutcome out = run(entries, params(12.7));
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.warnings, (std::vector<std::string>{
                                "1 fichier(s) illisible(s), non compté(s) : bad.nc1",
                                "Blocs non pris en charge qui seront absents du fichier fusionné : SC. "
                                "Vérifiez ces opérations sur la machine.",
                                "pièce N° 1 (H1) : 1 trou(s) déjà hors de la pièce dans le fichier source.",
                                "La vérification a détecté des écarts : voir le détail sous chaque barre."}));
    EXPECT_EQ(out.okText,
              "✓ Fusion réussie : 1 barre(s), 2 pièce(s). Testez sur un bout de rebut avant production.");
    EXPECT_EQ(out.result->bars[0].check.warns,
              (std::vector<std::string>{"N° 1 (H1) : 2 trou(s) attendu(s), 1 trouvé(s) dans sa zone.",
                                        "1 trou(s) hors de toute pièce."}));
}

// The grade of G2 is swapped in its text and the Piece is reparsed, so content and parsed agree.
// The warning lists the grades in piece order, and the read-back header carries the first one.
TEST(RunMerge, GradesOfOneBarNamedAndTheHeaderTakesTheFirst) {
    auto entries = entriesOf({{"G1", "1000", ""}, {"G2", "500", ""}});
    std::string second = entries[1].content;
    second.replace(second.find("S355"), 4, "S235JR");
    entries[1].content = second;
    entries[1].parsed = std::make_shared<const Piece>(parseNc1(entries[1].name, second));
    const MergeOutcome out = run(entries, params(12.7));
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.warnings,
              std::vector<std::string>{"Nuances différentes (S355, S235JR) : chaque barre prend la "
                                       "nuance de sa première pièce."});
    EXPECT_EQ(out.result->bars[0].check.parsed.material, "S355");
}

TEST(RunMerge, NameStartingWithCommentMarkIsCaughtByTheReadBack) {
    // The typed name is written as is; the header then reads back one line off.
    const auto entries = entriesOf({{"A1", "1000", "BO\n  v 10 10 18\n"}, {"B2", "500", ""}});
    // The name is kept as typed, and only its file name loses the asterisks. The read-back finds
    // 102 where the length of 1000 + 12.7 + 500 = 1512.70 mm should be, so the run succeeds with a
    // check warning.
    const MergeOutcome shifted = run(entries, params(12.7), "**Toit");
    ASSERT_TRUE(shifted.ok()) << shifted.error;
    EXPECT_EQ(shifted.result->bars[0].name, "**Toit");
    EXPECT_EQ(shifted.result->bars[0].fileName, "Toit.nc1");
    EXPECT_EQ(shifted.result->bars[0].check.warns,
              std::vector<std::string>{"Longueur d'entête (102) différente du calcul (1512.70)."});
    EXPECT_EQ(
        shifted.warnings,
        std::vector<std::string>{"La vérification a détecté des écarts : voir le détail sous chaque barre."});

    // When the value read in place of the length is no length, the whole run fails.
    const auto flat = entriesOf({{"A1", "1000", "", 1, "FL", "plat"}, {"B2", "500", "", 1, "FL"}});
    expectFailure(run(flat, params(12.7), "**Toit"),
                  "Toit.nc1 : longueur illisible dans l'entête (« plat »)");
}

TEST(RunMerge, LineBreakInsideATypedNameIsCaughtByTheReadBack) {
    // The name field of the window holds one line, but a scripted name may carry a line
    // break: the header then reads back one line down and the run refuses.
    const auto entries = entriesOf({{"A1", "1000", ""}});
    // The line break is dropped from the file name, giving AB.nc1, and the shifted read-back meets
    // "L" where a length belongs.
    expectFailure(run(entries, params(12.7), "A\r\nB"), "AB.nc1 : longueur illisible dans l'entête (« L »)");
}

// Stock 1000 with auto-split and no kerf puts each 1000 mm piece on its own bar. The clock is
// still read only once for the whole run, and that value becomes the result's date.
TEST(RunMerge, DateReadFromTheClockOnceAtTheEnd) {
    const auto entries = entriesOf({{"A", "1000", ""}, {"B", "1000", ""}});
    int calls = 0;
    const MergeOutcome out = runMerge(entries, params(0, 1000, true), "", Unit::Mm, [&] {
        ++calls;
        return WHEN;
    });
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.result->bars.size(), 2u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out.result->date, WHEN);
}

} // namespace
} // namespace korvane
