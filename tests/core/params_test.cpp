/*
 * Checks how paramsFromTexts turns the typed texts of the controls (ParamTexts) into MergeParams,
 * and which texts numberFieldValue keeps. Each test starts from a default ParamTexts, changes only
 * the fields under test, runs paramsFromTexts and compares the result field by field. Every case
 * therefore also relies on the defaults that DefaultsOfTheControls pins down.
 */
#include <cmath>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include <core/plan/params.h>

namespace korvane {
namespace {

// numberFieldValue returns the text unchanged when it is a plain decimal number, and an empty
// string otherwise; kept says which. The table accepts an optional leading minus, digits on both
// sides of any point, and an exponent with an optional sign. It drops spaces, a leading plus, a
// bare point, commas, units, hex, words and double signs.
TEST(Params, NumberFieldValue) {
    struct Case {
        std::string_view in;
        bool kept;
    };
    const Case cases[] = {
        {"12.7", true},   {"0", true},      {"-3", true},        {"-0", true},    {"6096", true},
        {"1e3", true},    {"2.5E-2", true}, {"1e+3", true},      {"007", true},   {"", false},
        {" 12.7", false}, {"12.7 ", false}, {".5", false},       {"5.", false},   {"+5", false},
        {"-", false},     {"1e", false},    {"1e+", false},      {"12,7", false}, {"12.7mm", false},
        {"abc", false},   {"--1", false},   {"Infinity", false}, {"0x10", false}, {"1.2.3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Comparing against std::string() instead of a flag also checks that accepted text comes
        // back whole, with no trimming or reformatting.
        EXPECT_EQ(numberFieldValue(c.in), c.kept ? std::string(c.in) : std::string());
    }
}

TEST(Params, Kerf) {
    struct Case {
        std::string_view text;
        double raw; // NaN written as NaN
        double kerf;
        bool invalid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // kerfRaw keeps what the text parses to, NaN when the text is not a number field value. kerf
    // is 0 whenever kerfInvalid holds, so "-1" gives raw -1 but kerf 0.
    const Case cases[] = {
        {"12.7", 12.7, 12.7, false}, {"0", 0, 0, false},      {"3.175", 3.175, 3.175, false},
        {"1e1", 10, 10, false},      {"-1", -1, 0, true},     {"", nan, 0, true},
        {"abc", nan, 0, true},       {" 12.7", nan, 0, true}, // not a number field value: reads as empty
        {"12.7mm", nan, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParamTexts t;
        t.kerf = std::string(c.text);
        const MergeParams p = paramsFromTexts(t);
        // NaN never compares equal to itself, so the NaN rows need isnan instead of EXPECT_EQ.
        if (std::isnan(c.raw)) {
            EXPECT_TRUE(std::isnan(p.kerfRaw));
        } else {
            EXPECT_EQ(p.kerfRaw, c.raw);
        }
        EXPECT_EQ(p.kerf, c.kerf);
        EXPECT_EQ(kerfInvalid(p), c.invalid);
    }
}

TEST(Params, StockAndAutomaticDistribution) {
    struct Case {
        std::string_view name;
        std::string_view choice;
        std::string_view custom;
        bool autoBox;
        double stock;
        bool autoSplit;
    };
    // autoSplit is expected only when the box is ticked and the resulting stock is above zero.
    // Choice "0", or a custom text that is zero, negative, empty or not a number, gives stock 0
    // and turns the split off even with the box ticked.
    const Case cases[] = {
        {"no stock", "0", "6096", true, 0, false},
        {"20 ft", "6096", "", true, 6096, true},
        {"30 ft, box unticked", "9144", "", false, 9144, false},
        {"40 ft", "12192", "", true, 12192, true},
        {"6 m", "6000", "", true, 6000, true},
        {"12 m", "12000", "", true, 12000, true},
        {"custom", "custom", "7500.5", true, 7500.5, true},
        {"custom zero", "custom", "0", true, 0, false},
        {"custom negative", "custom", "-6096", true, 0, false},
        {"custom empty", "custom", "", true, 0, false},
        {"custom not a number", "custom", "6 m", true, 0, false},
        {"custom exponent", "custom", "6.096e3", true, 6096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamTexts t;
        t.stockChoice = std::string(c.choice);
        t.stockCustom = std::string(c.custom);
        t.autoSplit = c.autoBox;
        const MergeParams p = paramsFromTexts(t);
        EXPECT_EQ(p.stock, c.stock);
        // signbit catches a stock of -0, which EXPECT_EQ against 0 would let through.
        EXPECT_FALSE(std::signbit(p.stock));
        EXPECT_EQ(p.autoSplit, c.autoSplit);
    }
}

TEST(Params, OptimisedDistributionOnlyWithTheAutomaticOne) {
    struct Case {
        std::string_view name;
        std::string_view choice;
        bool autoBox;
        bool optimiseBox;
        bool optimise;
    };
    // optimise is expected only when its box, the automatic box and a nonzero stock all hold. The
    // last row shows that stock 0 cancels it through the automatic distribution.
    const Case cases[] = {
        {"both ticked", "12000", true, true, true},
        {"optimise unticked", "12000", true, false, false},
        {"automatic unticked", "12000", false, true, false},
        {"no stock length", "0", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamTexts t;
        t.stockChoice = std::string(c.choice);
        t.autoSplit = c.autoBox;
        t.optimise = c.optimiseBox;
        EXPECT_EQ(paramsFromTexts(t).optimise, c.optimise);
    }
}

TEST(Params, MicroJointWidth) {
    struct Case {
        std::string_view text;
        double width;
    };
    // Unlike kerf and remnant, the width keeps negative values such as -2, and non-numbers read as
    // 0 rather than NaN.
    const Case cases[] = {{"5", 5}, {"2.5", 2.5}, {"", 0}, {"abc", 0}, {"0", 0}, {"-0", 0}, {"-2", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParamTexts t;
        t.tabEnabled = true;
        t.tabWidth = std::string(c.text);
        const MergeParams p = paramsFromTexts(t);
        EXPECT_TRUE(p.tab.enabled);
        EXPECT_EQ(p.tab.width, c.width);
        EXPECT_FALSE(std::isnan(p.tab.width));
    }
    ParamTexts off;
    off.tabEnabled = false;
    off.tabWidth = "3";
    // The width is read even while the option is off.
    EXPECT_FALSE(paramsFromTexts(off).tab.enabled);
    EXPECT_EQ(paramsFromTexts(off).tab.width, 3);
}

TEST(Params, DefaultsOfTheControls) {
    // These are the values every other test inherits for the fields it leaves alone, for example
    // kerf 12.7 in the stock tests.
    const MergeParams p = paramsFromTexts(ParamTexts{});
    EXPECT_EQ(p.kerfRaw, 12.7);
    EXPECT_EQ(p.kerf, 12.7);
    EXPECT_EQ(p.stock, 0);
    EXPECT_FALSE(p.autoSplit);
    EXPECT_FALSE(p.optimise);
    EXPECT_FALSE(p.tab.enabled);
    EXPECT_EQ(p.tab.width, 5);
    EXPECT_EQ(p.minRemnant, 0);
}

TEST(Params, ReusableRemnantLength) {
    struct Case {
        std::string_view text;
        double want; // 0: no remnant kept
    };
    // Only finite positive lengths are kept. "1e999", beyond double range, gives 0 just like
    // negative or non-numeric text.
    const Case cases[] = {
        {"", 0},     {"1000", 1000}, {"999.5", 999.5}, {"0", 0},
        {"-500", 0}, {"1e999", 0},   {"abc", 0},       {"12mm", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParamTexts t;
        t.minRemnant = std::string(c.text);
        EXPECT_EQ(paramsFromTexts(t).minRemnant, c.want);
    }
}

} // namespace
} // namespace korvane
