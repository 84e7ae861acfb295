/*
 * Tests makeFileEntry, which decodes a file's bytes, records the encoding it chose, parses the NC1
 * text and sets the starting quantity; when parsing fails, parsed is null and the message is kept.
 * It also tests makeUnreadableEntry for files that could not be read, and quantityFromInteger, the
 * rule that turns any number into a count of at least one. nc1 builds a minimal header in which
 * only the quantity value and the length change from case to case.
 */
#include <core/plan/file_entry.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <core/plan/plan.h>
#include <core/text/text.h>
#include "support/test_support.h"

namespace korvane {
namespace {

// Quantities saturate at this value instead of wrapping round.
constexpr std::int64_t QTY_MAX = std::numeric_limits<std::int64_t>::max();

// A small NC1 text: twenty header values, one hole, EN.
std::string nc1(std::string_view qty, std::string_view length = "3000") {
    // The position read back as pos_name is A1, and the value written right after S355 is the
    // quantity the tests vary.
    std::string text = "ST\n** made by hand\n1001\nD1\n1\nA1\nS355\n";
    text += std::string(qty) + "\n";
    // The length comes right after the profile and its code line. The single BO line gives the
    // piece one hole.
    text += "IPE 200\nI\n" + std::string(length) +
            "\n200\n100\n8.5\n5.6\n12\n22.4\n0.768\n0\n0\n0\n0\nBO\n  v 100.00u 50.00 22.00\nEN\n";
    return text;
}

// content holds the decoded text, and the parsed piece's source is the file name.
TEST(FileEntry, ReadsPieceAndStartingQuantity) {
    const FileEntry e = makeFileEntry(7, "A1.nc1", nc1("4"));
    EXPECT_EQ(e.id, 7);
    EXPECT_EQ(e.name, "A1.nc1");
    EXPECT_EQ(e.content, nc1("4"));
    ASSERT_NE(e.parsed, nullptr);
    EXPECT_FALSE(e.parseErr.has_value());
    EXPECT_EQ(e.parsed->pos_name, "A1");
    EXPECT_EQ(e.parsed->profile, "IPE 200");
    EXPECT_EQ(e.parsed->length, 3000);
    EXPECT_EQ(e.parsed->source, "A1.nc1");
    EXPECT_EQ(e.qty, 4);
}

TEST(FileEntry, StartingQuantityFromTheHeader) {
    struct Case {
        std::string_view typeCode;
        std::int64_t qty;
    };
    // From the header value, a leading number is read, including a 0x prefix and a + sign, and
    // decimals are cut: "2x" gives 2 and "3.9" gives 3. Zero, negatives, empty or unreadable
    // values give 1.
    const Case cases[] = {
        {"1", 1},
        {"12", 12},
        {"0", 1},
        {"-3", 1},
        {"", 1},
        {"abc", 1},
        {"2x", 2},
        {"3.9", 3},
        {"0x10", 16},
        {"+5", 5},
        // A count beyond any integer type saturates instead of wrapping round.
        {"99999999999999999999999", QTY_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeCode);
        const FileEntry e = makeFileEntry(1, "q.nc1", nc1(c.typeCode));
        ASSERT_NE(e.parsed, nullptr);
        EXPECT_EQ(e.qty, c.qty);
    }
}

TEST(FileEntry, DecodesTheBytesFirst) {
    // UTF-8 with a byte-order mark: the mark is dropped before reading.
    const std::string utf8 = "\xEF\xBB\xBF" + nc1("2");
    const FileEntry a = makeFileEntry(1, "bom.nc1", utf8);
    // content compares equal to the plain text, so the mark is not part of what is kept.
    EXPECT_EQ(a.content, nc1("2"));
    ASSERT_NE(a.parsed, nullptr);
    EXPECT_EQ(a.qty, 2);

    // UTF-16LE with its mark.
    std::string utf16 = "\xFF\xFE";
    // Each ASCII byte paired with a zero byte is its UTF-16LE unit.
    for (char ch : nc1("3")) {
        utf16 += ch;
        utf16 += '\0';
    }
    const FileEntry b = makeFileEntry(2, "wide.nc1", utf16);
    EXPECT_EQ(b.content, nc1("3"));
    ASSERT_NE(b.parsed, nullptr);
    EXPECT_EQ(b.qty, 3);
    EXPECT_EQ(b.encoding, TextEncoding::Utf16Le);
}

TEST(FileEntry, RecordsWhatTheBytesWereReadAs) {
    std::string latin = nc1("1");
    // Seven characters is the length of "IPE 200", so the profile becomes the single-byte word.
    latin.replace(latin.find("IPE 200"), 7, "Corni\xE8re");
    std::string oneBroken = nc1("1");
    // The comment gets a valid UTF-8 pair and then a lone E9. The whole file then reads as
    // Windows-1252, while the ASCII profile is unaffected.
    oneBroken.replace(oneBroken.find("hand"), 4, "h\xC3\xA0nd \xE9");
    struct Case {
        std::string_view name;
        std::string bytes;
        TextEncoding encoding;
        std::string_view profile;
    };
    const Case cases[] = {
        {"UTF-8", nc1("1"), TextEncoding::Utf8, "IPE 200"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + nc1("1"), TextEncoding::Utf8, "IPE 200"},
        {"Windows-1252", latin, TextEncoding::Windows1252, "Corni\xC3\xA8re"},
        // One stray byte in a comment makes the whole file single-byte; nothing is replaced.
        {"UTF-8 with one broken byte", oneBroken, TextEncoding::Windows1252, "IPE 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileEntry e = makeFileEntry(1, "p.nc1", c.bytes);
        EXPECT_EQ(e.encoding, c.encoding);
        ASSERT_NE(e.parsed, nullptr);
        EXPECT_EQ(e.parsed->profile, c.profile);
        // None of these readings may put a replacement character into content.
        EXPECT_EQ(e.content.find("\xEF\xBF\xBD"), std::string::npos);
    }
    // An unreadable entry still reports an encoding, and it is UTF-8.
    EXPECT_EQ(makeUnreadableEntry(1, "x.nc1").encoding, TextEncoding::Utf8);
}

// A failed parse still yields an entry: parsed is null, the message is prefixed with the file
// name, and the text is kept as given. qty is 1 even when the header says 5, as in len.nc1.
TEST(FileEntry, ParseFailureKeepsTheMessage) {
    struct Case {
        std::string_view name;
        std::string text;
        std::string_view message;
    };
    const Case cases[] = {
        {"empty.nc1", "", "empty.nc1 : bloc ST attendu en premier"},
        {"short.NC1", "ST\n1\n2\n", "short.NC1 : entête ST incomplète"},
        {"len.nc1", nc1("5", "abc"), "len.nc1 : longueur illisible dans l'entête (« abc »)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileEntry e = makeFileEntry(9, std::string(c.name), c.text);
        EXPECT_EQ(e.parsed, nullptr);
        ASSERT_TRUE(e.parseErr.has_value());
        EXPECT_EQ(*e.parseErr, c.message);
        EXPECT_EQ(e.qty, 1); // whatever the header said
        EXPECT_EQ(e.content, c.text);
        EXPECT_EQ(e.name, c.name);
    }
}

TEST(FileEntry, UnreadableFile) {
    const FileEntry e = makeUnreadableEntry(3, "B12.nc1");
    EXPECT_EQ(e.id, 3);
    EXPECT_EQ(e.name, "B12.nc1");
    EXPECT_EQ(e.content, "");
    EXPECT_EQ(e.qty, 1);
    EXPECT_EQ(e.parsed, nullptr);
    ASSERT_TRUE(e.parseErr.has_value());
    EXPECT_EQ(*e.parseErr, "B12.nc1 : lecture du fichier impossible");
}

TEST(FileEntry, CorpusFileReads) {
    const std::string bytes =
        test::readFile(test::corpusDir() / "tluijken__dstv" / "tests__data__0008-SE0004.nc1");
    const FileEntry e = makeFileEntry(1, "0008-SE0004.nc1", bytes);
    // The parse message is printed only when parsed is null, to explain the failure.
    ASSERT_NE(e.parsed, nullptr) << e.parseErr.value_or("");
    EXPECT_EQ(e.parsed->profile, "UPE 200");
    EXPECT_EQ(e.qty, 1);
}

// NaN, zeros, negatives and minus infinity give 1. 2^63 does not fit in int64 and saturates, while
// the largest double below it converts exactly.
TEST(FileEntry, QuantityFromInteger) {
    struct Case {
        double v;
        std::int64_t want;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1, 1},
        {2, 2},
        {0, 1},
        {-0.0, 1},
        {-3, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {2000000000, 2000000000},
        {9007199254740993.0, 9007199254740992},       // as the double holds it
        {9223372036854774784.0, 9223372036854774784}, // largest double below 2^63
        {9223372036854775808.0, QTY_MAX},             // 2^63 itself
        {1e300, QTY_MAX},
        {inf, QTY_MAX},
        {-inf, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(quantityFromInteger(c.v), c.want);
    }
}

// Unlike the header reading, this chain turns "1e3" and " 4" into 1, while "2.5" still truncates
// to 2.
TEST(FileEntry, QuantityFieldCommit) {
    // The list's quantity field: number-field value, then parseInteger, then the rule.
    struct Case {
        std::string_view text;
        std::int64_t want;
    };
    const Case cases[] = {
        {"3", 3},
        {"2.5", 2},
        {"0", 1},
        {"-3", 1},
        {"", 1},
        {"1e3", 1},
        {"abc", 1},
        {" 4", 1},
        {"2000000000", 2000000000},
        {"99999999999999999999", QTY_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quantityFromInteger(parseInteger(numberFieldValue(c.text))), c.want);
    }
}

} // namespace
} // namespace korvane
