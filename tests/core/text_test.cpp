/*
 * Tests the korvane text helpers. They cover whitespace detection over a fixed set of code points,
 * decimal and integer prefix parsing into doubles, fixed-point and shortest-text formatting,
 * half-up rounding, and UTF-16 length and cutting. Inputs are built as UTF-8 through utf8, and
 * expected doubles are compared with expectSameDouble so that NaN and the sign of zero both count.
 * The fixed formatter is also checked against referenceFixed, which rounds the C library's exact
 * expansion, over a run of values spaced by 1/200 and over random bit patterns.
 */
#include <core/text/decode.h>
#include <core/text/text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Encodes one code point as a fresh UTF-8 string, so each case sees the real byte length: 1 for
// U+0020, 2 for U+00A0, 3 for U+3000.
std::string utf8(char32_t c) {
    std::string out;
    appendUtf8(out, c);
    return out;
}

// Same double, NaN equal to NaN and -0 told apart from +0.
void expectSameDouble(double want, double got) {
    // NaN never equals NaN, so EXPECT_EQ would always fail here; only NaN-ness is checked.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << got;
        return;
    }
    EXPECT_EQ(want, got);
    // EXPECT_EQ treats -0.0 and +0.0 as equal, so the sign bit is checked on its own.
    EXPECT_EQ(std::signbit(want), std::signbit(got)) << "sign of " << got;
}

// The set is the 14 listed code points plus the 11 from U+2000 to U+200A. For U+3000 (3 bytes), s
// is "x" followed by 3 bytes and "y", so spaceAt(s, 1) and spaceBefore(s, 4) must both return 3.
TEST(Whitespace, EveryCharacterOfTheSetIsSpaceBothWays) {
    std::vector<char32_t> spaces{0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,
                                 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
    for (char32_t c = 0x2000; c <= 0x200A; ++c)
        spaces.push_back(c);
    for (char32_t c : spaces) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const std::string sp = utf8(c);
        std::string s = "x";
        s += sp;
        s += "y";
        const std::size_t n = sp.size();
        EXPECT_TRUE(isSpace(c));
        EXPECT_EQ(n, spaceAt(s, 1));
        EXPECT_EQ(n, spaceBefore(s, 1 + n));
        // Leading and trailing copies are stripped, but the copy between x and y must stay.
        EXPECT_EQ(s, trim(sp + s + sp + sp));
    }
}

TEST(Whitespace, NeighboursOfTheSetAreNotSpace) {
    // NEL, zero-width space, Mongolian vowel separator and the code points next to the set.
    for (char32_t c : {char32_t{0x08}, char32_t{0x0E}, char32_t{0x1F}, char32_t{0x85}, char32_t{0xA1},
                       char32_t{0x1681}, char32_t{0x180E}, char32_t{0x1FFF}, char32_t{0x200B},
                       char32_t{0x2027}, char32_t{0x202A}, char32_t{0x2030}, char32_t{0x205E},
                       char32_t{0x2060}, char32_t{0x3001}, char32_t{0xFEFE}, char32_t{0xFFFD}}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const std::string s = utf8(c);
        EXPECT_FALSE(isSpace(c));
        // A return of 0 means no whitespace starts at that byte; spaceBefore with the full size
        // means none ends there.
        EXPECT_EQ(0u, spaceAt(s, 0));
        EXPECT_EQ(0u, spaceBefore(s, s.size()));
        // Only the ASCII blanks around the code point may go; the neighbour itself must survive.
        EXPECT_EQ(s, trim(" " + s + " "));
    }
}

TEST(Whitespace, CutSequencesAtTheEdgesAreNotSpace) {
    // A lead byte with no continuation, or a sequence cut short, is not read as space even though
    // the bytes could begin one.
    EXPECT_EQ(0u, spaceAt("\xC2", 0));
    EXPECT_EQ(0u, spaceAt("\xE2\x80", 0));
    // A lone continuation byte has no lead before it, so nothing ends at the end of the string.
    EXPECT_EQ(0u, spaceBefore("\xA0", 1));
    EXPECT_EQ(0u, spaceBefore("\x80\x80", 2));
    // Asking past the end for spaceAt, or before the start for spaceBefore, gives 0 instead of
    // reading out of range.
    EXPECT_EQ(0u, spaceAt("ab", 2));
    EXPECT_EQ(0u, spaceBefore("ab", 0));
    EXPECT_EQ("", trim(""));
    EXPECT_EQ("", trim(" \t\r\n\xC2\xA0"));
    // trimStartView strips only leading space and trimEndView only trailing space; here the
    // trailing bytes are U+3000.
    EXPECT_EQ("a ", std::string(trimStartView(" \ta ")));
    EXPECT_EQ(" a", std::string(trimEndView(" a\xE3\x80\x80")));
}

// One parse case: name feeds SCOPED_TRACE, and want is NaN when no number should be found.
struct NumberCase {
    std::string_view name;
    std::string in;
    double want;
};

// parseDecimal skips leading whitespace from the same set, reads the longest decimal prefix, and
// gives NaN when no digit is read. An exponent counts only when digits follow, so "1e+" stops
// before the e. Only the exact word Infinity is taken, and "0x10" reads as its leading 0. Rounding
// is to nearest, ties to even: 9007199254740993 is 2^53 + 1, halfway between 2^53 and 2^53 + 2, so
// it lands on 2^53.
TEST(ParseDecimal, LongestDecimalPrefix) {
    const std::vector<NumberCase> cases{
        {"units after the number", "12.7mm", 12.7},
        {"empty", "", NaN},
        {"letters", "abc", NaN},
        {"point first", ".5", 0.5},
        {"negative point first", "-.5", -0.5},
        {"point last", "5.", 5},
        {"leading blanks", " \t\r\n 6096.00", 6096},
        {"leading wide blanks", "\xC2\xA0\xE3\x80\x80\xEF\xBB\xBF\xE2\x80\xA8 3", 3},
        {"zero-width space is no blank",
         "\xE2\x80\x8B"
         "3",
         NaN},
        {"comma ends", "5000,5", 5000},
        {"exponent", "1.2e3", 1200},
        {"upper-case exponent with sign", "25E-1", 2.5},
        {"exponent without digits", "1e", 1},
        {"exponent with sign only", "1e+", 1},
        {"exponent then letter", "1e-x", 1},
        {"plus sign", "+3", 3},
        {"sign then blank", "- 5", NaN},
        {"lone point", ".", NaN},
        {"lone sign", "-", NaN},
        {"sign and point", "+.e1", NaN},
        {"exponent alone", "e5", NaN},
        {"hexadecimal prefix", "0x10", 0},
        {"negative zero", "-0", -0.0},
        {"Infinity", "Infinity", INF},
        {"signed Infinity", "-Infinityx", -INF},
        {"plus Infinity", "+Infinity", INF},
        {"lower-case infinity", "infinity", NaN},
        {"short Inf", "Inf", NaN},
        {"nan", "NaN", NaN},
        {"overflow", "1e400", INF},
        {"overflow from digits", std::string(400, '9'), INF},
        {"negative overflow", "-1e400", -INF},
        {"underflow", "1e-400", 0},
        {"negative underflow", "-1e-400", -0.0},
        {"underflow from zeros", "0." + std::string(400, '0') + "1", 0},
        {"zero with a huge exponent", "0e99999999999999999999", 0},
        {"below half the smallest subnormal", "2e-324", 0},
        {"rounds to the smallest subnormal", "3e-324", 4.9406564584124654e-324},
        {"correctly rounded", "0.1", 0.1},
        {"tie to even", "9007199254740993", 9007199254740992.0},
        {"largest double", "1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameDouble(c.want, parseDecimal(c.in));
    }
}

// parseInteger takes an optional sign and then decimal digits or a 0x/0X hexadecimal part. It
// stops at a point or an exponent, and unlike parseDecimal it gives NaN for "0x" with no hex
// digit. Twenty nines round to the double 1e20, and 400 nines overflow to infinity.
TEST(ParseInteger, SignDigitsOrHexadecimal) {
    const std::vector<NumberCase> cases{
        {"fraction dropped", "3.9", 3},
        {"letters after", "2x", 2},
        {"empty", "", NaN},
        {"letters", "abc", NaN},
        {"blank and minus", " \xC2\xA0-12", -12},
        {"plus", "+7", 7},
        {"negative zero", "-0", -0.0},
        {"exponent not read", "1e3", 1},
        {"hexadecimal", "0x1F", 31},
        {"upper-case X", "0X1f", 31},
        {"negative hexadecimal", "-0x10", -16},
        {"prefix without digits", "0x", NaN},
        {"prefix then non-digit", "0xg", NaN},
        {"twenty digits", "99999999999999999999", 1e20},
        {"beyond a double", std::string(400, '9'), INF},
        {"point first", ".5", NaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameDouble(c.want, parseInteger(c.in));
    }
}

// One fixed() case: the value, the number of decimals, and the exact text expected.
struct FixedCase {
    double x;
    int n;
    std::string_view want;
};

// fixed rounds the exact binary value, not its shortest decimal, with ties away from zero. For
// example, 1.005 is stored a little below 1.005, so it prints "1.00", while 0.125 is an exact tie
// and prints "0.13". A negative value that rounds to zero keeps its minus sign, but -0.0 prints
// none. Large values print every integer digit, for example all 309 digits of the largest double.
TEST(Fixed, RoundsTheExactBinaryValueTiesAwayFromZero) {
    const std::vector<FixedCase> cases{
        {0.125, 2, "0.13"}, // exact tie: away from zero, not to even
        {-0.125, 2, "-0.13"},
        {100.125, 2, "100.13"},
        {1.005, 2, "1.00"}, // the double nearest 1.005 lies below it
        {9.995, 2, "9.99"},
        {0.045, 2, "0.04"},
        {0.055, 2, "0.06"},
        {1.45, 1, "1.4"},
        {9.996, 2, "10.00"},
        {6096, 2, "6096.00"},
        {1162.7, 2, "1162.70"},
        {-12.5, 2, "-12.50"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {0.49999999999999994, 0, "0"},
        {4503599627370495.5, 0, "4503599627370496"},
        {1234.5678, 0, "1235"},
        {-0.004, 2, "-0.00"}, // the sign stays when the digits round to zero
        {-1e-300, 2, "-0.00"},
        {-0.0, 2, "0.00"}, // negative zero has none
        {0, 0, "0"},
        {5e-324, 2, "0.00"},
        {0.1, 19, "0.1000000000000000056"},
        {0.3, 19, "0.2999999999999999889"},
        {0.1, 20, "0.10000000000000000555"},
        {1e-7, 20, "0.00000010000000000000"},
        {2.5e-8, 8, "0.00000002"},
        {1.5e-8, 8, "0.00000001"},
        {123456789012345678.0, 1, "123456789012345680.0"},
        {9223372036854777856.0, 2, "9223372036854777856.00"},
        {18446744073709549568.0, 3, "18446744073709549568.000"},
        {1e20, 2, "100000000000000000000.00"},
        {1e21, 2, "1000000000000000000000.00"},
        {std::numeric_limits<double>::max(), 0,
         "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
         "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
         "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
         "168738177180919299881250404026184124858368"},
        {NaN, 2, "NaN"},
        {INF, 2, "Infinity"},
        {-INF, 2, "-Infinity"},
    };
    for (const auto& c : cases) {
        // The expected text labels each case because printing the double would hide the digits
        // that matter.
        SCOPED_TRACE(std::string(c.want));
        EXPECT_EQ(c.want, fixed(c.x, c.n));
    }
}

TEST(Fixed, SmallestSubnormalInFull) {
    // 5e-324 is 2^-1074, whose exact decimal form has 1074 decimals ending in a power of five, so
    // the text is "0." plus 1074 digits, 1076 characters in all.
    const std::string s = fixed(5e-324, 1074);
    EXPECT_EQ(1076u, s.size());
    EXPECT_TRUE(s.starts_with("0.000000"));
    EXPECT_TRUE(s.ends_with("19718265533447265625"));
    // At 1200 decimals the expansion is exact and simply padded: 1 sign + 1076 + 126 zeros = 1203
    // characters.
    const std::string longer = fixed(-5e-324, 1200);
    EXPECT_EQ(1203u, longer.size());
    EXPECT_EQ("-" + s + std::string(126, '0'), longer);
}

// Reference rounding from the C library's exact expansion (%.1100f prints every digit of
// any double), rounded here by hand, ties away from zero.
std::string referenceFixed(double x, int n) {
    // 1500 bytes holds 309 integer digits of the largest double, the point, 1100 decimals and the
    // terminator.
    std::vector<char> buf(1500);
    // The sign is handled apart, so only the magnitude is expanded; 1100 decimals cover the at
    // most 1074 any double has.
    std::snprintf(buf.data(), buf.size(), "%.1100f", std::fabs(x));
    const std::string exact(buf.data());
    const std::size_t point = exact.find('.');
    // digits holds the integer part followed by the first n decimals, with the point removed.
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(n));
    // Since the expansion is exact, a next digit of 5 or more means at least half a unit, so the
    // magnitude rounds up. For 9.996 with n = 2, "999" carries to "1000", intLen is 2, and the
    // result is "10.00".
    if (exact[point + 1 + static_cast<std::size_t>(n)] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        // When every digit was 9, the carry adds a new leading 1.
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(n);
    // The sign follows x < 0, so -0.004 gives "-0.00" while -0.0 gets none, the same as fixed.
    std::string out = x < 0 ? "-" : "";
    out += digits.substr(0, intLen);
    if (n > 0) {
        out += '.';
        out += digits.substr(intLen);
    }
    return out;
}

TEST(Fixed, MatchesTheExactExpansionOnTiesAndRandomValues) {
    // Every x.xx5 below 100, where ties and near-ties lie.
    for (int k = 0; k < 20000; ++k) {
        // Values (k + 0.5) / 200 run from 0.0025 to 99.9975, and each is tried with both signs.
        const double x = (k + 0.5) / 200.0;
        ASSERT_EQ(referenceFixed(x, 2), fixed(x, 2)) << k;
        ASSERT_EQ(referenceFixed(-x, 2), fixed(-x, 2)) << k;
    }
    // Random bit patterns and decimal counts, through both the integer and the digit path.
    std::mt19937_64 rng(20240611);
    for (int k = 0; k < 20000; ++k) {
        double x = 0;
        const std::uint64_t bits = rng();
        // Random 64-bit patterns become doubles of every magnitude, subnormals included; NaN and
        // infinities are skipped.
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x))
            continue;
        // Bring most values into the range where lengths live.
        if (k % 2 == 0) {
            int e = 0;
            // frexp gives a mantissa in [0.5, 1), and ldexp rescales it by 2^e with e from -20 to
            // 59, so about half the values fall between 2^-21 and 2^59.
            x = std::ldexp(std::frexp(x, &e), static_cast<int>(rng() % 80) - 20);
        }
        // Between 0 and 24 decimals.
        const int n = static_cast<int>(rng() % 25);
        ASSERT_EQ(referenceFixed(x, n), fixed(x, n)) << x << " " << n;
    }
}

struct PlainCase {
    double x;
    std::string_view want;
};

// plainNumber prints the shortest digits that read back to the same double. It uses plain notation
// from 1e-6 up to below 1e21 and exponent form outside that range ("1e-7", "1e+21"). Both zeros
// print "0".
TEST(PlainNumber, ShortestRoundTripText) {
    const std::vector<PlainCase> cases{
        {12.7, "12.7"},
        {6096, "6096"},
        {0, "0"},
        {-0.0, "0"},
        {-1.5, "-1.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456.789, "123456.789"},
        {1e-6, "0.000001"},
        {1.23e-6, "0.00000123"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {-1e-7, "-1e-7"},
        {1e20, "100000000000000000000"},
        {999999999999999900000.0, "999999999999999900000"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {NaN, "NaN"},
        {INF, "Infinity"},
        {-INF, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.want));
        EXPECT_EQ(c.want, plainNumber(c.x));
    }
}

struct RoundCase {
    double x;
    double want;
};

TEST(RoundHalfUp, NearestIntegerTiesTowardsPlusInfinity) {
    const std::vector<RoundCase> cases{
        {2.5, 3},
        {-2.5, -2},
        {1.5, 2},
        {-1.5, -1},
        {0.5, 1},
        {-0.5, -0.0},
        {-0.4, -0.0},
        {0.49999999999999994, 0}, // floor(x + 0.5) would give 1
        {-0.50000000000000011, -1},
        {4503599627370495.5, 4503599627370496},
        {4503599627370497, 4503599627370497},
        {1e300, 1e300},
        {-7.2, -7},
        {NaN, NaN},
        {INF, INF},
        {-INF, -INF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plainNumber(c.x));
        expectSameDouble(c.want, roundHalfUp(c.x));
    }
}

// utf16Length counts one unit per code point below U+10000 and two above (the 4-byte UTF-8 forms).
// utf16Cut keeps the longest prefix of whole code points that fits in the given number of units.
TEST(Utf16, LengthAndCutNeverSplitACharacter) {
    const std::string smile = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units
    EXPECT_EQ(0u, utf16Length(""));
    EXPECT_EQ(3u, utf16Length("abc"));
    // Each é is 2 bytes but 1 unit, and the euro sign is 3 bytes and 1 unit.
    EXPECT_EQ(3u, utf16Length("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(1u, utf16Length("\xE2\x82\xAC"));
    EXPECT_EQ(4u, utf16Length("a" + smile + "b"));

    EXPECT_EQ("", utf16Cut("", 5));
    EXPECT_EQ("abc", utf16Cut("abc", 5));
    EXPECT_EQ("ab", utf16Cut("abc", 2));
    EXPECT_EQ("", utf16Cut("abc", 0));
    EXPECT_EQ("\xC3\xA9t", utf16Cut("\xC3\xA9t\xC3\xA9", 2));
    EXPECT_EQ("a", utf16Cut("a" + smile + "b", 2)); // the pair does not fit in one unit
    EXPECT_EQ("a" + smile, utf16Cut("a" + smile + "b", 3));
}

} // namespace
} // namespace korvane
