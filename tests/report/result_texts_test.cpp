/*
 * Checks barSummary and verificationLines. barSummary writes a bar's length, kerf and piece count,
 * then one line per piece in millimetres or feet-inches. verificationLines turns a BarCheck into
 * either its success line or a warning list.
 */
#include <report/result_texts.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace korvane;

PlanItem item(int num, std::string name, int copy, double length, double start) {
    PlanItem it;
    it.num = num;
    it.name = std::move(name);
    it.copy = copy;
    it.length = length;
    it.start = start;
    it.end = start + length;
    return it;
}

MergedBar bar() {
    MergedBar b;
    // Each item's end is its start plus its length. Numbers 7, 12 and 100 exercise the "N°"
    // column's padding to two characters, and copy 2 adds "(copie 2)".
    b.items = {item(7, "A1", 1, 500, 0), item(12, "A1", 2, 500, 512.7), item(100, "B 2", 1, 5070.6, 1025.4)};
    b.total = 6096;
    return b;
}

TEST(BarSummary, MillimetresAndFeetInches) {
    // The kerf prints as given, 12.7 or 0, without fixed decimals.
    EXPECT_EQ(barSummary(bar(), 12.7, Unit::Mm), "Longueur totale : 6096.00 mm (20' 0\")\n"
                                                 "Kerf/espacement : 12.7 mm, 3 pièce(s) sur la barre\n"
                                                 "\n"
                                                 "N°  7  A1  |  500.00 mm  |  début à 0.00 mm\n"
                                                 "N° 12  A1 (copie 2)  |  500.00 mm  |  début à 512.70 mm\n"
                                                 "N° 100  B 2  |  5070.60 mm  |  début à 1025.40 mm\n");
    // The first line stays in millimetres; the piece lines follow the display unit.
    EXPECT_EQ(barSummary(bar(), 0, Unit::Imp),
              "Longueur totale : 6096.00 mm (20' 0\")\n"
              "Kerf/espacement : 0 mm, 3 pièce(s) sur la barre\n"
              "\n"
              "N°  7  A1  |  1' 7-11/16\"  |  début à 0' 0\"\n"
              "N° 12  A1 (copie 2)  |  1' 7-11/16\"  |  début à 1' 8-3/16\"\n"
              "N° 100  B 2  |  16' 7-5/8\"  |  début à 3' 4-3/8\"\n");
}

TEST(VerificationLines, FindingsAsAListEvenASingleOneOtherwiseTheSuccessLine) {
    BarCheck check;
    check.ok = "✓ Fichier relu : 0 trou(s), chacun dans la zone de sa pièce ; longueur 6096.00 mm conforme.";
    EXPECT_EQ(verificationLines(check), std::vector<std::string>{check.ok});
    check.warns = {"1 trou(s) hors de toute pièce."};
    // Any warning, even a single one, replaces the success line with a "⚠ Vérification :" heading
    // and one bullet per warning.
    EXPECT_EQ(verificationLines(check),
              (std::vector<std::string>{"⚠ Vérification :", "• 1 trou(s) hors de toute pièce."}));
}

} // namespace
