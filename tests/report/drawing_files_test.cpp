// The drawings korvane-merge writes beside the bar files: their names, and documents that any
// XML reader takes, whatever the piece names hold.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <report/check_svg.h>
#include <report/drawing_files.h>
#include <report/preview_svg.h>
#include "support/merge_fixtures.h"
#include "support/test_support.h"

namespace korvane {
namespace {

// Only a final ".nc1" is removed, in any letter case. ".nc" stays, a bare "nc1" has no dot and
// stays, and ".nc1" alone leaves an empty stem.
TEST(DrawingFiles, StemIsTheBarFileNameWithoutItsExtension) {
    struct Case {
        std::string_view in, want;
    };
    const Case cases[] = {
        {"NEST_A1_B1.nc1", "NEST_A1_B1"},
        {"NEST_A1.NC1", "NEST_A1"},
        {"barre.Nc1", "barre"},
        {"barre.nc", "barre.nc"},
        {"barre", "barre"},
        {".nc1", ""},
        {"nc1", "nc1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(drawingStem(c.in), c.want);
    }
}

// Each bar yields two files in bar order: its preview, then its check drawing, both named after
// the bar file's stem.
TEST(DrawingFiles, EachBarGivesItsPreviewAndItsCheckWhole) {
    MergeResult r = test::twoBarResult(6096);
    // The first bar read back with a hole; the second without contour nor hole.
    r.bars[0].check.parsed.blocks = {{"BO", {"  v  100.00  50  18"}}};
    const auto files = drawingFiles(r, Unit::Mm);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].first, "NEST_A1_B1_apercu.svg");
    EXPECT_EQ(files[1].first, "NEST_A1_B1_verification.svg");
    EXPECT_EQ(files[2].first, "NEST_C_D_apercu.svg");
    EXPECT_EQ(files[3].first, "NEST_C_D_verification.svg");
    // The documents the window's layouts give at its default width, every piece included.
    EXPECT_EQ(files[0].second, barSvg(barLayout(r.bars[0], 6096, "p0", 720, Unit::Mm)));
    EXPECT_EQ(files[1].second, checkSvg(r.bars[0], 720, 1));
    EXPECT_EQ(files[2].second, barSvg(barLayout(r.bars[1], 6096, "p1", 720, Unit::Mm)));
    // The second bar's two pieces give one group each.
    EXPECT_EQ(test::count(files[2].second, "<g>"), 2u);
    // No paragraph in a file meant as a drawing: the sentence as a drawing.
    EXPECT_EQ(files[3].second, noDrawingSvg());
    EXPECT_NE(files[3].second.find(">Aucun contour ni trou à dessiner.</text></svg>"), std::string::npos);
    // In feet and inches no length is written in millimetres.
    EXPECT_EQ(drawingFiles(r, Unit::Imp)[2].second.find("7012.7 mm"), std::string::npos);
}

TEST(DrawingFiles, BarsFromAStockListShowTheirOwnStockBar) {
    MergeResult r = test::twoBarResult(12000);
    r.bars[0].stock = 3500; // a remnant
    r.bars[0].remnant = true;
    const auto files = drawingFiles(r, Unit::Mm);
    // Each preview is laid out against the bar's own stock, 3500 for the remnant, not the result's
    // 12000.
    EXPECT_EQ(files[0].second, barSvg(barLayout(r.bars[0], 3500, "p0", 720, Unit::Mm)));
    EXPECT_EQ(files[2].second, barSvg(barLayout(r.bars[1], 12000, "p1", 720, Unit::Mm)));
    EXPECT_NE(files[0].second.find("3500.0 mm"), std::string::npos);
    EXPECT_EQ(files[0].second.find("12000.0 mm"), std::string::npos);
}

TEST(DrawingFiles, DocumentsAreWellFormedWhateverTheNames) {
#ifdef _WIN32
    GTEST_SKIP() << "xmllint reads the documents on the build machine; the documents are the same here";
#endif
    MergeResult r = test::twoBarResult(0);
    // A name holding every markup character, control bytes, tab and line ends, and 10000 more
    // characters.
    r.bars[0].items[0].name = "A&B <\"x'> \x01\x1f\t\r\n" + std::string(10000, 'N');
    // Text that looks like CDATA ends, comments and entities must come out as plain escaped text.
    r.bars[0].items[1].name = "]]> <!-- --> &amp; <b>gras</b>";
    r.bars[0].check.parsed.blocks = {{"BO", {"  v  100.00  50  18", "  u  900.00  50  18"}},
                                     {"AK", {"  o  0.00  0", "  1325.40  0", "  1325.40  100"}}};
    test::TempDir dir;
    for (const auto& [name, document] : drawingFiles(r, Unit::Imp)) {
        SCOPED_TRACE(name);
        const auto path = dir.file(name);
        test::writeFile(path, document);
        // An empty string from the xmllint check means the document parsed without a complaint.
        EXPECT_EQ(test::xmlProblems(path), "");
        EXPECT_EQ(test::xmlElementCount(path, "svg"), 1);
    }
    // Three pieces give three groups.
    EXPECT_EQ(test::xmlElementCount(dir.file("NEST_A1_B1_apercu.svg"), "g"), 3);
    // One circle per BO line and one path for the single AK contour.
    EXPECT_EQ(test::xmlElementCount(dir.file("NEST_A1_B1_verification.svg"), "circle"), 2);
    EXPECT_EQ(test::xmlElementCount(dir.file("NEST_A1_B1_verification.svg"), "path"), 1);
}

} // namespace
} // namespace korvane
