/*
 * Tests the length-unit helpers: the exact millimetre constants, reading a unit setting,
 * millimetres shown as feet and inches to the nearest sixteenth, length and table-cell formatting
 * in both units, and num, which never yields NaN or negative zero.
 */
#include <core/units/units.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Units, ConstantsAreTheLiterals) {
    EXPECT_EQ(MM_PER_INCH, 25.4);
    EXPECT_EQ(MM_PER_FOOT, 304.8);
    // Twelve inches computed in double is not the foot: the ruler must use the literal.
    EXPECT_NE(MM_PER_FOOT, 12 * MM_PER_INCH);
}

TEST(Units, UnitFromValue) {
    // Only the exact lower-case "imp" selects imperial; empty, upper-case or padded values all
    // fall back to millimetres.
    EXPECT_EQ(unitFromValue("imp"), Unit::Imp);
    EXPECT_EQ(unitFromValue("mm"), Unit::Mm);
    EXPECT_EQ(unitFromValue(""), Unit::Mm);
    EXPECT_EQ(unitFromValue("IMP"), Unit::Mm);
    EXPECT_EQ(unitFromValue("imp "), Unit::Mm);
    EXPECT_TRUE(isImp(Unit::Imp));
    EXPECT_FALSE(isImp(Unit::Mm));
}

TEST(Units, ToFtIn) {
    struct Case {
        double mm;
        std::string_view want;
    };
    const Case cases[] = {
        {0, "0' 0\""},
        {-0.0, "0' 0\""}, // negative zero takes no sign
        {0.79, "0' 0\""},
        {0.79375, "0' 1/16\""}, // exactly half a sixteenth rounds up
        {1.5875, "0' 1/16\""},
        {3.175, "0' 1/8\""}, // 2 sixteenths
        {12.7, "0' 1/2\""},  // 8 sixteenths
        {19.05, "0' 3/4\""}, // 12 sixteenths
        {25.4, "0' 1\""},
        {100, "0' 3-15/16\""},
        {304.0, "0' 11-15/16\""},
        {304.5, "1' 0\""}, // rounds up into the next foot, never 12 inches
        {304.8, "1' 0\""},
        {393.7, "1' 3-1/2\""},
        {1000, "3' 3-3/8\""},
        {2500, "8' 2-7/16\""},
        {3000, "9' 10-1/8\""},
        {6000, "19' 8-1/4\""},
        {6096, "20' 0\""},
        {9538.1, "31' 3-1/2\""},
        {9538.099999999999, "31' 3-1/2\""},
        {12192, "40' 0\""},
        {-1.5875, "-0' 1/16\""},
        {-0.01, "-0' 0\""}, // the sign is decided before rounding
        {-304.5, "-1' 0\""},
        {-0.79375, "-0' 1/16\""}, // the tie goes up on the magnitude
    };
    for (const Case& c : cases) {
        // The input is traced because several cases share one expected text.
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(toFtIn(c.mm), c.want);
    }
}

// Non-finite inputs put their text in the feet field with 0 inches, and the largest double must
// still yield the ' separator and closing quote.
TEST(Units, ToFtInOfNoNumberDoesNotFail) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(toFtIn(std::nan("")), "NaN' 0\"");
    EXPECT_EQ(toFtIn(inf), "Infinity' 0\"");
    EXPECT_EQ(toFtIn(-inf), "-Infinity' 0\"");
    // The largest double still gives feet and inches without overflowing an integer.
    const std::string huge = toFtIn(std::numeric_limits<double>::max());
    EXPECT_NE(huge.find("' "), std::string::npos) << huge;
    EXPECT_EQ(huge.back(), '"') << huge;
}

TEST(Units, FmtLenAndFmtCell) {
    struct Case {
        std::string_view name;
        double mm;
        int dec; // -1: fmtCell
        std::string_view mmText;
        std::string_view impText;
    };
    const Case cases[] = {
        {"6096 one decimal", 6096, 1, "6096.0 mm", "20' 0\""},
        {"6096 two decimals", 6096, 2, "6096.00 mm", "20' 0\""},
        {"12.7", 12.7, 1, "12.7 mm", "0' 1/2\""},
        {"last end of example 1", 9538.099999999999, 2, "9538.10 mm", "31' 3-1/2\""},
        {"exact tie away from zero", 0.25, 1, "0.3 mm", "0' 0\""},
        {"0.05 stored above", 0.05, 1, "0.1 mm", "0' 0\""},
        {"1.45 stored below", 1.45, 1, "1.4 mm", "0' 1/16\""},
        {"1.005 stored below", 1.005, 2, "1.00 mm", "0' 1/16\""},
        {"negative rounding to zero", -0.04, 1, "-0.0 mm", "-0' 0\""},
        {"cell 3012.7", 3012.7, -1, "3012.70", "9' 10-5/8\""},
        {"cell 0", 0, -1, "0.00", "0' 0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dec < 0) {
            EXPECT_EQ(fmtCell(c.mm, Unit::Mm), c.mmText);
            EXPECT_EQ(fmtCell(c.mm, Unit::Imp), c.impText);
        } else {
            EXPECT_EQ(fmtLen(c.mm, Unit::Mm, c.dec), c.mmText);
            EXPECT_EQ(fmtLen(c.mm, Unit::Imp, c.dec), c.impText);
            // The imperial text must not depend on the decimal count.
            EXPECT_EQ(fmtLen(c.mm, Unit::Imp, 1), fmtLen(c.mm, Unit::Imp, 2));
        }
    }
    EXPECT_EQ(fmtLen(6096, Unit::Mm), "6096.0 mm"); // one decimal by default
}

// num reads a leading number the way parseDecimal accepts it, but a missing number gives 0 rather
// than NaN, and "-0" must come back as +0.
TEST(Units, Num) {
    struct Case {
        std::string_view in;
        double want;
    };
    const Case cases[] = {
        {"45.5", 45.5}, {"15deg", 15}, {" 7", 7},      {"", 0},     {"abc", 0},
        {"-0", 0},      {"0", 0},      {"-2.5", -2.5}, {".5", 0.5}, {"1e3", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const double v = num(c.in);
        EXPECT_FALSE(std::isnan(v));
        EXPECT_EQ(v, c.want);
        // EXPECT_EQ cannot tell -0.0 from 0, so the sign bit is checked directly.
        if (c.want == 0) {
            EXPECT_FALSE(std::signbit(v)) << "zero must be positive";
        }
    }
}

} // namespace
} // namespace korvane
