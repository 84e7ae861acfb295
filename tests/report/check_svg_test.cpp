// The visual check: faces collected from the bar file as read back, lanes, extents,
// hole radii, paths and separators.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <report/check_svg.h>
#include "support/drawing_fixtures.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using test::count;
using test::drawnMergedBar;

// Gathers the lanes' faces in layout order, so each case compares the whole lane sequence in one
// vector comparison rather than lane by lane.
std::vector<std::string> faces(const CheckLayout& L) {
    std::vector<std::string> out;
    for (const CheckLane& lane : L.lanes)
        out.push_back(lane.face);
    return out;
}

// Only the four faces o, v, u and h get a French description after their letter. Any other string,
// an upper-case V or "?" included, keeps the bare "Face " prefix, so the lookup is case-sensitive.
TEST(FaceNames, TitlesOfKnownAndOtherFaces) {
    struct Case {
        std::string_view face, title;
    };
    const Case cases[] = {
        {"o", "Face o (aile supérieure)"},
        {"v", "Face v (âme)"},
        {"u", "Face u (aile inférieure)"},
        {"h", "Face h (arrière)"},
        {"x", "Face x"},
        {"V", "Face V"},
        {"?", "Face ?"},
    };
    for (const Case& c : cases) {
        // Names the face in a failure message, since every case runs through the same expectation.
        SCOPED_TRACE(c.face);
        EXPECT_EQ(faceTitle(c.face), c.title);
    }
}

// Lanes o, v, u, h come first in that fixed order, whatever block they appear in; other faces
// follow in the order first met. A line without a face letter takes the face of the line above it
// in the same block, and gives "?" when it is the block's first line. A contour block is placed
// whole on the face of its first point: "o" then "v" in one AK block gives only an o lane.
TEST(CheckSvg, LaneOrderIsOVUHThenFirstMet) {
    struct Case {
        std::string_view name;
        std::vector<Block> blocks;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"v then o", {{"BO", {"  v  10.00  20  5"}}, {"BO", {"  o  10.00  20  5"}}}, {"o", "v"}},
        {"v, x, o",
         {{"AK", {"  v  0.00  0", "  v  10.00  5"}}, {"BO", {"  x  10.00  20  5"}}, {"IK", {"  o  1.00  1"}}},
         {"o", "v", "x"}},
        {"h and u", {{"BO", {"  h  10.00  20  5", "  u  10.00  20  5"}}}, {"u", "h"}},
        {"no face first", {{"BO", {"  10.00  20  5", "  v  20.00  20  5"}}}, {"v", "?"}},
        {"upper case kept", {{"BO", {"  V  10.00  20  5", "  v  20.00  20  5"}}}, {"v", "V"}},
        {"face carried down a block", {{"BO", {"  u  10.00  20  5", "  20.00  20  5"}}}, {"u"}},
        {"contour goes to its first face", {{"AK", {"  o  0.00  0", "  v  10.00  5"}}}, {"o"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bar of one 100 mm piece, base width 816 and zoom 1.
        const CheckLayout L = checkLayout(drawnMergedBar({100}, c.blocks), 816, 1);
        EXPECT_EQ(faces(L), c.want);
    }
    // Lane titles sit 94 units apart: the first lane's title at y 36, the second's at 36 + 94 =
    // 130. Face o is listed before "?" here although its line comes second in the block.
    const std::string svg =
        checkSvg(drawnMergedBar({100}, {{"BO", {"  10.00  20  5", "  o  20.00  20  5"}}}), 816, 1);
    EXPECT_NE(
        svg.find(
            "<text x=\"16\" y=\"36\" font-size=\"10.5\" fill=\"#9aa1ad\">Face o (aile supérieure)</text>"),
        std::string::npos);
    EXPECT_NE(svg.find("<text x=\"16\" y=\"130\" font-size=\"10.5\" fill=\"#9aa1ad\">Face ?</text>"),
              std::string::npos);
}

TEST(CheckSvg, HoleRadiusIsCappedBetween1_8And10) {
    // ymax = 44 + 40/2 = 64: one drawing unit per millimetre across the lane; 7.84 along the bar.
    const MergedBar bar = drawnMergedBar({100}, {{"BO",
                                                  {
                                                      "  v  10.00  44.00  40.00  0.00",
                                                      "  v  50.00  10.00  6",
                                                      "  v  80.00  0",
                                                      "  v  90.00",
                                                  }}});
    // Holes map as cx = 16 + X × 7.84 and cy = 104 − Y × ys. With ys 1 the lane's lower edge is at
    // y 104: X 10, Y 44 gives (94.4, 60) and X 50, Y 10 gives (94.4 + 313.6, 94).
    const CheckLayout L = checkLayout(bar, 816, 1);
    ASSERT_EQ(L.lanes.size(), 1u);
    // The extent is the highest Y plus half that hole's diameter: 44 + 40 / 2 = 64, which fills
    // the lane's 64-unit drawing height at ys 1.
    EXPECT_EQ(L.lanes[0].extent, 64);
    EXPECT_EQ(L.lanes[0].ys, 1);
    struct Case {
        double r;
        std::string_view title;
    };
    // The radius is half the diameter clamped to [1.8, 10]. Ø40 would give 20 and is cut to 10; Ø6
    // gives 3 as it is; Ø0 is raised to 1.8.
    const Case cases[] = {
        {10, "Trou Ø40 à X 10.00, Y 44.00"},
        {3, "Trou Ø6 à X 50.00, Y 10.00"},
        {1.8, "Trou Ø0 à X 80.00, Y 0.00"}, // no diameter column
        {1.8, "Trou Ø0 à X 90.00, Y 0.00"}, // no Y: on the lane's lower edge
    };
    ASSERT_EQ(L.lanes[0].holes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_DOUBLE_EQ(L.lanes[0].holes[i].r, cases[i].r);
        EXPECT_EQ(L.lanes[0].holes[i].title, cases[i].title);
    }
    // A missing Y counts as 0 and puts the hole on the lower edge, 104 − 0.
    EXPECT_EQ(L.lanes[0].holes[3].cy, 104);

    const std::string svg = checkSvg(L);
    EXPECT_NE(svg.find("<circle cx=\"94.4\" cy=\"60.0\" r=\"10.0\" fill=\"#15181f\" stroke=\"#3ecf8e\" "
                       "stroke-width=\"1.3\"><title>Trou Ø40 à X 10.00, Y 44.00</title></circle>"),
              std::string::npos);
    EXPECT_NE(svg.find("cy=\"94.0\" r=\"3.0\""), std::string::npos);
    // X 90 gives 16 + 90 × 7.84 = 721.6.
    EXPECT_NE(svg.find("cx=\"721.6\" cy=\"104.0\" r=\"1.8\""), std::string::npos);

    // The pointer over a hole, its stroke included, finds its tooltip.
    const CheckHole* h = holeAt(L, 94.4 + 10.5, 60);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->title, "Trou Ø40 à X 10.00, Y 44.00");
    EXPECT_EQ(holeAt(L, 94.4 + 11.5, 60), nullptr);
    // A point on no hole, above the lane's drawing area, still falls in band 0.
    EXPECT_EQ(bandAt(L, 94.4, 30), std::optional<std::size_t>(0));
}

TEST(CheckSvg, LaneExtentFallsBackOnTheProfileDimensions) {
    // Points all at Y <= 0 give no extent: web depth for face v, flange width otherwise, else 50.
    struct Case {
        std::string_view name, face, dim1, dim2;
        double extent;
    };
    const Case cases[] = {
        {"web from dim1", "v", "200", "100", 200}, {"flange from dim2", "o", "200", "100", 100},
        {"unreadable", "v", "abc", "100", 50},     {"zero", "v", "0", "100", 50},
        {"negative", "u", "200", "-5", 50},        {"extent from points wins", "", "", "", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Block> blocks;
        if (c.face.empty())
            blocks = {{"AK", {"  v  0.00  0", "  v  50.00  30"}}};
        else
            blocks = {
                {"AK",
                 {"  " + std::string(c.face) + "  0.00  0", "  " + std::string(c.face) + "  50.00  -5"}}};
        const CheckLayout L =
            checkLayout(drawnMergedBar({100}, blocks, std::string(c.dim1), std::string(c.dim2)), 816, 1);
        ASSERT_EQ(L.lanes.size(), 1u);
        EXPECT_EQ(L.lanes[0].extent, c.extent);
        // The scale across the lane fills 64 units, so ys = 64 / extent: 200 gives 0.32 and the
        // fallback 50 gives 1.28.
        EXPECT_DOUBLE_EQ(L.lanes[0].ys, 64 / c.extent);
    }
}

TEST(CheckSvg, ContoursAreOpenPathsOnTheirLane) {
    // The AK block holds the bar's outline and the IK block an inner cut-out. The SI line carries
    // no drawn contour.
    const MergedBar bar =
        drawnMergedBar({1000}, {
                                   {"AK", {"  o  0.00  0", "  1000.00  0", "  1000.00  100", "  0.00  100"}},
                                   {"IK", {"  o  100.00  20", "  200.00  20", "  200.00  60"}},
                                   {"SI", {"  o  10.00  10  10 A1"}},
                               });
    const std::string svg = checkSvg(bar, 816, 1);
    // With the outline's extent at 100, ys is 0.64 and xs is 784 / 1000 = 0.784. Point (1000, 100)
    // maps to (800, 104 − 64 = 40). The path has no closing Z, so it stays open.
    EXPECT_NE(svg.find("<path d=\"M16.0,104.0 L800.0,104.0 L800.0,40.0 L16.0,40.0\" fill=\"#4f8cff\" "
                       "fill-opacity=\"0.12\" stroke=\"#7fa9ff\" stroke-width=\"1.2\"/>"),
              std::string::npos);
    // The inner contour is filled with the background colour. (100, 20) maps to 16 + 78.4 = 94.4
    // and 104 − 12.8 = 91.2.
    EXPECT_NE(svg.find("<path d=\"M94.4,91.2 L172.8,91.2 L172.8,65.6\" fill=\"#15181f\" stroke=\"#e0a940\" "
                       "stroke-width=\"1.2\"/>"),
              std::string::npos);
    // rfind from position 0 only matches at the start, so this checks that the document begins
    // with this <svg> tag. The one lane gives a height of 26 + 94 + 4 = 124.
    EXPECT_EQ(
        svg.rfind(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"816\" height=\"124\" viewBox=\"0 0 816 124\" "
            "font-family=\"Segoe UI,Roboto,Arial,sans-serif\" role=\"img\" "
            "aria-label=\"Vérification du fichier fusionné\">",
            0),
        0u);
    // Each piece gets a tinted band from the top of the lanes, y 22, with its number centred above
    // at 16 + 784 / 2 = 408.
    EXPECT_NE(
        svg.find(
            "<rect x=\"16\" y=\"22\" width=\"784\" height=\"98\" fill=\"#4f8cff\" fill-opacity=\"0.06\"/>"
            "<text x=\"408\" y=\"14\" text-anchor=\"middle\" font-size=\"12\" font-weight=\"700\" "
            "fill=\"#e7e9ee\">1</text>"),
        std::string::npos);
}

TEST(CheckSvg, WidthFollowsZoomWithAFloorOf300) {
    struct Case {
        int baseW;
        double zoom;
        double width;
    };
    // The width is baseW × zoom, rounded and floored at 300: 301 × 1.5 = 451.5 gives 452 and 250 ×
    // 1 gives 300. A zoom of 0 leaves the base width of 816 rather than dropping to the floor.
    const Case cases[] = {
        {816, 8, 6528}, {816, 1, 816}, {250, 1, 300}, {250, 2, 600}, {301, 1.5, 452}, {816, 0, 816},
    };
    const MergedBar bar = drawnMergedBar({100}, {{"BO", {"  v  10.00  20  5", "  o  10.00  20  5"}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baseW) + " x" + std::to_string(c.zoom));
        const CheckLayout L = checkLayout(bar, c.baseW, c.zoom);
        EXPECT_EQ(L.width, c.width);
        // Two lanes of 94 units between a 26-unit head and a 4-unit foot, whatever the width.
        EXPECT_EQ(L.height, 26 + 2 * 94 + 4);
        // A 16-unit margin on each side leaves width − 32 for the bar's 100 mm.
        EXPECT_DOUBLE_EQ(L.xs, (c.width - 32) / 100);
    }
}

TEST(CheckSvg, NothingToDrawGivesTheParagraph) {
    const std::string want = "<p style=\"color:#9aa1ad;font-size:12px;padding:10px;margin:0\">Aucun contour "
                             "ni trou à dessiner.</p>";
    EXPECT_EQ(checkSvg(drawnMergedBar({100}, {}), 816, 1), want);
    // An SI block and an empty BO block draw nothing, the same as no block at all.
    EXPECT_EQ(checkSvg(drawnMergedBar({100}, {{"SI", {"  v  10.00  10  10 A"}}, {"BO", {}}}), 816, 1), want);
    EXPECT_TRUE(checkLayout(drawnMergedBar({100}, {}), 816, 1).empty());
}

TEST(CheckSvg, OneDashedSeparatorBetweenNeighbours) {
    const std::vector<Block> holes = {{"BO", {"  v  10.00  20  5"}}};
    // A bar of one piece has no neighbours and so no separator.
    EXPECT_EQ(count(checkSvg(drawnMergedBar({100}, holes), 816, 1), "stroke-dasharray"), 0u);
    const std::string svg = checkSvg(drawnMergedBar({98, 196, 98}, holes), 816, 1);
    // Three pieces give two boundaries and two dashed lines.
    EXPECT_EQ(count(svg, "stroke-dasharray"), 2u);
    // 784 units over 392 mm: the second piece starts at 16 + 98 x 2.
    EXPECT_NE(
        svg.find(
            "<line x1=\"212\" y1=\"22\" x2=\"212\" y2=\"124\" stroke=\"#6b7280\" stroke-dasharray=\"3 3\"/>"),
        std::string::npos);
    // The first <line> in the document is this separator, so nothing else drawn before it uses a
    // line element.
    EXPECT_EQ(svg.find("<line"), svg.find("<line x1=\"212\""));
}

TEST(CheckSvg, UnreadableBlocksAndOddLinesStillDraw) {
    // The second piece has length 0.
    const MergedBar bar = drawnMergedBar({100, 0}, {
                                                       {"AK", {"  v  0.00  0", "  v  abc"}}, // no readable X
                                                       {"IK", {"  v  0.00  0", "  v  10.00"}}, // no Y
                                                       {"BO", {"  q  10.00  x  y", "  Z  -5.00  1e400  7"}},
                                                   });
    CheckLayout L;
    // Text that does not parse, and a Y of 1e400 that overflows a double to infinity, must not
    // throw.
    ASSERT_NO_THROW(L = checkLayout(bar, 816, 1));
    // The v contours give no lane, since neither draws: one has no readable X and the other no Y.
    // Only the hole faces remain, in order met.
    EXPECT_EQ(faces(L), (std::vector<std::string>{"q", "Z"}));
    EXPECT_TRUE(L.lanes[0].contours.empty());
    // Unreadable Y and diameter columns count as 0.
    EXPECT_EQ(L.lanes[0].holes[0].title, "Trou Ø0 à X 10.00, Y 0.00");
    EXPECT_EQ(L.lanes[1].holes[0].cy, L.lanes[1].y0 + 64); // an infinite Y lies on the lower edge
    // The infinite Y is left out of the extent, which then comes from Y 0 and the diameter 7
    // alone.
    EXPECT_EQ(L.lanes[1].extent, 3.5);                     // 0 + 7 / 2
    // A bar of no length still gives finite coordinates.
    MergedBar empty = drawnMergedBar({0}, {{"BO", {"  v  0.00  10  5"}}});
    const CheckLayout E = checkLayout(empty, 816, 1);
    // A zero length is treated as 1 mm, so xs is the full 784 units and no division by zero
    // occurs.
    EXPECT_EQ(E.xs, 784);
    EXPECT_EQ(E.lanes[0].holes[0].cx, 16);
}

} // namespace
} // namespace korvane
