// Micro-joints: end tab, start notch, edge checks and refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <core/bar/microjoint.h>
#include <core/bar/writer.h>
#include <core/error.h>
#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/nc1/reader.h>
#include "support/bar_layout.h"
#include "support/test_support.h"

namespace korvane {
namespace {

using test::layOut;

using XY = std::pair<double, double>;

// Builds an L150X150X10 piece in S355 with the given name, length, dim1 and body blocks. dim1 is
// the leg width on which the bridge window is centred.
std::string pieceText(std::string_view posName, std::string_view length, std::string_view dim1,
                      std::string_view body) {
    return "ST\n  1\n  D\n  1\n  " + std::string(posName) + "\n  S355\n  1\n  L150X150X10\n  L\n  " +
           std::string(length) + "\n  " + std::string(dim1) +
           "\n  150\n  10\n  10\n  16\n  23\n  0.59\n  0\n  0\n  0\n  0\n" + std::string(body) + "EN\n";
}

// A contour block from points in piece coordinates; the first line carries the face letter.
std::string akBlock(const std::vector<XY>& pts) {
    std::string out = "AK\n";
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // std::to_string writes each coordinate with six decimals, so the values read back equal
        // the test's numbers.
        out += i == 0 ? "  v  " : "  ";
        out += std::to_string(pts[i].first) + "  " + std::to_string(pts[i].second) + "  0.00\n";
    }
    return out;
}

// Listed from the top right corner round to itself. Its last segment, (length, 0) to (length,
// height), is the end edge, and (0, height) to (0, 0) is the start edge.
std::vector<XY> rectangle(double length, double height) {
    return {{length, height}, {0, height}, {0, 0}, {length, 0}, {length, height}};
}

// Parses at once, so a test works with the same Piece the merge code would get from a file named
// after the piece.
std::shared_ptr<const Piece> piece(std::string_view name, std::string_view length, std::string_view body,
                                   std::string_view dim1 = "150") {
    return std::make_shared<const Piece>(
        parseNc1(std::string(name) + ".nc1", pieceText(name, length, dim1, body)));
}

// The AK blocks of a built bar, each as its list of (X, Y) read back from the text.
std::vector<std::vector<XY>> contoursOf(const std::string& text) {
    // The bar text is parsed back as a whole, so the check sees what the writer produced,
    // including the points it added.
    const Piece back = parseNc1("back.nc1", text);
    std::vector<std::vector<XY>> out;
    for (const Block& block : back.blocks) {
        if (block.tag != "AK")
            continue;
        out.emplace_back();
        for (const Point& pt : parseBlockPoints(block, "test"))
            out.back().emplace_back(pt.x, pt.y);
    }
    return out;
}

// The shape of every edge refusal: the context in brackets, the reason, then the fixed advice.
std::string edgeError(std::string_view ctx, std::string_view msg) {
    return "Micro-joint impossible (" + std::string(ctx) + ") : " + std::string(msg) +
           ". Désactivez le micro-joint ou vérifiez le contour.";
}

// Kerf 10 puts M2 at 1010, and a 5 mm bridge centred on the 150 leg runs from 72.5 to 77.5. M1's
// end edge gains a tab reaching 1010, and M2's start edge a notch 10 deep, to 1020, at the same
// heights, so the tab meets the notch. Each contour gains four points.
TEST(MicroJoint, TwoPiecesRewrittenContours) {
    const Bar bar = layOut({piece("M1", "1000", akBlock(rectangle(1000, 150))),
                            piece("M2", "800", akBlock(rectangle(800, 150)))},
                           10);
    ASSERT_EQ(bar.items[1].start, 1010);
    const BuiltBar built = buildBar(bar, 10, "MJ", TabOptions{true, 5});

    const std::vector<std::vector<XY>> want = {
        {{1000, 150},
         {0, 150},
         {0, 0},
         {1000, 0},
         {1000, 72.5},
         {1010, 72.5},
         {1010, 77.5},
         {1000, 77.5},
         {1000, 150}},
        {{1810, 150},
         {1010, 150},
         {1010, 77.5},
         {1020, 77.5},
         {1020, 72.5},
         {1010, 72.5},
         {1010, 0},
         {1810, 0},
         {1810, 150}},
    };
    EXPECT_EQ(contoursOf(built.text), want);
    // A made point copies its template's look: no face letter, Y with two decimals, 0.00 after it.
    EXPECT_NE(built.text.find("\r\n  1010.00  72.50  0.00\r\n"), std::string::npos);
    // The header and the bar length are untouched.
    EXPECT_NE(built.text.find("\r\n  1810.00\r\n"), std::string::npos);
}

// M2 lies between M1 and M3. Its outer contour gets the notch at 1010 and a tab from its end at
// 1810 out to 1820: 5 + 4 + 4 = 13 points. Its second contour only moves by M2's start.
TEST(MicroJoint, MiddlePieceGetsNotchAndTab) {
    const Bar bar = layOut({piece("M1", "1000", akBlock(rectangle(1000, 150))),
                            piece("M2", "800", akBlock(rectangle(800, 150)) + akBlock(rectangle(100, 50))),
                            piece("M3", "500", akBlock(rectangle(500, 150)))},
                           10);
    const BuiltBar built = buildBar(bar, 10, "MJ", TabOptions{true, 5});
    const auto contours = contoursOf(built.text);
    // Four contours: M1, the two of M2, then M3, whose 9 points are its rectangle plus the notch.
    ASSERT_EQ(contours.size(), 4u);
    EXPECT_EQ(contours[0].size(), 9u);
    const std::vector<XY> middle = {{1810, 150},  {1010, 150},  {1010, 77.5}, {1020, 77.5}, {1020, 72.5},
                                    {1010, 72.5}, {1010, 0},    {1810, 0},    {1810, 72.5}, {1820, 72.5},
                                    {1820, 77.5}, {1810, 77.5}, {1810, 150}};
    EXPECT_EQ(contours[1], middle);
    // Only the first contour of a piece carries the bridge.
    EXPECT_EQ(contours[2], (std::vector<XY>{{1110, 50}, {1010, 50}, {1010, 0}, {1110, 0}, {1110, 50}}));
    EXPECT_EQ(contours[3].size(), 9u);
}

// The end edge is found by its place at X 1000 across the window, not by its position in the list.
// A reversed listing runs the edge downward, so 77.5 is met before 72.5. An edge split at Y 100
// gets the bridge on its lower part, which holds the window.
TEST(MicroJoint, OrdersOnceRefusedCarryTheBridgeOnTheEdgeFoundByItsPlace) {
    struct Case {
        std::string_view name;
        std::vector<XY> first;
        std::vector<XY> want;
    };
    const Case cases[] = {
        {"rectangle listed from its origin",
         {{0, 0}, {1000, 0}, {1000, 150}, {0, 150}, {0, 0}},
         {{0, 0},
          {1000, 0},
          {1000, 72.5},
          {1010, 72.5},
          {1010, 77.5},
          {1000, 77.5},
          {1000, 150},
          {0, 150},
          {0, 0}}},
        {"rectangle listed the other way",
         {{1000, 0}, {0, 0}, {0, 150}, {1000, 150}, {1000, 0}},
         {{1000, 0},
          {0, 0},
          {0, 150},
          {1000, 150},
          {1000, 77.5},
          {1010, 77.5},
          {1010, 72.5},
          {1000, 72.5},
          {1000, 0}}},
        {"end edge in two straight pieces, the window in the lower one",
         {{1000, 150}, {0, 150}, {0, 0}, {1000, 0}, {1000, 100}, {1000, 150}},
         {{1000, 150},
          {0, 150},
          {0, 0},
          {1000, 0},
          {1000, 72.5},
          {1010, 72.5},
          {1010, 77.5},
          {1000, 77.5},
          {1000, 100},
          {1000, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bar bar = layOut(
            {piece("M1", "1000", akBlock(c.first)), piece("M2", "800", akBlock(rectangle(800, 150)))}, 10);
        const auto contours = contoursOf(buildBar(bar, 10, "MJ", TabOptions{true, 5}).text);
        // at() makes a bar with no contour fail the test instead of reading past the end.
        EXPECT_EQ(contours.at(0), c.want);
    }
}

// M2's own dim1 of 100 would centre a window at 47.5 to 52.5. The notch stays at 72.5 to 77.5,
// taken from M1's leg of 150.
TEST(MicroJoint, WindowCentredOnFirstPieceLeg) {
    // The second piece's own leg width does not move the bridge.
    const Bar bar = layOut({piece("M1", "1000", akBlock(rectangle(1000, 150))),
                            piece("M2", "800", akBlock(rectangle(800, 150)), "100")},
                           10);
    const auto contours = contoursOf(buildBar(bar, 10, "MJ", TabOptions{true, 5}).text);
    // Point 2 of M2's contour is where the notch leaves its start edge, at the upper window
    // height.
    EXPECT_EQ(contours[1][2], (XY{1010, 77.5}));
}

// A bar of one piece has no joint to make, so neither the width nor the zero kerf is checked, even
// for widths under 1 mm.
TEST(MicroJoint, SinglePieceBarsAreNotChecked) {
    const Bar bar = layOut({piece("M1", "1000", "")}, 0);
    for (double width : {0.0, 0.5, 5.0}) {
        SCOPED_TRACE(width);
        EXPECT_NO_THROW(buildBar(bar, 0, "MJ", TabOptions{true, width}));
    }
}

// With joints disabled, a zero kerf and a one-point contour are both accepted.
TEST(MicroJoint, DisabledLeavesContoursAlone) {
    const Bar bar = layOut({piece("M1", "1000", "AK\n  v 10 10\n"), piece("M2", "800", "")}, 0);
    EXPECT_NO_THROW(buildBar(bar, 0, "MJ", TabOptions{false, 0}));
}

// The kerf is checked before the width. A width under 1 mm is refused, with 0 standing for an
// empty field. The bridge must be narrower than the leg: a width equal to it is refused, and an
// unreadable leg counts as 0. An end edge that leans 0.06 or sits 0.6 away from the piece's end is
// refused.
TEST(MicroJoint, Refusals) {
    struct Case {
        std::string_view name;
        std::string first;
        std::string second;
        double kerf;
        double width;
        std::string dim1;
        std::string want;
    };
    const std::string rect1 = akBlock(rectangle(1000, 150));
    const std::string rect2 = akBlock(rectangle(800, 150));
    const std::string straight =
        "le bord attendu n'est pas un bord droit à la bonne position (coupe d'angle ou contour différent ?)";
    // In "notch across the window", the end edge stops at 60 and resumes at 90, so the window 72.5
    // to 77.5 falls in the gap. In "window touching", the straight part of the end edge starts
    // exactly at 72.5, and that too is refused. Four points without the closing one, or an empty
    // block, count as too simple. For missing contours, the first piece lacking one is named.
    const std::vector<Case> cases = {
        {"kerf 0 comes before the width", rect1, rect2, 0, 0, "150",
         "Micro-joint : le kerf doit être supérieur à 0."},
        {"width below 1", rect1, rect2, 10, 0.99, "150",
         "Micro-joint : largeur du pont invalide (minimum 1 mm)."},
        {"empty width field", rect1, rect2, 10, 0, "150",
         "Micro-joint : largeur du pont invalide (minimum 1 mm)."},
        {"width equal to the leg", rect1, rect2, 10, 150, "150",
         "Micro-joint : le pont (150 mm) est plus large que l'aile (150 mm)."},
        {"width wider than the leg", rect1, rect2, 10, 12.5, "12.25",
         "Micro-joint : le pont (12.5 mm) est plus large que l'aile (12.25 mm)."},
        {"unreadable leg width", rect1, rect2, 10, 5, "abc",
         "Micro-joint : le pont (5 mm) est plus large que l'aile (0 mm)."},
        {"angle cut at the end", akBlock({{1000, 150}, {0, 150}, {0, 0}, {990, 0}, {1000, 150}}), rect2, 10,
         5, "150", edgeError("pièce N° 1, bord de fin", straight)},
        {"edge leaning more than 0.05", akBlock({{1000, 150}, {0, 150}, {0, 0}, {1000, 0}, {1000.06, 150}}),
         rect2, 10, 5, "150", edgeError("pièce N° 1, bord de fin", straight)},
        {"edge 0.6 from the piece's end", akBlock(rectangle(999.4, 150)), rect2, 10, 5, "150",
         edgeError("pièce N° 1, bord de fin", straight)},
        {"notch across the window at the end",
         akBlock({{1000, 150},
                  {0, 150},
                  {0, 0},
                  {1000, 0},
                  {1000, 60},
                  {980, 60},
                  {980, 90},
                  {1000, 90},
                  {1000, 150}}),
         rect2, 10, 5, "150", edgeError("pièce N° 1, bord de fin", "le pont est plus large que le bord")},
        {"list starting inside the window on the start edge", rect1,
         akBlock({{0, 75}, {0, 0}, {800, 0}, {800, 150}, {0, 150}, {0, 75}}), 10, 5, "150",
         edgeError("pièce N° 2, bord de début", "le pont est plus large que le bord")},
        {"window touching the edge's end",
         akBlock({{1000, 150}, {0, 150}, {0, 0}, {1000, 72.5}, {1000, 150}}), rect2, 10, 5, "150",
         edgeError("pièce N° 1, bord de fin", "le pont est plus large que le bord")},
        {"four points", akBlock({{1000, 150}, {0, 150}, {0, 0}, {1000, 0}}), rect2, 10, 5, "150",
         edgeError("pièce N° 1, bord de fin", "contour AK trop simple")},
        {"empty contour", "AK\n", rect2, 10, 5, "150",
         edgeError("pièce N° 1, bord de fin", "contour AK trop simple")},
        {"second piece without contour", rect1, "BO\n  v 10 10 18\n", 10, 5, "150",
         "Micro-joint impossible : contour AK absent sur la pièce N° 2."},
        {"neither piece has a contour", "", "", 10, 5, "150",
         "Micro-joint impossible : contour AK absent sur la pièce N° 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same kerf goes to layOut and to buildBar, so the piece starts and the bridge's reach
        // agree.
        const Bar bar = layOut({piece("M1", "1000", c.first, c.dim1), piece("M2", "800", c.second)}, c.kerf);
        EXPECT_THROW_MSG(buildBar(bar, c.kerf, "MJ", TabOptions{true, c.width}), Error, c.want);
    }
}

// The BO line of M2 has no X. That read error wins over the width of 0, which would otherwise be
// refused.
TEST(MicroJoint, PointLineErrorsComeBeforeJointRefusals) {
    const Bar bar = layOut({piece("M1", "1000", ""), piece("M2", "800", "BO\n  v\n")}, 0);
    EXPECT_THROW_MSG(buildBar(bar, 0, "MJ", TabOptions{true, 0}), Error,
                     "pièce N° 2 (M2), bloc BO : ligne illisible « v » (coordonnée X introuvable). "
                     "Fusion bloquée pour éviter une pièce mal usinée.");
}

// A point with only its coordinates and two extra columns, with no face letter or suffix.
Point pt(double x, double y, std::vector<std::string> rest = {"0", "0"}) {
    Point p;
    p.x = x;
    p.y = y;
    p.rest = std::move(rest);
    return p;
}

std::vector<XY> xyOf(const Contour& c) {
    std::vector<XY> out;
    for (const Point& p : c)
        out.emplace_back(p.x, p.y);
    return out;
}

// Three 800 mm pieces 10 apart, where the third piece's contour has only three points.
// applyMicroJoints is given the lists to rewrite, so they are copied first and compared after the
// throw: the joint between pieces 1 and 2 must not remain.
TEST(MicroJoint, NoJointIsHalfApplied) {
    // The first joint passes, the second fails on the third piece: nothing changes.
    std::vector<PlanItem> items(3);
    const std::vector<double> starts = {0, 1010, 1820};
    for (std::size_t i = 0; i < 3; ++i) {
        items[i].num = static_cast<int>(i) + 1;
        items[i].start = starts[i];
        items[i].end = starts[i] + 800;
        items[i].length = 800;
    }
    auto rect = [](double s) {
        return Contour{pt(s + 800, 150), pt(s, 150), pt(s, 0), pt(s + 800, 0), pt(s + 800, 150)};
    };
    std::vector<std::vector<Contour>> lists = {
        {rect(0)}, {rect(1010)}, {{pt(2620, 150), pt(1820, 0), pt(1820, 150)}}};
    const auto before = lists;
    Piece first;
    first.dim1 = "150";
    // first supplies the leg width (dim1 150) from which the window is taken.
    EXPECT_THROW_MSG(applyMicroJoints(items, lists, 10, 5, first), Error,
                     edgeError("pièce N° 3, bord de début", "contour AK trop simple"));
    ASSERT_EQ(lists.size(), before.size());
    for (std::size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(xyOf(lists[i][0]), xyOf(before[i][0]));
}

// Point 3 starts the end edge, (1000, 0) to (1000, 150), so addBridge at index 3 inserts a tab
// reaching X + 10. Index 1 is the start edge, (0, 150) to (0, 0), which runs downward, so the
// notch goes 10 into the piece and meets 77.5 first.
TEST(MicroJoint, BridgePointsCopyTheLookOfTheEdgesFirstPoint) {
    Point face = pt(1000, 0, {"0.00"});
    face.hasFace = true;
    face.face = "v";
    face.xsuf = "u";
    const Contour c = {pt(1000, 150), pt(0, 150), pt(0, 0), face, pt(1000, 150)};

    // The arguments are the edge's index, the window's low and high Y, and the kerf of 10 that the
    // tab or notch spans.
    const Contour tab = addBridge(c, 3, 72.5, 77.5, 10);
    EXPECT_EQ(xyOf(tab), (std::vector<XY>{{1000, 150},
                                          {0, 150},
                                          {0, 0},
                                          {1000, 0},
                                          {1000, 72.5},
                                          {1010, 72.5},
                                          {1010, 77.5},
                                          {1000, 77.5},
                                          {1000, 150}}));
    // Made from the edge's first point: its face letter and X suffix, one column for one.
    EXPECT_EQ(formatPoint(tab[5]), "  v  1010.00u  72.50  0.00");

    const Contour notch = addBridge(c, 1, 72.5, 77.5, 10);
    EXPECT_EQ(xyOf(notch), (std::vector<XY>{{1000, 150},
                                            {0, 150},
                                            {0, 77.5},
                                            {10, 77.5},
                                            {10, 72.5},
                                            {0, 72.5},
                                            {0, 0},
                                            {1000, 0},
                                            {1000, 150}}));
    EXPECT_EQ(formatPoint(notch[3]), "  10.00  77.50  0.00");

    // The tab starts from the edge's actual position, not from where the piece should end.
    const Contour off = {pt(1000.3, 150), pt(0, 150), pt(0, 0), pt(1000.3, 0), pt(1000.3, 150)};
    // An edge 0.3 past 1000 is still found, and the tab is measured from it: 1000.3 + 10 = 1010.3.
    ASSERT_EQ(findBridgeEdge(off, 1000, 72.5, 77.5, "x"), 3u);
    EXPECT_DOUBLE_EQ(addBridge(off, 3, 72.5, 77.5, 10)[5].x, 1010.3);
}

// Twice the signed area of a closed list of points (the last point closing on the first).
double signedArea2(const std::vector<XY>& p) {
    double a = 0;
    // Each point is paired with the next. The closing point repeats the first, so this shoelace
    // sum covers every edge once.
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        a += p[i].first * p[i + 1].second - p[i + 1].first * p[i].second;
    return a;
}

// Whether two segments share a point.
bool touch(XY a, XY b, XY c, XY d) {
    const auto cross = [](XY o, XY p, XY q) {
        return (p.first - o.first) * (q.second - o.second) - (p.second - o.second) * (q.first - o.first);
    };
    const auto within = [](XY o, XY p, XY q) {
        return std::min(o.first, p.first) <= q.first && q.first <= std::max(o.first, p.first) &&
               std::min(o.second, p.second) <= q.second && q.second <= std::max(o.second, p.second);
    };
    // d1 and d2 tell on which side of cd the ends of ab lie, and d3 and d4 do the same for cd
    // against ab. Opposite signs in both pairs mean a proper crossing.
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // A zero cross product puts an end on the other segment's line. It touches only if it also
    // falls within that segment's bounding box.
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
           (d4 == 0 && within(a, b, d));
}

// A closed outline that crosses or touches itself nowhere but at its neighbouring segments' ends.
bool isSimple(const std::vector<XY>& p) {
    const std::size_t n = p.size() - 1; // segments
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Consecutive segments, and the first with the last, share an end by construction, so
            // only those pairs are exempt.
            const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
            if (!neighbours && touch(p[i], p[i + 1], p[j], p[j + 1]))
                return false;
        }
    }
    return true;
}

// A closed outline listed from its point `from`, one way or the other.
std::vector<XY> listedFrom(std::vector<XY> ring, std::size_t from, bool reversed) {
    ring.pop_back(); // the closing point repeats the first
    if (reversed)
        std::reverse(ring.begin(), ring.end());
    // The modulo keeps from within the size of the open ring.
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(from % ring.size()), ring.end());
    // Closes the ring again by repeating its new first point.
    ring.push_back(ring.front());
    return ring;
}

// Each shape is tried from every start point and in both directions. Three identical pieces make
// one of them first, one middle and one last.
TEST(MicroJoint, EdgesFoundWhereverTheListStartsAndWhicheverWayItRuns) {
    // Square-ended outlines of a piece 1000 long and 150 high (the window is 72.5 to 77.5): a
    // rectangle, one with cut corners, one coped at the top of both ends, one with a notch in
    // the middle of its bottom edge.
    struct Shape {
        std::string_view name;
        std::vector<XY> ring; // counter-clockwise, closed
    };
    const Shape shapes[] = {
        {"rectangle", {{0, 0}, {1000, 0}, {1000, 150}, {0, 150}, {0, 0}}},
        {"chamfered corners",
         {{10, 0}, {990, 0}, {1000, 10}, {1000, 140}, {990, 150}, {10, 150}, {0, 140}, {0, 10}, {10, 0}}},
        {"coped ends",
         {{0, 0}, {1000, 0}, {1000, 110}, {960, 110}, {960, 150}, {40, 150}, {40, 110}, {0, 110}, {0, 0}}},
        {"notch in a long edge",
         {{0, 0}, {400, 0}, {400, 20}, {600, 20}, {600, 0}, {1000, 0}, {1000, 150}, {0, 150}, {0, 0}}},
    };
    for (const Shape& shape : shapes) {
        // The closing point repeats the first, so it is not counted as a corner.
        const std::size_t corners = shape.ring.size() - 1;
        for (std::size_t from = 0; from < corners; ++from) {
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + " from point " + std::to_string(from) +
                             (reversed ? ", clockwise" : ", counter-clockwise"));
                const std::vector<XY> ring = listedFrom(shape.ring, from, reversed);
                const Bar bar =
                    layOut({piece("M1", "1000", akBlock(ring)), piece("M2", "1000", akBlock(ring)),
                            piece("M3", "1000", akBlock(ring))},
                           10);
                const auto contours = contoursOf(buildBar(bar, 10, "MJ", TabOptions{true, 5}).text);
                ASSERT_EQ(contours.size(), 3u);
                const double area = signedArea2(ring);
                // A 10 × 5 tab adds 50 of area, which is 100 in signedArea2's doubled units.
                const double bridge = 2 * 10 * 5; // twice the area of a 10 x 5 tab or notch
                // sign follows the listing's direction, so on a clockwise ring a tab makes the
                // negative area larger in size.
                const double sign = area > 0 ? 1 : -1;
                // The first piece gains its tab, the last loses its notch, the middle one both;
                // each outline keeps its direction and stays simple.
                const double want[] = {area + sign * bridge, area, area - sign * bridge};
                for (std::size_t k = 0; k < 3; ++k) {
                    SCOPED_TRACE("piece " + std::to_string(k + 1));
                    const std::vector<XY>& c = contours[k];
                    // Each bridge adds four points, and the middle piece carries two bridges.
                    EXPECT_EQ(c.size(), ring.size() + (k == 1 ? 8 : 4));
                    EXPECT_NEAR(signedArea2(c), want[k], 1e-6);
                    EXPECT_TRUE(isSimple(c));
                    EXPECT_EQ(c.front(), c.back());
                }
                // The tab of piece 1 reaches the start of piece 2, where its notch is.
                const double start2 = 1010;
                for (const XY& corner : {XY{start2, 72.5}, XY{start2, 77.5}}) {
                    EXPECT_NE(std::find(contours[0].begin(), contours[0].end(), corner), contours[0].end());
                    EXPECT_NE(std::find(contours[1].begin(), contours[1].end(), corner), contours[1].end());
                }
            }
        }
    }
}

} // namespace
} // namespace korvane
