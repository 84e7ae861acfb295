#include <report/csv_report.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/merge_fixtures.h"

namespace {

using namespace korvane;

// Two bars of three and two pieces; a piece name with a semicolon and a source file name
// with a double quote; the second bar is longer than the 6096 mm stock bar.
MergeResult twoBars(double stock) {
    MergeResult r = korvane::test::twoBarResult(stock);
    r.bars[0].items[1].name = "B;2";
    r.bars[0].items[1].fileName = "b\"x.nc1";
    r.bars[1].fileName = "NEST_C_B2.nc1";
    return r;
}

TEST(CsvReport, TwoBarsWithStockByteForByte) {
    const std::string want =
        "\xEF\xBB\xBF"
        "Barre;Fichier barre;N°;Pièce;Copie;Fichier source;Profilé;Matériau;Longueur (mm);Début (mm);Fin "
        "(mm);"
        "Longueur (pi-po);Barre en stock (mm);Reste de barre\r\n"
        "1;NEST_A1_B1.nc1;1;A1;1;a.nc1;HEA200;S355;500,00;0,00;500,00;\"1' 7-11/16\"\"\";;\r\n"
        "1;NEST_A1_B1.nc1;2;\"B;2\";1;\"b\"\"x.nc1\";HEA200;S355;300,00;512,70;812,70;\"0' "
        "11-13/16\"\"\";;\r\n"
        "1;NEST_A1_B1.nc1;3;A1;2;a.nc1;HEA200;S355;500,00;825,40;1325,40;\"1' 7-11/16\"\"\";;\r\n"
        "2;NEST_C_B2.nc1;4;C;1;c.nc1;HEA200;S355;6000,00;0,00;6000,00;\"19' 8-1/4\"\"\";;\r\n"
        "2;NEST_C_B2.nc1;5;D;1;d.nc1;HEA200;S355;1000,00;6012,70;7012,70;\"3' 3-3/8\"\"\";;\r\n"
        "\r\n"
        "Barre 1;NEST_A1_B1.nc1;;3 pièce(s);;;;;1325,40;;chute 4770,60;\"4' 4-3/16\"\"\";6096,00;non\r\n"
        "Barre 2;NEST_C_B2.nc1;;2 pièce(s);;;;;7012,70;;chute 0,00;\"23' 1/16\"\"\";6096,00;non";
    const std::string csv = csvReport(twoBars(6096));
    EXPECT_EQ(csv, want);

    // 1 header + 5 pieces + 1 empty + 2 summaries = 9 rows, 8 line ends, none after the last.
    std::size_t crlf = 0;
    for (std::size_t p = csv.find("\r\n"); p != std::string::npos; p = csv.find("\r\n", p + 2))
        ++crlf;
    EXPECT_EQ(crlf, 8u);
    EXPECT_NE(csv.substr(csv.size() - 2), "\r\n");
}

TEST(CsvReport, WithoutStockTheWasteCellIsEmpty) {
    const std::string csv = csvReport(twoBars(0));
    EXPECT_NE(csv.find("\r\nBarre 1;NEST_A1_B1.nc1;;3 pièce(s);;;;;1325,40;;;\"4' 4-3/16\"\"\";;\r\n"),
              std::string::npos);
    EXPECT_EQ(csv.find("chute"), std::string::npos);
}

TEST(CsvReport, EachBarsWasteAgainstItsOwnStockBar) {
    // A remnant of 1400 mm and a new 12 m bar, the result's stock being the longest offered.
    MergeResult r = twoBars(12000);
    r.bars[0].stock = 1400;
    r.bars[0].remnant = true;
    r.bars[1].stock = 12000;
    const std::string csv = csvReport(r);
    // Each summary names its stock bar and whether it is a remnant of the rack.
    EXPECT_NE(
        csv.find(
            "\r\nBarre 1;NEST_A1_B1.nc1;;3 pièce(s);;;;;1325,40;;chute 74,60;\"4' 4-3/16\"\"\";1400,00;oui"),
        std::string::npos);
    EXPECT_NE(
        csv.find(
            "\r\nBarre 2;NEST_C_B2.nc1;;2 pièce(s);;;;;7012,70;;chute 4987,30;\"23' 1/16\"\"\";12000,00;non"),
        std::string::npos);
}

TEST(CsvReport, LineBreaksInsideACellAreQuoted) {
    MergeResult r = twoBars(0);
    r.bars.resize(1);
    r.bars[0].items.resize(1);
    r.bars[0].items[0].fileName = "a\nb.nc1";
    r.bars[0].items[0].name = "x\ry";
    const std::string csv = csvReport(r);
    EXPECT_NE(csv.find(";\"x\ry\";1;\"a\nb.nc1\";"), std::string::npos);
}

} // namespace
