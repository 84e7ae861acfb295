// Read-back verification: header length and holes counted per piece zone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <core/bar/verify.h>
#include <core/bar/writer.h>
#include <core/error.h>
#include <core/nc1/piece.h>
#include <core/nc1/reader.h>
#include "support/bar_layout.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using test::layOut;

// Builds one piece's NC1 text: an ST header with posName in it, the length, then dim1 on the next
// line, then fixed profile values, the body and EN. dim1 is what a reader that is one line off
// takes for the length.
std::string pieceText(std::string_view posName, std::string_view length, std::string_view body,
                      std::string_view dim1 = "102.00") {
    return "ST\n  1001\n  D-10\n  1\n  " + std::string(posName) + "\n  S355\n  1\n  L102X102X9.5\n  L\n  " +
           std::string(length) + "\n  " + std::string(dim1) +
           "\n  102.00\n  9.50\n  9.50\n  13.00\n  14.60\n  0.401\n  0\n  0\n  0\n  0\n" + std::string(body) +
           "EN\n";
}

std::shared_ptr<const Piece> piece(std::string_view name, std::string_view length, std::string_view body,
                                   std::string_view dim1 = "102.00") {
    // The file name is the piece name plus ".nc1".
    return std::make_shared<const Piece>(
        parseNc1(std::string(name) + ".nc1", pieceText(name, length, body, dim1)));
}

// Builds a BO block with one hole line per X; std::to_string prints six decimals, followed by the
// 's' suffix and fixed Y and diameter values.
std::string holes(std::initializer_list<double> xs) {
    std::string out = "BO\n";
    for (double x : xs)
        out += "  v " + std::to_string(x) + "s 50.00 22.00\n";
    return out;
}

// The bar text is built under the given name, but it is always verified as "BARRE1.nc1"; the name
// only changes the built header.
BarCheck buildAndVerify(const Bar& bar, double kerf, std::string_view name = "BARRE1", Unit unit = Unit::Mm) {
    const BuiltBar built = buildBar(bar, kerf, name, TabOptions{});
    return verifyBar("BARRE1.nc1", built.text, bar.total, bar.items, unit);
}

TEST(VerifyBar, HolesOutsideTheirPieceInTheKerf) {
    // With a 12.7 kerf, A1 covers 0 to 500, C3 512.7 to 812.7 and B2 825.4 to 1575.9. So C3's -1,
    // 310 and 150 land at 511.70, 822.70 and 662.70, and B2's 50 lands at 875.40.
    const Bar bar = layOut({piece("A1", "500", holes({100, 400})), piece("C3", "300", holes({-1, 310, 150})),
                            piece("B2", "750.5", holes({50}))},
                           12.7);
    const BuiltBar built = buildBar(bar, 12.7, "BARRE1", TabOptions{});
    ASSERT_EQ(built.warnings,
              std::vector<std::string>{
                  "pièce N° 2 (C3) : 2 trou(s) déjà hors de la pièce dans le fichier source."});
    for (std::string_view x : {"100.00s", "400.00s", "511.70s", "822.70s", "662.70s", "875.40s"})
        EXPECT_NE(built.text.find(x), std::string::npos) << x;

    const BarCheck check = verifyBar("BARRE1.nc1", built.text, bar.total, bar.items, Unit::Mm);
    // Only C3's hole at 150 falls within 0.5 mm of its zone; the two others sit in the kerf, so
    // they belong to no piece.
    EXPECT_EQ(check.warns,
              (std::vector<std::string>{"N° 2 (C3) : 3 trou(s) attendu(s), 1 trouvé(s) dans sa zone.",
                                        "2 trou(s) hors de toute pièce."}));
    // Composed even when findings hide it.
    EXPECT_EQ(check.ok,
              "✓ Fichier relu : 6 trou(s), chacun dans la zone de sa pièce ; longueur 1575.90 mm conforme.");
    EXPECT_EQ(check.parsed.pos_name, "BARRE1");
}

TEST(VerifyBar, KerfZeroHoleJustAfterAStartCountsForThePieceBefore) {
    // With no kerf, B2's hole at 0.3 lands at 500.3, inside A1's zone (up to 500.5). A1 is checked
    // first, so it gets the hole.
    const Bar bar = layOut({piece("A1", "500", holes({100, 400})), piece("B2", "750.5", holes({0.3}))}, 0);
    EXPECT_EQ(buildAndVerify(bar, 0).warns,
              (std::vector<std::string>{"N° 1 (A1) : 2 trou(s) attendu(s), 3 trouvé(s) dans sa zone.",
                                        "N° 2 (B2) : 1 trou(s) attendu(s), 0 trouvé(s) dans sa zone."}));

    // Zones touch with a kerf of 1 mm: a hole on the shared end counts for the earlier piece.
    const Bar touching = layOut({piece("A1", "500", holes({100})), piece("B2", "300", holes({-0.5}))}, 1);
    EXPECT_EQ(buildAndVerify(touching, 1).warns,
              (std::vector<std::string>{"N° 1 (A1) : 1 trou(s) attendu(s), 2 trouvé(s) dans sa zone.",
                                        "N° 2 (B2) : 1 trou(s) attendu(s), 0 trouvé(s) dans sa zone."}));
}

// Each bar here must verify with no warning; the ok line states the hole count and the total
// length.
TEST(VerifyBar, BarsInOrder) {
    struct Case {
        std::string_view name;
        std::vector<std::shared_ptr<const Piece>> pieces;
        double kerf;
        std::string ok;
    };
    const std::vector<Case> cases = {
        {"holes 0.5 mm outside still count for their piece",
         {piece("A1", "500", holes({-0.5, 500.5})), piece("B2", "300", holes({-0.5, 300.5}))},
         12.7,
         "✓ Fichier relu : 4 trou(s), chacun dans la zone de sa pièce ; longueur 812.70 mm conforme."},
        {"kerf of 1 mm: zones touch",
         {piece("A1", "500", holes({500.5})), piece("B2", "300", holes({-0.49}))},
         1,
         "✓ Fichier relu : 2 trou(s), chacun dans la zone de sa pièce ; longueur 801.00 mm conforme."},
        {"no holes at all",
         {piece("A1", "500", "AK\n  v 0 0\n"), piece("B2", "300", "")},
         12.7,
         "✓ Fichier relu : 0 trou(s), chacun dans la zone de sa pièce ; longueur 812.70 mm conforme."},
        {"two BO blocks in one piece",
         {piece("A1", "500", holes({1, 2}) + "SI\n  v 3 3 0 0 A\n" + holes({3}))},
         0,
         "✓ Fichier relu : 3 trou(s), chacun dans la zone de sa pièce ; longueur 500.00 mm conforme."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BarCheck check = buildAndVerify(layOut(c.pieces, c.kerf), c.kerf);
        // front() is only evaluated when the expectation fails, so there is a warning to show.
        EXPECT_TRUE(check.warns.empty()) << check.warns.front();
        EXPECT_EQ(check.ok, c.ok);
    }
}

TEST(VerifyBar, ImperialSuccessLine) {
    // 3000 + 3096 = 6096 mm, exactly 240 inches, so the imperial line reads 20' 0".
    const Bar bar = layOut({piece("A1", "3000", holes({10})), piece("B2", "3096", "")}, 0);
    ASSERT_EQ(bar.total, 6096);
    EXPECT_EQ(buildAndVerify(bar, 0, "B", Unit::Imp).ok,
              "✓ Fichier relu : 1 trou(s), chacun dans la zone de sa pièce ; longueur 20' 0\" conforme.");
}

TEST(VerifyBar, OrphanBeyondTheBar) {
    // The hole at 900 lies beyond the 500 mm bar, outside every zone.
    const Bar bar = layOut({piece("A1", "500", holes({100, 900}))}, 0);
    EXPECT_EQ(buildAndVerify(bar, 0).warns,
              (std::vector<std::string>{"N° 1 (A1) : 2 trou(s) attendu(s), 1 trouvé(s) dans sa zone.",
                                        "1 trou(s) hors de toute pièce."}));
}

// Contour (AK, IK) and marking (SI, PU, KO) points are checked against the same zones. Each kind
// gets its own summary line, after the hole findings.
TEST(VerifyBar, ContourAndMarkingPointsOutsideEveryPiece) {
    const std::string rect500 = "AK\n  v 500 100 0\n  0 100 0\n  0 0 0\n  500 0 0\n  500 100 0\n";
    const std::string rect300 = "AK\n  v 300 100 0\n  0 100 0\n  0 0 0\n  300 0 0\n  300 100 0\n";
    struct Case {
        std::string_view name;
        std::vector<std::shared_ptr<const Piece>> pieces;
        double kerf;
        TabOptions tabs;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"a contour point millions of millimetres away, as in a real file",
         {piece("A1", "500", "AK\n  v 0 0 0\n  367253235.34 0 0\n  500 100 0\n  0 0 0\n")},
         0,
         {},
         {"1 point(s) de contour hors de toute pièce."}},
        {"inner contour and outer contour points in the kerf, 0.5 mm out still in",
         {piece("A1", "500", "AK\n  v 500.5 0 0\n  505 0 0\n  0 0 0\nIK\n  v 506 10 0\n  -0.5 10 0\n"),
          piece("B2", "300", "IK\n  v -1 10 0\n  300.51 10 0\n")},
         12.7,
         {},
         {"4 point(s) de contour hors de toute pièce."}},
        {"markings of every kind, after the holes' findings",
         {piece("A1", "500",
                holes({900}) + "SI\n  v -3 10 0 0 A\nPU\n  v 250 10\nKO\n  v 600 10\n  v 499 10\n")},
         0,
         {},
         {"N° 1 (A1) : 1 trou(s) attendu(s), 0 trouvé(s) dans sa zone.", "1 trou(s) hors de toute pièce.",
          "2 point(s) de marquage hors de toute pièce."}},
        {"micro-joint tabs reach the next piece, no further",
         {piece("A1", "500", rect500), piece("B2", "300", rect300), piece("C3", "300", rect300)},
         12.7,
         {true, 5},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bar bar = layOut(c.pieces, c.kerf);
        const BuiltBar built = buildBar(bar, c.kerf, "BARRE1", c.tabs);
        EXPECT_EQ(verifyBar("BARRE1.nc1", built.text, bar.total, bar.items, Unit::Mm).warns, c.want);
    }
}

TEST(VerifyBar, NameTakenForACommentShiftsTheHeader) {
    // The name line reads back as a comment: the ninth value is then the leg width.
    const Bar bar = layOut({piece("A1", "500", holes({100})), piece("B2", "300", holes({100}))}, 12.7);
    // A name starting with "**" reads back as a comment, so the reader takes dim1 (102) for the
    // length. It warns about the gap from 812.70, and the ok line shows the header value.
    const BarCheck check = buildAndVerify(bar, 12.7, "** Toiture");
    EXPECT_EQ(check.warns,
              std::vector<std::string>{"Longueur d'entête (102) différente du calcul (812.70)."});
    EXPECT_EQ(check.ok,
              "✓ Fichier relu : 2 trou(s), chacun dans la zone de sa pièce ; longueur 102.00 mm conforme.");

    // A leg width that is no length makes the read-back itself fail.
    const Bar flat = layOut({piece("A1", "500", holes({100}), "0")}, 0);
    EXPECT_THROW_MSG(buildAndVerify(flat, 0, "**A"), Error,
                     "BARRE1.nc1 : longueur illisible dans l'entête (« 0 »)");
}

TEST(VerifyBar, UnreadableHoleLineFails) {
    const Bar bar = layOut({piece("A1", "500", holes({100}))}, 0);
    std::string text = buildBar(bar, 0, "X", TabOptions{}).text;
    // Replaces the 11 characters "  v 100.00s" with an exponent form that the hole reader rejects,
    // so verifyBar throws.
    text.replace(text.find("  v 100.00s"), 11, "  v 1e2s");
    EXPECT_THROW_MSG(verifyBar("X.nc1", text, bar.total, bar.items, Unit::Mm), Error,
                     "vérification : ligne illisible « v 1e2s 50.00 22.00 » (coordonnée X introuvable). "
                     "Fusion bloquée pour éviter une pièce mal usinée.");
}

TEST(VerifyBar, ItemsOutOfBarOrderStillCountForTheFirstZoneInOrder) {
    // Items handed over in another order than along the bar: the first listed zone that
    // holds a hole gets it.
    const auto a = piece("A1", "500", holes({100}));
    const auto b = piece("B2", "500", holes({100}));
    // Swapping the items leaves B2's zone (499.5 to 1000.5) listed before A1's (-0.5 to 500.5).
    Bar bar = layOut({a, b}, 0);
    std::swap(bar.items[0], bar.items[1]);
    // The text comes from the unswapped layout, so it holds holes at 100 and 600.
    const std::string text = buildBar(layOut({a, b}, 0), 0, "X", TabOptions{}).text;
    // Zones: B2 499.5 to 1000.5 first, then A1 -0.5 to 500.5.
    EXPECT_TRUE(verifyBar("X.nc1", text, bar.total, bar.items, Unit::Mm).warns.empty());
    // Widening B2's zone to 0 to 1000 lets it claim both holes because it is tried first, and the
    // warnings follow the item order.
    bar.items[0].start = 0;
    bar.items[0].end = 1000;
    EXPECT_EQ(verifyBar("X.nc1", text, bar.total, bar.items, Unit::Mm).warns,
              (std::vector<std::string>{"N° 2 (B2) : 1 trou(s) attendu(s), 2 trouvé(s) dans sa zone.",
                                        "N° 1 (A1) : 1 trou(s) attendu(s), 0 trouvé(s) dans sa zone."}));
}

} // namespace
} // namespace korvane
