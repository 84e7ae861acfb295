/*
 * Tests how single point lines and blocks of them are read, rewritten and synthesized. parsePoint
 * splits a line into an optional one-letter face, an X with an optional one-letter suffix and the
 * remaining column texts, and takes Y from the first column. parseBlockPoints reads a block line
 * by line, passing each line's face on to the next. formatPoint writes a point back, changing only
 * the X. synthPoint builds a new point from a template point. Failures throw Error with one of two
 * message shapes, which xMessage and yMessage rebuild from the CTX prefix.
 */
#include <core/nc1/point.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <core/error.h>
#include <core/text/text.h>

#include "support/test_support.h"

namespace korvane {
namespace {

// Context prefix that every expected error message starts with; the tests pass it as the context
// argument.
const std::string CTX = "pièce N° 3 (B12), bloc BO";

// Expected text when the head of a line does not read as an optional face plus an X; callers pass
// the trimmed line.
std::string xMessage(std::string_view line) {
    return CTX + " : ligne illisible « " + std::string(line) +
           " » (coordonnée X introuvable). Fusion bloquée pour éviter une pièce mal usinée.";
}

// Expected text when a block kind requires a Y and the first column after X does not read as a
// number.
std::string yMessage(std::string_view line) {
    return CTX + " : ligne « " + std::string(line) +
           " » sans coordonnée Y lisible (biseau, arc ou format inattendu).";
}

TEST(Point, ReadsFaceSuffixAndColumnsAndRewritesOnlyTheX) {
    // The third line has no letter of its own, so it takes "o" from the line above with hasFace
    // false.
    const Block block{"BO", {"  v   150.00s   45.00  22.00   0.00", "  o  1200u    -12.5", "     3.5   40"}};
    const std::vector<Point> pts = parseBlockPoints(block, CTX);
    ASSERT_EQ(3u, pts.size());

    EXPECT_EQ("v", pts[0].face);
    EXPECT_TRUE(pts[0].hasFace);
    EXPECT_EQ(150.0, pts[0].x);
    EXPECT_EQ("s", pts[0].xsuf);
    // rest keeps the column texts verbatim, while y is the numeric value of the first one.
    EXPECT_EQ((std::vector<std::string>{"45.00", "22.00", "0.00"}), pts[0].rest);
    EXPECT_EQ(45.0, pts[0].y);
    EXPECT_EQ(block.lines[0], pts[0].raw);

    EXPECT_EQ("o", pts[1].face);
    EXPECT_TRUE(pts[1].hasFace);
    EXPECT_EQ(1200.0, pts[1].x);
    EXPECT_EQ("u", pts[1].xsuf);
    EXPECT_EQ(std::vector<std::string>{"-12.5"}, pts[1].rest);
    EXPECT_EQ(-12.5, pts[1].y);

    EXPECT_EQ("o", pts[2].face);
    EXPECT_FALSE(pts[2].hasFace);
    EXPECT_EQ(3.5, pts[2].x);
    EXPECT_EQ("", pts[2].xsuf);
    EXPECT_EQ(std::vector<std::string>{"40"}, pts[2].rest);
    EXPECT_EQ(40.0, pts[2].y);

    // 150 + 1012.7 gives the 1162.70 expected below; the suffix and the original spacing stay in
    // place.
    Point a = pts[0];
    a.x += 1012.7;
    const Point b = pts[1];
    Point c = pts[2];
    // Even unchanged, X is rewritten with two decimals, so "3.5" comes back as "3.50" and b's
    // "1200u" as "1200.00u".
    c.x += 0;
    // A synthesized point has no raw line, so it is written with two-space gaps; its face appears
    // only if the template had its own letter.
    const std::vector<std::string> written{formatPoint(a), formatPoint(b), formatPoint(c),
                                           formatPoint(synthPoint(pts[0], 1162.7, 47.5)),
                                           formatPoint(synthPoint(pts[2], 10, 5))};
    EXPECT_EQ((std::vector<std::string>{"  v   1162.70s   45.00  22.00   0.00", "  o  1200.00u    -12.5",
                                        "     3.50   40", "  v  1162.70s  47.50  0.00  0.00",
                                        "  10.00  5.00  0.00"}),
              written);
}

// Expected reading of one line; y is NaN when the first column holds no readable number.
struct ReadCase {
    std::string_view name;
    std::string line;
    std::string face;
    bool hasFace;
    double x;
    std::string xsuf;
    std::vector<std::string> rest;
    double y;
};

TEST(Point, ReadsTheHeadAndTheColumns) {
    // NaN stands for "no Y" and is compared with isnan, because NaN never equals itself.
    const double NaN = std::nan("");
    // Y tolerates a suffix letter and an exponent, which X refuses. X is rounded like any double:
    // 2^53 + 1 reads as 2^53. A fraction too small for a double reads as 0 instead of failing.
    const std::vector<ReadCase> cases{
        {"X alone", "100", "", false, 100, "", {}, NaN},
        {"indented X alone", " \t 100", "", false, 100, "", {}, NaN},
        {"face and X alone", "  v  100", "v", true, 100, "", {}, NaN},
        {"suffix", "  v 100.00s 5", "v", true, 100, "s", {"5"}, 5},
        {"suffix at the end of the line", "100.00s", "", false, 100, "s", {}, NaN},
        {"upper-case face", "V 3 4", "V", true, 3, "", {"4"}, 4},
        {"tabs everywhere", "\tv\t100\t5\t\t6", "v", true, 100, "", {"5", "6"}, 5},
        {"wide blanks",
         "\xE3\x80\x80o\xC2\xA0"
         "12.5\xE2\x80\x83"
         "7\xE2\x80\xA8"
         "8",
         "o",
         true,
         12.5,
         "",
         {"7", "8"},
         7},
        {"negative X", "-12.5 3", "", false, -12.5, "", {"3"}, 3},
        {"negative zero X", "-0 3", "", false, -0.0, "", {"3"}, 3},
        {"Y with a suffix", "100 75.00s", "", false, 100, "", {"75.00s"}, 75},
        {"marking text", "100 abc 5", "", false, 100, "", {"abc", "5"}, NaN},
        {"comment marks after X", "100 ** 5", "", false, 100, "", {"**", "5"}, NaN},
        {"Y exponent", "100 1e2", "", false, 100, "", {"1e2"}, 100},
        {"long fraction", "100.123456789 0", "", false, 100.123456789, "", {"0"}, 0},
        {"X correctly rounded", "9007199254740993 0", "", false, 9007199254740992.0, "", {"0"}, 0},
        {"underflowing fraction", "0." + std::string(400, '0') + "1 2", "", false, 0, "", {"2"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty inherited face and needY false mean a missing Y gives NaN instead of an error.
        const Point p = parsePoint(c.line, "", CTX, false);
        EXPECT_EQ(c.face, p.face);
        EXPECT_EQ(c.hasFace, p.hasFace);
        EXPECT_EQ(c.x, p.x);
        // Checked apart because EXPECT_EQ treats -0.0 and 0.0 as equal, which would hide the
        // negative zero case.
        EXPECT_EQ(std::signbit(c.x), std::signbit(p.x));
        EXPECT_EQ(c.xsuf, p.xsuf);
        EXPECT_EQ(c.rest, p.rest);
        if (std::isnan(c.y)) {
            EXPECT_TRUE(std::isnan(p.y)) << p.y;
        } else {
            EXPECT_EQ(c.y, p.y);
        }
        EXPECT_EQ(c.line, p.raw);
    }
}

TEST(Point, UnreadableHeadsGiveTheXMessage) {
    struct Case {
        std::string_view name;
        std::string line;
    };
    // Each case breaks the head's shape. X needs digits on both sides of any point, no sign but
    // minus, and no exponent. A face is a single ASCII letter set off by blanks. A suffix is a
    // single letter followed by a blank or the line's end.
    const std::vector<Case> cases{
        {"face against X", "  v100 5"},
        {"comma in X", "10,5 3"},
        {"leading plus", "+10 3"},
        {"point first", ".5 3"},
        {"point last", "100. 3"},
        {"exponent", "1e3 3"},
        {"two letters after X", "100st 3"},
        {"letter then comma", "100s,5"},
        {"face letter alone", "  v"},
        {"face letter and blanks", "  v   "},
        {"two letters before X", "vv 100"},
        {"two faces", "v o 100"},
        {"minus alone", "- 5"},
        {"minus point", "-.5 3"},
        {"empty line", ""},
        {"blank line", "   "},
        {"non-ASCII letter as face", "\xC3\xA9 100"},
        {"zero-width space after X", "100\xE2\x80\x8B"
                                     "5"},
        {"X beyond a double", "1" + std::string(400, '0') + " 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // matchLineHead only checks the shape, and 1 followed by 400 zeros has the right shape but
        // no finite double value.
        if (c.name != "X beyond a double") { // that one has the shape, but no value on a bar
            EXPECT_FALSE(matchLineHead(c.line).has_value());
        }
        // Both needY values give the X message, so the head is checked before any Y.
        EXPECT_THROW_MSG(parsePoint(c.line, "", CTX, false), Error, xMessage(trim(c.line)));
        EXPECT_THROW_MSG(parsePoint(c.line, "", CTX, true), Error, xMessage(trim(c.line)));
    }
    // The quoted text drops both leading and trailing blanks, tab included.
    EXPECT_THROW_MSG(parsePoint("  v100 5 \t", "", CTX, false), Error, xMessage("v100 5"));
}

TEST(Point, ContoursNeedY) {
    struct Case {
        std::string_view tag;
        bool needY;
    };
    // Only AK and IK blocks require a Y. In the other kinds the same lines read with y left NaN.
    for (const Case c : {Case{"SI", false}, Case{"BO", false}, Case{"PU", false}, Case{"KO", false},
                         Case{"AK", true}, Case{"IK", true}}) {
        SCOPED_TRACE(c.tag);
        for (std::string line : {"  100", "  o  100", "  o  100  abc", "  o  100u  .x"}) {
            const Block b{std::string(c.tag), {"  o  1 2", line}};
            if (c.needY) {
                // substr(2) removes the two leading spaces, matching the trimmed line quoted in
                // the message. In "  o  100u  .x", ".x" is not a readable Y.
                EXPECT_THROW_MSG(parseBlockPoints(b, CTX), Error, yMessage(std::string(line.substr(2))));
            } else {
                EXPECT_EQ(2u, parseBlockPoints(b, CTX).size());
            }
        }
    }
    EXPECT_THROW_MSG(parsePoint("\to 100\t", "", CTX, true), Error, yMessage("o 100"));
    // The first failing line ends the reading, with its own message.
    const Block b{"AK", {"  o  1 2", "  bad", "  3"}};
    EXPECT_THROW_MSG(parseBlockPoints(b, "vérification"), Error,
                     "vérification : ligne illisible « bad » (coordonnée X introuvable). "
                     "Fusion bloquée pour éviter une pièce mal usinée.");
}

TEST(Point, FacesCarryDownABlockButNotIntoTheNext) {
    // An upper-case "U" is carried as written. The second block starts with no face instead of
    // inheriting "U".
    const Block first{"BO", {"  10 1", "  20 2", "  o 30 3", "  40 4", "  U 50 5", "  60 6"}};
    const Block second{"BO", {"  70 7"}};
    std::vector<std::string> faces;
    std::vector<bool> own;
    for (const Block* b : {&first, &second})
        for (const Point& p : parseBlockPoints(*b, CTX)) {
            faces.push_back(p.face);
            own.push_back(p.hasFace);
        }
    EXPECT_EQ((std::vector<std::string>{"", "", "o", "o", "U", "U", ""}), faces);
    EXPECT_EQ((std::vector<bool>{false, false, true, false, true, false, false}), own);
    // The second argument supplies the inherited face, but a line's own letter wins over it.
    EXPECT_EQ("h", parsePoint("  80 8", "h", CTX, false).face);
    EXPECT_EQ("v", parsePoint("  v 80 8", "h", CTX, false).face);
}

TEST(Point, WritesXWithTwoDecimalsAndLeavesTheRest) {
    struct Case {
        std::string line;
        double x; // the new X
        std::string want;
    };
    // Only X changes; suffix, spacing and later columns, the escaped multibyte blank included, are
    // copied verbatim. 100.125 is an exact binary tie and writes 100.13, while 1.005 is stored
    // just below and writes 1.00. -0.0 writes 0.00 but -0.004 writes -0.00.
    const std::vector<Case> cases{
        {"  v  100  5", 100, "  v  100.00  5"},
        {"  v  100  5", 100.5, "  v  100.50  5"},
        {"  v  100  5", 100.123456, "  v  100.12  5"},
        {"  v  100  5", 1.005, "  v  1.00  5"},
        {"  v  100  5", 100.125, "  v  100.13  5"},
        {"  -12.5   3", -12.5, "  -12.50   3"},
        {"  -0   3", -0.0, "  0.00   3"},
        {"  5   3", -0.004, "  -0.00   3"},
        {"\tV\t100.00s\t 45 \xC2\xA0 22", 2000, "\tV\t2000.00s\t 45 \xC2\xA0 22"},
        {"  o  123456.789u    1 2 3", 7, "  o  7.00u    1 2 3"},
        {"100", 100, "100.00"},
        {"  h  100 ** keep", 1e6, "  h  1000000.00 ** keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The inherited "o" is never written, because every line here either has its own letter or
        // none.
        Point p = parsePoint(c.line, "o", CTX, false);
        p.x = c.x;
        EXPECT_EQ(c.want, formatPoint(p));
    }
    // A line without its own letter is written without one, whatever it inherited.
    EXPECT_EQ("  3.00  4", formatPoint(parsePoint("  3  4", "v", CTX, false)));
}

TEST(Point, MadePoints) {
    struct Case {
        std::string_view name;
        std::string templateLine;
        std::string prevFace;
        std::string want;
    };
    // Made points always have at least two columns, Y and 0.00. A template with more columns (four
    // here) gets that many, padded with 0.00.
    const std::vector<Case> cases{
        {"no columns", "  v  100", "", "  v  12.38s  -0.50  0.00"},
        {"one column", "  v  100  7", "", "  v  12.38s  -0.50  0.00"},
        {"two columns", "  v  100  7  8", "", "  v  12.38s  -0.50  0.00"},
        {"four columns", "  v  100  7  abc  9  t", "", "  v  12.38s  -0.50  0.00  0.00  0.00"},
        {"inherited face is not written", "  100  7  8", "o", "  12.38s  -0.50  0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Point t = parsePoint(c.templateLine, c.prevFace, CTX, false);
        // The suffix comes from the template, so setting it here makes it appear after the made X.
        t.xsuf.assign(1, 's');
        // 12.375 is written as 12.38.
        const Point m = synthPoint(t, 12.375, -0.5);
        EXPECT_FALSE(m.raw.has_value());
        EXPECT_EQ(t.face, m.face);
        EXPECT_EQ(t.hasFace, m.hasFace);
        EXPECT_EQ(12.375, m.x); // kept unrounded until written
        EXPECT_EQ(-0.5, m.y);
        EXPECT_EQ(c.want, formatPoint(m));
    }
}

// Any line either reads or fails with one of the two messages; what reads writes back as
// a line that reads again to the same columns, face and suffix.
TEST(Point, RandomLinesReadOrFailCleanlyAndRoundTrip) {
    // The NUL is pushed separately because a string built from a C string literal would stop at
    // it.
    std::string alphabet = " \t-.0123456789vosuX,+e*\xC2\xA0\xE3\x80\x80";
    alphabet.push_back('\0');
    // Fixed seed so every run draws the same 20000 lines.
    std::mt19937 rng(11);
    int read = 0;
    for (int k = 0; k < 20000; ++k) {
        // Half the lines start like a point line, so that many of them read.
        static const char* const starts[] = {"", "  ", "  v  ", "\t", "o\xC2\xA0"};
        std::string line =
            rng() % 2 == 0 ? std::string(starts[rng() % 5]) + static_cast<char>('0' + rng() % 10) : "";
        const std::size_t len = rng() % 24;
        for (std::size_t i = 0; i < len; ++i)
            line += alphabet[rng() % alphabet.size()];
        // Both needY values are drawn so the Y check is exercised on the same shapes of line.
        const bool needY = rng() % 2 == 0;
        Point p;
        try {
            p = parsePoint(line, "h", CTX, needY);
        } catch (const Error& e) {
            const std::string m = e.what();
            // Any failure must carry one of the two message shapes; another exception type would
            // escape and fail the test.
            EXPECT_TRUE(m.starts_with(CTX + " : ligne illisible « ") || m.starts_with(CTX + " : ligne « "))
                << m;
            continue;
        }
        ++read;
        const std::string written = formatPoint(p);
        const Point again = parsePoint(written, "h", CTX, needY);
        ASSERT_EQ(p.rest, again.rest) << line;
        ASSERT_EQ(p.face, again.face) << line;
        ASSERT_EQ(p.xsuf, again.xsuf) << line;
        // X is compared at two decimals because writing rounds it and the reread value is the
        // rounded one.
        ASSERT_EQ(fixed(p.x, 2), fixed(again.x, 2)) << line;
    }
    // Ensures the round trip was exercised on a meaningful share of the 20000 lines, not just the
    // failure path.
    EXPECT_GT(read, 1000);
}

} // namespace
} // namespace korvane
