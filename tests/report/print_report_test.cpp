/*
 * Checks that printReportContent turns a MergeResult and a preformatted date into the printed
 * report's texts, and that csvReportName builds a dated file name. The texts checked are the
 * title, date, a parameter line and counts, plus a heading, a length line and table rows for each
 * bar. Each test starts from the twoBars fixture, changes one input, and compares the exact
 * strings. The inputs changed are the stock length, the micro-joint options, the optimised flag,
 * the stock offers or each bar's stock. Any change in wording or rounding therefore shows up here.
 */
#include <report/print_report.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/merge_fixtures.h"

namespace {

using namespace korvane;
using namespace std::chrono;

// Two bars of three and two pieces; the second is longer than a 6096 mm stock bar and its
// read-back found a difference.
MergeResult twoBars(double stock) {
    MergeResult r = korvane::test::twoBarResult(stock);
    // Only the presence of a warning matters: a non-empty warns list turns the second bar's
    // verification into "écarts détectés", while the first bar, with none, stays "conforme".
    r.bars[1].check.warns = {"Longueur d'en-tête incorrecte"};
    return r;
}

TEST(PrintReport, TwoBarsWithStockAndMicroJoints) {
    MergeResult r = twoBars(6096);
    // TabOptions{true, 5} switches micro-joints on at 5 mm, which appends "Micro-joint 5 mm" after
    // the stock part of the parameter line.
    r.tab = TabOptions{true, 5};
    const PrintReportContent report = printReportContent(r, "2024-03-01 14 h 05");

    EXPECT_EQ(report.title, "Rapport de Korvane");
    EXPECT_EQ(report.date, "2024-03-01 14 h 05");
    EXPECT_EQ(report.params,
              "Profilé : HEA200 | Matériau : S355 | Kerf : 12.7 mm | Barre en stock : 6096 mm (20' 0\") | "
              "Micro-joint 5 mm");
    EXPECT_EQ(report.counts, "2 barre(s), 5 pièce(s)");
    ASSERT_EQ(report.bars.size(), 2u);

    EXPECT_EQ(report.bars[0].heading, "Barre 1 : NEST_A1_B1.nc1");
    // Waste is stock minus total, 6096 − 1325.40 = 4770.60, and its share 4770.60 / 6096 ≈ 78.26 %
    // prints with one decimal as 78.3 %.
    EXPECT_EQ(report.bars[0].lengthLine,
              "Longueur 1325.40 mm (4' 4-3/16\") | chute 4770.60 mm (78.3 %) | Vérification : conforme");
    // Starts step by piece length plus the 12.7 mm kerf: 0, then 500 + 12.7 = 512.70, then 812.70
    // + 12.7 = 825.40. A second copy of a piece is named "(copie 2)", and the check column stays
    // empty.
    const std::vector<PrintRow> rows1{
        {"1", "A1", "a.nc1", "500.00", "1' 7-11/16\"", "0.00", "500.00", ""},
        {"2", "B1", "b.nc1", "300.00", "0' 11-13/16\"", "512.70", "812.70", ""},
        {"3", "A1 (copie 2)", "a.nc1", "500.00", "1' 7-11/16\"", "825.40", "1325.40", ""},
    };
    EXPECT_EQ(report.bars[0].rows, rows1);

    // Longer than the stock bar: no negative waste; a read-back difference is named.
    EXPECT_EQ(report.bars[1].heading, "Barre 2 : NEST_C_D.nc1");
    EXPECT_EQ(report.bars[1].lengthLine,
              "Longueur 7012.70 mm (23' 1/16\") | chute 0.00 mm (0.0 %) | Vérification : écarts détectés");
    ASSERT_EQ(report.bars[1].rows.size(), 2u);
    // Row numbers run on across bars: bar 1 holds pieces 1 to 3, so the second row of bar 2 is
    // piece 5. Column 6 is the "Fin (mm)" end, equal to the bar's 7012.70 mm length.
    EXPECT_EQ(report.bars[1].rows[1][0], "5");
    EXPECT_EQ(report.bars[1].rows[1][6], "7012.70");

    // The header has eight columns, the same count as each PrintRow above, with "✓" as the last,
    // verification column.
    const PrintRow header{"N°",         "Pièce",    "Fichier", "Longueur (mm)", "Longueur (pi-po)",
                          "Début (mm)", "Fin (mm)", "✓"};
    EXPECT_EQ(PRINT_TABLE_HEADER, header);
}

// A stock of 0 means no stock length: the parameter line stops at the kerf, and the length line
// drops its waste part, keeping only the length and the verification.
TEST(PrintReport, WithoutStockNeitherStockNorWastePart) {
    const PrintReportContent report = printReportContent(twoBars(0), "x");
    EXPECT_EQ(report.params, "Profilé : HEA200 | Matériau : S355 | Kerf : 12.7 mm");
    EXPECT_EQ(report.bars[0].lengthLine, "Longueur 1325.40 mm (4' 4-3/16\") | Vérification : conforme");
}

TEST(PrintReport, OptimisedDistributionIsNamedLast) {
    MergeResult r = twoBars(6096);
    r.tab = TabOptions{true, 5};
    // The optimised flag adds "Répartition optimisée" after every other parameter, micro-joints
    // included.
    r.optimised = true;
    EXPECT_EQ(printReportContent(r, "x").params,
              "Profilé : HEA200 | Matériau : S355 | Kerf : 12.7 mm | Barre en stock : 6096 mm (20' 0\") | "
              "Micro-joint 5 mm | Répartition optimisée");
}

TEST(PrintReport, StockListNamedAndEachBarHeadedWithItsStock) {
    struct Case {
        std::string_view name;
        std::vector<StockOffer> offers;
        std::string_view stockPart;
    };
    // Offers read as {length, count, remnant}. A count of −1 prints no "× n", new lengths come
    // before remnants, and when only remnants are offered their label opens the part with a
    // capital letter. The 2500.5 mm remnant keeps its decimal.
    const Case cases[] = {
        {"new lengths and remnants",
         {{12000, -1, false}, {6000, -1, false}, {3500, 2, true}},
         "Barres en stock : 12000 mm, 6000 mm ; restes de barre : 3500 mm × 2"},
        {"a limited new length",
         {{12000, 5, false}, {6000, -1, false}},
         "Barres en stock : 12000 mm × 5, 6000 mm"},
        {"remnants only",
         {{4000, 1, true}, {2500.5, 3, true}},
         "Restes de barre : 4000 mm × 1, 2500.5 mm × 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MergeResult r = twoBars(12000);
        // With offers set, the parameter line lists them instead of naming the single 12000 mm
        // stock passed to twoBars.
        r.offers = c.offers;
        r.optimised = true;
        // Each bar's own stock and remnant flag choose its heading suffix. The waste then follows
        // that stock: 1500 − 1325.40 = 174.60, and 174.60 / 1500 = 11.64 %, printed as 11.6 %.
        r.bars[0].stock = 1500;
        r.bars[0].remnant = true;
        r.bars[1].stock = 12000;
        const PrintReportContent report = printReportContent(r, "x");
        EXPECT_EQ(report.params, "Profilé : HEA200 | Matériau : S355 | Kerf : 12.7 mm | " +
                                     std::string(c.stockPart) + " | Répartition optimisée");
        EXPECT_EQ(report.bars[0].heading, "Barre 1 : NEST_A1_B1.nc1 (reste de barre de 1500 mm)");
        EXPECT_EQ(report.bars[1].heading, "Barre 2 : NEST_C_D.nc1 (barre de 12000 mm)");
        // The waste of the first bar is counted against its 1500 mm remnant, not the 12 m bar.
        EXPECT_NE(report.bars[0].lengthLine.find(" | chute 174.60 mm (11.6 %)"), std::string::npos)
            << report.bars[0].lengthLine;
    }
}

// Markup characters and quotes pass through unescaped in both the piece name and the file name,
// and an empty date string is accepted.
TEST(PrintReport, TextsAreKeptAsHeld) {
    // The report is drawn as plain text: markup characters stay what they are.
    MergeResult r = twoBars(0);
    r.bars[0].items[0].name = "<b>A&1</b>";
    r.bars[0].fileName = "A'\"B.nc1";
    const PrintReportContent report = printReportContent(r, "");
    EXPECT_EQ(report.bars[0].rows[0][1], "<b>A&1</b>");
    EXPECT_EQ(report.bars[0].heading, "Barre 1 : A'\"B.nc1");
}

// csvReportName keeps only the UTC calendar date of the time point, so the local time zone never
// moves the day in the file name.
TEST(CsvReportName, CalendarDateInUtc) {
    struct Case {
        const char* name;
        sys_time<milliseconds> date;
        const char* want;
    };
    const Case cases[] = {
        // 23:30 on 29 February in Montréal (UTC−5) is already 1 March in UTC.
        {"evening west of UTC", sys_days{2024y / 3 / 1} + 4h + 30min, "rapport_fusion_2024-03-01.csv"},
        {"last millisecond of a day", sys_days{2023y / 12 / 31} + 24h - 1ms, "rapport_fusion_2023-12-31.csv"},
        {"midnight", sys_days{2024y / 1 / 1}, "rapport_fusion_2024-01-01.csv"},
        {"before 1970", sys_days{1969y / 12 / 31} + 23h, "rapport_fusion_1969-12-31.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The millisecond time points are cast to system_clock's duration to form a system_clock
        // time point. The 1969 case shows that a time before the epoch still lands on its own day.
        EXPECT_EQ(csvReportName(time_point_cast<system_clock::duration>(c.date)), c.want);
    }
}

} // namespace
