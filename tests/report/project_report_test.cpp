// The reports of a project and the purchase list: rows per group and stock length, sums
// and weights, the CSV texts byte for byte, and the printed report's first page and sections.

#include <report/csv_report.h>
#include <report/print_report.h>
#include <report/project_preview.h>
#include <report/project_result.h>
#include <report/purchase.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/merge_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace korvane;

// Only profile, material and weight per length are filled, and the weight stays text. A weight of
// "42.3" or "7.85kg" reads as a number, while "" or "n/a" leave the weight unknown.
std::shared_ptr<const Piece> steel(std::string profile, std::string material, std::string weight) {
    auto p = std::make_shared<Piece>();
    p->profile = std::move(profile);
    p->material = std::move(material);
    p->weight_len = std::move(weight);
    return p;
}

// A bar of one piece of `total` mm, cut from `stock` (0: the result's) new or a remnant.
MergedBar barOf(const std::shared_ptr<const Piece>& src, double total, double stock = 0, bool remnant = false,
                std::string fileName = "B.nc1") {
    MergedBar b;
    // The single piece starts at 0 and is `total` mm long, so the bar's total equals that piece,
    // and every bar built here counts as one piece.
    b.items = {test::item(1, "P", 1, "p.nc1", total, 0, src)};
    b.total = total;
    // A stock of 0 makes the bar fall back to the result's stock length, which is why the IPE100
    // bars show up at 6096 mm in the purchase list and the CSV.
    b.stock = stock;
    b.remnant = remnant;
    b.fileName = std::move(fileName);
    return b;
}

GroupResult groupOf(std::string profile, std::string material, std::string folder, MergeResult r) {
    GroupResult g;
    g.profile = std::move(profile);
    g.material = std::move(material);
    // The label joins profile and material with a space; group headers and verification warnings
    // are prefixed with it, as in "IPE100 S235, barre 2".
    g.label = g.profile + " " + g.material;
    g.folder = std::move(folder);
    g.result = std::move(r);
    return g;
}

// HEA200 S355 (42.3 kg/m) on a stock list; IPE100 S235 (no weight given) on one 6096 mm length.
ProjectResult project() {
    const auto hea = steel("HEA200", "S355", "42.3");
    MergeResult a;
    a.kerf = 12.7;
    a.stock = 12000;
    // Against their own stock bars these leave 500, 1000, 1000, 100 and 1500 mm; bars 1 and 5 are
    // cut from 3500 mm remnants.
    a.bars = {barOf(hea, 3000, 3500, true, "R.nc1"), barOf(hea, 11000, 12000), barOf(hea, 5000, 6000),
              barOf(hea, 11900, 12000), barOf(hea, 2000, 3500, true)};
    MergeResult b;
    b.kerf = 12.7;
    b.stock = 6096;
    const auto ipe = steel("IPE100", "S235", "");
    // These two bars have no stock of their own and take the result's 6096 mm, leaving 96 and 2096
    // mm.
    b.bars = {barOf(ipe, 6000), barOf(ipe, 4000)};
    ProjectResult p;
    p.groups = {groupOf("HEA200", "S355", "HEA200_S355", a), groupOf("IPE100", "S235", "IPE100_S235", b)};
    return p;
}

// The purchase list groups the project's bars by profile and stock length. Only new bars add
// metres and weight; remnants are counted in their own column.
TEST(PurchaseList, PerGroupAndStockLengthWithSumsAndWeights) {
    const PurchaseList list = purchaseList(project());
    struct Row {
        std::string profile;
        double length;
        std::int64_t news;
        std::int64_t remnants;
        double metres;
        double kg; // NaN: unknown
    };
    // Lengths within a profile are expected longest first. Weight is kg per metre times metres,
    // 42.3 × 24 = 1015.2, and 12.192 m is 2 × 6096 mm.
    const Row want[] = {
        {"HEA200", 12000, 2, 0, 24, 42.3 * 24},
        {"HEA200", 6000, 1, 0, 6, 42.3 * 6},
        {"HEA200", 3500, 0, 2, 0, 0}, // remnants are not bought
        {"IPE100", 6096, 2, 0, 12.192, NAN},
    };
    ASSERT_EQ(list.rows.size(), std::size(want));
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.rows[i].profile, want[i].profile);
        EXPECT_EQ(list.rows[i].length, want[i].length);
        EXPECT_EQ(list.rows[i].newBars, want[i].news);
        EXPECT_EQ(list.rows[i].remnants, want[i].remnants);
        EXPECT_DOUBLE_EQ(list.rows[i].metres, want[i].metres);
        if (std::isnan(want[i].kg))
            EXPECT_TRUE(std::isnan(list.rows[i].kg));
        else
            EXPECT_DOUBLE_EQ(list.rows[i].kg, want[i].kg);
    }
    // Totals sum the rows: 2 + 1 + 2 = 5 new bars and 24 + 6 + 12.192 = 42.192 m.
    EXPECT_EQ(list.newBars, 5);
    EXPECT_EQ(list.remnants, 2);
    EXPECT_DOUBLE_EQ(list.metres, 42.192);
    EXPECT_TRUE(std::isnan(list.kg)); // IPE100's weight is unknown: no total weight

    // The CSV uses ";" separators, decimal commas and "\r\n" line ends, with none after the total
    // line. Lengths get two decimals, metres three and kg one. An unknown weight leaves its cell
    // empty, both in its row and in the total.
    EXPECT_EQ(purchaseCsv(list),
              "\xEF\xBB\xBF"
              "Profilé;Nuance;Longueur (mm);Barres neuves;Chutes utilisées;Longueur totale (m);"
              "Poids (kg)\r\n"
              "HEA200;S355;12000,00;2;0;24,000;1015,2\r\n"
              "HEA200;S355;6000,00;1;0;6,000;253,8\r\n"
              "HEA200;S355;3500,00;0;2;0,000;0,0\r\n"
              "IPE100;S235;6096,00;2;0;12,192;\r\n"
              "Total;;;5;2;42,192;");
}

// purchaseList also takes a single MergeResult. Only the rows after the header are compared, the
// header being cut off at the first "\r\n".
TEST(PurchaseList, OneProfileRunsToo) {
    struct Case {
        const char* name;
        double resultStock;
        std::vector<double> totals;
        std::string weight;
        std::string csvRows;
    };
    // With one stock length, 7.85 × 12.192 ≈ 95.71 prints 95,7. Without one, each bar is bought at
    // its own length, longest first: 7.85 × 1.1254 ≈ 8.83 gives 8,8, 7.85 × 0.8127 ≈ 6.38 gives
    // 6,4, and the 1.938 m total weighs 15,2.
    const Case cases[] = {
        {"one stock length",
         6096,
         {6000, 3000},
         "7.85",
         "PL10*100;S355;6096,00;2;0;12,192;95,7\r\nTotal;;;2;0;12,192;95,7"},
        {"no stock length: a bar of each bar's length",
         0,
         {812.7, 1125.4},
         "7.85",
         "PL10*100;S355;1125,40;1;0;1,125;8,8\r\nPL10*100;S355;812,70;1;0;0,813;6,4\r\n"
         "Total;;;2;0;1,938;15,2"},
        {"a weight that is no number",
         6096,
         {6000},
         "n/a",
         "PL10*100;S355;6096,00;1;0;6,096;\r\nTotal;;;1;0;6,096;"},
        {"a weight written with units reads as its number",
         6096,
         {6000},
         "7.85kg",
         "PL10*100;S355;6096,00;1;0;6,096;47,9\r\nTotal;;;1;0;6,096;47,9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plate = steel("PL10*100", "S355", c.weight);
        MergeResult r;
        r.stock = c.resultStock;
        for (double t : c.totals)
            r.bars.push_back(barOf(plate, t));
        const std::string csv = purchaseCsv(purchaseList(r));
        EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), c.csvRows);
    }
}

TEST(ProjectReports, CsvWithGradeAndGroupColumns) {
    const std::string csv = csvReport(project());
    // The header ends with Nuance and Groupe after the per-piece columns, and the Groupe column
    // holds the group's folder name rather than its label.
    EXPECT_EQ(
        csv.substr(0, csv.find("\r\n")),
        "\xEF\xBB\xBF"
        "Barre;Fichier barre;N°;Pièce;Copie;Fichier source;Profilé;Matériau;Longueur (mm);Début (mm);Fin "
        "(mm);Longueur (pi-po);Barre en stock (mm);Reste de barre;Nuance;Groupe");
    // Pieces of every group first, then one empty row, then every bar's summary.
    EXPECT_NE(csv.find("\r\n1;B.nc1;1;P;1;p.nc1;IPE100;S235;6000,00;0,00;6000,00;\"19' 8-1/4\"\"\";;;S235;"
                       "IPE100_S235\r\n"),
              std::string::npos)
        << csv;
    // A summary row puts the bar's total in the length column and "chute" with stock minus total
    // (3500 − 3000 = 500) in the end column. It also gives the stock bar and "oui" for a remnant.
    // The feet-inches cell is quoted, with its inch mark doubled.
    EXPECT_NE(
        csv.find(
            "\r\n\r\nBarre 1;R.nc1;;1 pièce(s);;;;;3000,00;;chute 500,00;\"9' 10-1/8\"\"\";3500,00;oui;S355;"
            "HEA200_S355\r\n"),
        std::string::npos)
        << csv;
    // Bar numbers restart in each group, and the text ends on the last summary without a trailing
    // "\r\n"; 6096 − 4000 gives the 2096 chute.
    EXPECT_EQ(csv.substr(csv.rfind("\r\n")), "\r\nBarre 2;B.nc1;;1 pièce(s);;;;;4000,00;;chute 2096,00;\"13' "
                                             "1-1/2\"\"\";6096,00;non;S235;IPE100_S235");
    EXPECT_EQ(test::count(csv, "\r\n"), 7u + 1u + 7u); // before each piece row, the empty row, each summary
}

TEST(ProjectReports, PrintedFirstPageWithThePurchaseListThenOneSectionPerGroup) {
    ProjectResult p = project();
    p.groups[1].result.tab = TabOptions{true, 5};
    // printProjectContent builds one first page for the whole project, with counts and the
    // purchase list, then one section per group laid out like a one-profile report.
    const PrintProjectContent report = printProjectContent(p, "2024-03-01 14 h 05");
    EXPECT_EQ(report.title, "Rapport de Korvane");
    EXPECT_EQ(report.date, "2024-03-01 14 h 05");
    EXPECT_EQ(report.counts, "2 groupe(s), 7 barre(s), 7 pièce(s)");
    // The six rows are the column names, the four purchase rows and the total. Printed numbers use
    // a decimal point where the CSV uses a comma.
    ASSERT_EQ(report.purchase.size(), 6u);
    EXPECT_EQ(report.purchase.front(),
              (PurchasePrintRow{"Profilé", "Nuance", "Longueur (mm)", "Barres neuves", "Chutes utilisées",
                                "Longueur totale (m)", "Poids (kg)"}));
    EXPECT_EQ(report.purchase[1],
              (PurchasePrintRow{"HEA200", "S355", "12000.00", "2", "0", "24.000", "1015.2"}));
    // The unknown IPE100 weight leaves the total's weight cell empty, as in the CSV.
    EXPECT_EQ(report.purchase.back(), (PurchasePrintRow{"Total", "", "", "5", "2", "42.192", ""}));

    ASSERT_EQ(report.groups.size(), 2u);
    EXPECT_EQ(report.groups[0].heading, "Groupe 1 : HEA200 S355 (dossier HEA200_S355)");
    EXPECT_EQ(report.groups[0].counts, "5 barre(s), 5 pièce(s)");
    // Only the second group was given micro-joints, so only its parameter line ends with
    // "Micro-joint 5 mm".
    EXPECT_EQ(report.groups[1].params,
              "Profilé : IPE100 | Matériau : S235 | Kerf : 12.7 mm | Barre en stock : 6096 mm (20' 0\") | "
              "Micro-joint 5 mm");
    ASSERT_EQ(report.groups[0].bars.size(), 5u);
    EXPECT_EQ(report.groups[0].bars[0].heading, "Barre 1 : R.nc1 (reste de barre de 3500 mm)");
    // Every bar in this fixture carries one piece, so each bar table in a section has one row.
    EXPECT_EQ(report.groups[1].bars[1].rows.size(), 1u);

    // A one-profile report carries its purchase list too.
    const PrintReportContent one = printReportContent(p.groups[1].result, "x");
    // The one-profile total counts only that group's two 6096 mm bars, 12.192 m, with no remnants.
    EXPECT_EQ(one.purchase.back(), (PurchasePrintRow{"Total", "", "", "2", "0", "12.192", ""}));
}

// A planned bar of `total` mm and `pieces` copies, cut from `stock` (0: the plan's).
Bar planned(double total, std::size_t pieces, double stock = 0) {
    Bar b;
    // The items stay default-constructed; the preview expectations only count them.
    b.items.resize(pieces);
    b.total = total;
    b.stock = stock;
    return b;
}

TEST(ProjectPreview, GroupHeadersAndTheProjectsStatistics) {
    ProjectPlan p;
    GroupPlan& one = p.groups.emplace_back();
    one.label = "HEA200 S355";
    one.plan.stock = 6000;
    one.plan.autoSplit = true;
    one.plan.bars = {planned(5990, 3), planned(3000, 1)};
    GroupPlan& list = p.groups.emplace_back();
    list.label = "L50*5 S235";
    list.plan.stock = 12000;
    list.plan.offers = {{12000, -1, false}, {2500, 1, true}};
    list.plan.newStock = 12000;
    list.plan.bars = {planned(2400, 2, 2500), planned(11000, 4, 12000)};
    GroupPlan& manual = p.groups.emplace_back();
    manual.label = "IPE100";
    manual.plan.bars = {planned(7000, 5)};

    // With one 6000 mm stock length, new steel is 2 × 6000 = 12000 mm and waste is (6000 − 5990) +
    // (6000 − 3000) = 3010 mm.
    EXPECT_EQ(groupHeader(p.groups[0], Unit::Mm),
              "HEA200 S355 : 4 pièce(s), 2 barre(s) ; neuf 12000.0 mm ; chute 3010.0 mm");
    // On a stock list the header shows the plan's newStock of 12000 mm. Waste is taken against
    // each bar's own stock: (2500 − 2400) + (12000 − 11000) = 1100 mm.
    EXPECT_EQ(groupHeader(p.groups[1], Unit::Mm),
              "L50*5 S235 : 6 pièce(s), 2 barre(s) ; neuf 12000.0 mm ; chute 1100.0 mm");
    // A group with no stock length shows only its counts.
    EXPECT_EQ(groupHeader(p.groups[2], Unit::Mm), "IPE100 : 5 pièce(s), 1 barre(s)");

    // The file count is passed in and returned as text. Pieces total 3 + 1 + 2 + 4 + 5 = 15, and
    // the used length is the sum of the five totals, 29390 mm.
    const PreviewStats st = projectStats(p, 9, Unit::Mm);
    EXPECT_EQ(st.pieces, "15");
    EXPECT_EQ(st.files, "9");
    EXPECT_EQ(st.bars, "5");
    EXPECT_EQ(st.barsCaption, "barres");
    EXPECT_EQ(st.used, "29390.0 mm");
    // Waste over the stock bars only (the group without a stock length has none).
    EXPECT_TRUE(st.showWaste);
    // Waste of 3010 + 1100 = 4110 mm over stock of 6000 + 6000 + 2500 + 12000 = 26500 mm gives
    // 15.5 %.
    EXPECT_EQ(st.waste, "4110.0 mm");
    EXPECT_EQ(st.wasteCaption, "de chute, 15.5 % de perte");
    EXPECT_TRUE(st.showNew);
    // New steel adds the two groups' figures, 12000 + 12000; the 2500 mm remnant is not part of
    // it.
    EXPECT_EQ(st.newStock, "24000.0 mm");

    // Without any stock length: no waste, no new steel.
    p.groups.erase(p.groups.begin(), p.groups.begin() + 2);
    const PreviewStats bare = projectStats(p, 1, Unit::Mm);
    EXPECT_FALSE(bare.showWaste || bare.showNew);
    EXPECT_EQ(bare.bars, "1");
    // A single bar switches the caption to the singular "barre".
    EXPECT_EQ(bare.barsCaption, "barre");
}

TEST(ProjectReports, FileNamesCarryTheUtcDate) {
    const auto date = std::chrono::sys_days{std::chrono::year{2025} / 3 / 9} + std::chrono::hours(23);
    // At 23:00 UTC the date stays 9 March in both names, since they use the UTC calendar day.
    EXPECT_EQ(purchaseListName(date), "liste_achat_2025-03-09.csv");
    EXPECT_EQ(remnantListName(date), "chutes_2025-03-09.csv");
}

} // namespace

// The result panel's texts: a merged group's header as the preview's, the project's totals and
// verification over every bar, and each bar's reusable leftover.
TEST(ProjectResultTexts, GroupHeadersTotalsAndVerification) {
    ProjectResult p = project();
    // On a stock list the new steel is the plan's own figure; the waste is taken against each
    // bar's own stock bar, remnants included.
    p.groups[0].result.offers = {StockOffer{12000, 0, false}};
    p.groups[0].result.newStock = 30000;
    // Waste here is 500 + 1000 + 1000 + 100 + 1500 = 4100 mm, and "neuf" prints the 30000 set just
    // above.
    EXPECT_EQ(groupResultHeader(p.groups[0], Unit::Mm),
              "HEA200 S355 : 5 pièce(s), 5 barre(s) ; neuf 30000.0 mm ; chute 4100.0 mm");
    // Without offers, new steel comes out as bar count times stock, 2 × 6096 = 12192 mm, with
    // waste of 96 + 2096 = 2192 mm.
    EXPECT_EQ(groupResultHeader(p.groups[1], Unit::Mm),
              "IPE100 S235 : 2 pièce(s), 2 barre(s) ; neuf 12192.0 mm ; chute 2192.0 mm");
    MergeResult noStock = p.groups[1].result;
    noStock.stock = 0;
    // A stock of 0 drops both the new-steel part and the waste part.
    EXPECT_EQ(groupResultHeader(groupOf("IPE100", "S235", "f", noStock), Unit::Mm),
              "IPE100 S235 : 2 pièce(s), 2 barre(s)");

    // projectCheck totals groups, bars and pieces across the project. With no bar warning it
    // returns no warnings and one success line naming the bar count.
    ProjectCheck check = projectCheck(p);
    EXPECT_EQ(check.totals, "2 groupe(s), 7 barre(s), 7 pièce(s)");
    EXPECT_TRUE(check.warnings.empty());
    EXPECT_EQ(check.ok, "✓ Vérification : 7 barre(s) relue(s), toutes conformes.");

    p.groups[1].result.bars[1].fileName = "I2.nc1";
    p.groups[1].result.bars[1].check.warns = {"Trou manquant", "Contour différent"};
    check = projectCheck(p);
    // Each warning becomes its own line, prefixed with the group label, the bar's number within
    // its group and the bar's file name. Any warning empties the success line.
    EXPECT_EQ(check.warnings,
              (std::vector<std::string>{"IPE100 S235, barre 2 (I2.nc1) : Trou manquant",
                                        "IPE100 S235, barre 2 (I2.nc1) : Contour différent"}));
    EXPECT_EQ(check.ok, "");
}

TEST(ProjectResultTexts, ReusableLeftoversListed) {
    const MergeResult r = project().groups[0].result; // leftovers 487, 987, 987, 87, 1487 (kerf 12.7)
    struct Case {
        double minRemnant;
        Unit unit;
        std::string title;
        std::vector<std::string> lines;
    };
    // A minimum of 0 turns the list off, with no title. Otherwise the title gives the minimum in
    // the chosen unit and, when any bars qualify, their count. Bars 2, 3 and 5 pass 987 mm, and a
    // leftover on a remnant bar is marked "(reste de barre)".
    const std::vector<Case> cases{
        {0, Unit::Mm, "", {}},
        {2000, Unit::Mm, "Aucune chute réutilisable à partir de 2000.0 mm.", {}},
        {987,
         Unit::Mm,
         "Chutes réutilisables à partir de 987.0 mm : 3",
         {"Barre 2 (B.nc1) : 987.0 mm", "Barre 3 (B.nc1) : 987.0 mm",
          "Barre 5 (B.nc1) : 1487.0 mm (reste de barre)"}},
        {1000,
         Unit::Imp,
         "Chutes réutilisables à partir de 3' 3-3/8\" : 1",
         {"Barre 5 (B.nc1) : 4' 10-9/16\" (reste de barre)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minRemnant);
        const RemnantLines lines = remnantLines(r, c.minRemnant, c.unit);
        EXPECT_EQ(lines.title, c.title);
        EXPECT_EQ(lines.lines, c.lines);
    }
}
