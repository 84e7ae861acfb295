// Natural name order: how a project folder's files are listed.

#include <core/nc1/file_name.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Each pair is checked both ways, which proves a strict order. Runs of digits compare by value
// whatever their length, letters compare without case, and ties fall back to bytes.
TEST(NaturalLess, PairsInOrder) {
    struct Case {
        const char* name;
        std::string_view before;
        std::string_view after;
    };
    const Case cases[] = {
        {"numbers by value", "P2.nc1", "P10.nc1"},
        {"number longer than any integer", "P99999999999999999999998", "P99999999999999999999999"},
        {"more digits past leading zeros", "P009", "P10"},
        {"letters whatever their case", "p2", "P10"},
        {"case-folded letters before the next letter", "a", "B"},
        {"prefix first", "P1", "P1-2"},
        {"digits before letters", "P1", "PA"},
        {"equal value: fewer leading zeros first (byte order)", "P007", "P7"},
        {"equal but for case: byte order", "P1.NC1", "P1.nc1"},
        {"folder name among files", "HEA200", "HEB100.nc1"},
        {"accented letters after ASCII", "Poutre", "Poutré"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(naturalLess(c.before, c.after));
        EXPECT_FALSE(naturalLess(c.after, c.before));
    }
    // A name is never less than itself, as std::sort requires.
    EXPECT_FALSE(naturalLess("P1", "P1"));
}

// By value, P1-9 comes before P1-10. Both come before P1.nc1 because "-" orders before "." after
// the shared "P1". p3.NC1 falls between P2 and P10 whatever its case.
TEST(NaturalLess, SortsAFolderAsAFileManagerWould) {
    std::vector<std::string> names{"P10.nc1", "p3.NC1",    "P1.nc1",  "A200.nc",
                                   "P2.nc1",  "P1-10.nc1", "P1-9.nc1"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"A200.nc", "P1-9.nc1", "P1-10.nc1", "P1.nc1", "P2.nc1",
                                               "p3.NC1", "P10.nc1"}));
}

} // namespace
} // namespace korvane
