/*
 * Tests parseNc1, which turns a file name and decoded text into a Piece. The Piece holds twenty
 * positional header values, named fields read from them, a length parsed as a number, start and
 * end cut flags, blocks of lines under two-character tags, a list of ignored tags and warnings.
 * Small helpers build the input texts: headerValues gives a full header, joinLines ends every line
 * with a chosen break, fileWith puts ST first and uses CRLF, and withoutLastBreak drops that final
 * CRLF. Failures are checked by exact message through EXPECT_THROW_MSG. A randomized test and very
 * large inputs check that every outcome is a Piece or one of the reader's three messages.
 */
#include <core/nc1/piece.h>
#include <core/nc1/reader.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <core/error.h>
#include <core/text/decode.h>

#include "support/test_support.h"

namespace korvane {
namespace {

// The twenty header values of an IPE 200 with a bevel at its end.
std::vector<std::string> headerValues() {
    // Index 8 is the length and index 7 the profile letter; indices 16 to 19 are the cut angles,
    // and only index 17 is non-zero, so a reading gives an end cut and no start cut.
    return {"ORD-7",  "DWG-12", "1",    "B12",   "S355J2", "2",     "IPE200", "I",       "6096.00", "200.00",
            "100.00", "8.50",   "5.60", "12.00", "22.40",  "0.768", "0.000",  "-45.000", "0.000",   "0.000"};
}

// A break follows every line, the last included, so the text ends with a break; an empty vector
// gives an empty string.
std::string joinLines(const std::vector<std::string>& lines, std::string_view eol) {
    std::string s;
    for (const auto& line : lines) {
        s += line;
        s += eol;
    }
    return s;
}

std::vector<std::string> sampleLines() {
    // Covers a comment before ST, a comment inside the header, indented values, a free-text line,
    // an empty line, blocks with comments and trailing blanks, an ignored SC block, then EN
    // followed by a BO block that must not be read.
    std::vector<std::string> lines{"** written by hand", "ST", "** header"};
    for (const auto& v : headerValues())
        lines.push_back("  " + v);
    lines.insert(lines.end(), {"  free text about the piece", "", "BO", "  v   150.00s   45.00  22.00   0.00",
                               "** a comment", "  o  1200u    -12.5 \t", "AK", "  o      0.00     0.00", "SC",
                               "  stamp", "EN", "BO", "  ignored"});
    return lines;
}

// Always CRLF and nothing before ST; with no header vector given, the text holds only what follows
// ST.
std::string fileWith(std::vector<std::string> header, const std::vector<std::string>& after = {}) {
    std::vector<std::string> lines{"ST"};
    lines.insert(lines.end(), header.begin(), header.end());
    lines.insert(lines.end(), after.begin(), after.end());
    return joinLines(lines, "\r\n");
}

std::string withoutLastBreak(std::string text) {
    // Assumes the text ends with the two-character CRLF that joinLines leaves.
    text.resize(text.size() - 2);
    return text;
}

TEST(ParseNc1, ReadsHeaderFieldsBlocksAndIgnoredTags) {
    // Header values are compared without the two leading blanks that sampleLines adds, so header
    // values are stored trimmed.
    const Piece p = parseNc1("B12.nc1", joinLines(sampleLines(), "\r\n"));
    EXPECT_EQ("B12.nc1", p.source);
    EXPECT_EQ(headerValues(), p.header);
    EXPECT_EQ("ORD-7", p.order);
    EXPECT_EQ("DWG-12", p.drawing);
    EXPECT_EQ("1", p.phase);
    EXPECT_EQ("B12", p.pos_name);
    EXPECT_EQ("S355J2", p.material);
    EXPECT_EQ("2", p.type_code);
    EXPECT_EQ("IPE200", p.profile);
    EXPECT_EQ("I", p.profile_letter);
    EXPECT_EQ(6096.0, p.length);
    EXPECT_EQ("200.00", p.dim1);
    EXPECT_EQ("100.00", p.dim2);
    EXPECT_EQ("8.50", p.t1);
    EXPECT_EQ("5.60", p.t2);
    EXPECT_EQ("12.00", p.radius);
    EXPECT_EQ("22.40", p.weight_len);
    EXPECT_EQ("0.768", p.paint);
    EXPECT_EQ("0.000", p.cuts.webStart);
    EXPECT_EQ("-45.000", p.cuts.webEnd);
    EXPECT_EQ("0.000", p.cuts.flangeStart);
    EXPECT_EQ("0.000", p.cuts.flangeEnd);
    EXPECT_FALSE(p.hasStartCut);
    EXPECT_TRUE(p.hasEndCut);

    // Three blocks, not four: the BO after EN is never read.
    ASSERT_EQ(3u, p.blocks.size());
    EXPECT_EQ("BO", p.blocks[0].tag);
    // Trailing whitespace goes, leading whitespace stays, comments are dropped.
    EXPECT_EQ((std::vector<std::string>{"  v   150.00s   45.00  22.00   0.00", "  o  1200u    -12.5"}),
              p.blocks[0].lines);
    EXPECT_EQ("AK", p.blocks[1].tag);
    EXPECT_EQ(std::vector<std::string>{"  o      0.00     0.00"}, p.blocks[1].lines);
    EXPECT_EQ("SC", p.blocks[2].tag);
    EXPECT_EQ(std::vector<std::string>{"  stamp"}, p.blocks[2].lines);
    // SC is still kept as a block but is also listed as ignored, unlike BO and AK.
    EXPECT_EQ(std::vector<std::string>{"SC"}, p.ignored);
}

// What a reading gives, in a form that compares whole.
std::string summary(const Piece& p) {
    // The brackets around each block line keep leading and trailing whitespace visible in the
    // comparison.
    std::string s;
    for (const auto& v : p.header)
        s += v + "|";
    s += "\n";
    for (const auto& b : p.blocks) {
        s += b.tag + ":";
        for (const auto& l : b.lines)
            s += "[" + l + "]";
        s += "\n";
    }
    for (const auto& t : p.ignored)
        s += t + ",";
    return s;
}

TEST(ParseNc1, EveryLineBreakReadsTheSame) {
    const std::vector<std::string> lines = sampleLines();
    // The CRLF reading is the reference that each variant below must match exactly.
    const std::string want = summary(parseNc1("a.nc1", joinLines(lines, "\r\n")));
    std::string mixed;
    for (std::size_t i = 0; i < lines.size(); ++i)
        mixed += lines[i] + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
    struct Case {
        std::string_view name;
        std::string text;
    };
    const std::vector<Case> cases{
        {"LF", joinLines(lines, "\n")},
        {"CR", joinLines(lines, "\r")},
        {"mixed", mixed},
        {"leading U+FEFF", "\xEF\xBB\xBF" + joinLines(lines, "\r\n")},
        {"no break after the last line",
         joinLines(lines, "\r\n").substr(0, joinLines(lines, "\r\n").size() - 2)},
    };
    // A single differing header value, block line or ignored tag changes the summary and fails
    // that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(want, summary(parseNc1("a.nc1", c.text)));
    }
}

TEST(ParseNc1, CrCrLfAndLfCrAreTwoBreaks) {
    const auto values = headerValues();
    // CR CR LF reads as CR then CRLF, and LF CR as LF then CR, so each gives one extra empty line.
    for (std::string_view eol : {"\r\r\n", "\n\r"}) {
        SCOPED_TRACE(eol == "\n\r" ? "LF CR" : "CR CR LF");
        // After the length: the empty line between the two breaks is value 10 and pushes
        // every later value down; the last one falls out of the header and is dropped.
        std::string text = "ST\r\n";
        for (std::size_t i = 0; i < values.size(); ++i)
            text += values[i] + (i == 8 ? std::string(eol) : std::string("\r\n"));
        // The block also uses doubled breaks, yet its lines below hold no empty entries: empty
        // lines are not carried into blocks.
        text += "BO" + std::string(eol) + "  10 20" + std::string(eol) + "  30 40" + std::string(eol);
        const Piece p = parseNc1("a.nc1", text);
        EXPECT_EQ("6096.00", p.header[8]);
        EXPECT_EQ("", p.header[9]);
        EXPECT_EQ("200.00", p.header[10]);
        EXPECT_EQ("-45.000", p.header[18]);
        EXPECT_EQ("0.000", p.header[19]);
        // After the shift, the -45.000 from index 17 sits at index 18, flangeStart, so the start
        // flag is set instead of the end flag.
        EXPECT_EQ("-45.000", p.cuts.flangeStart);
        EXPECT_TRUE(p.hasStartCut);
        ASSERT_EQ(1u, p.blocks.size());
        EXPECT_EQ((std::vector<std::string>{"  10 20", "  30 40"}), p.blocks[0].lines);
    }
}

struct FailCase {
    std::string_view name;
    std::string text;
    std::string want;
};

// The three messages are: ST not first, ST header incomplete, and length unreadable, which quotes
// the value.
TEST(ParseNc1, FailsWithTheThreeMessages) {
    const auto values = headerValues();
    const std::vector<std::string> nineteen(values.begin(), values.end() - 1);
    // Replaces only the length at index 8 and adds one BO block, so any failure comes from the
    // length alone.
    auto withLength = [&](std::string length) {
        auto v = values;
        v[8] = std::move(length);
        return fileWith(v, {"BO", "  10 20"});
    };
    const std::string noSt = "B12.nc1 : bloc ST attendu en premier";
    const std::string incomplete = "B12.nc1 : entête ST incomplète";
    const std::vector<FailCase> cases{
        {"empty text", "", noSt},
        {"blank and comment lines only", "\r\n  \t\r\n** comment\r\n**\r\n", noSt},
        {"U+FEFF only", "\xEF\xBB\xBF", noSt},
        {"lower-case st", "st\r\n" + joinLines(values, "\r\n"), noSt},
        {"ST with a comment on its line", "ST ** header\r\n" + joinLines(values, "\r\n"), noSt},
        {"a block before ST", "BO\r\n" + fileWith(values), noSt},
        {"ST alone", "ST", incomplete},
        {"nineteen values", withoutLastBreak(fileWith(nineteen)), incomplete},
        {"nineteen values and comments", withoutLastBreak(fileWith(nineteen, {"** one", "  ** two"})),
         incomplete},
        {"eighteen values and a final break", fileWith({values.begin(), values.end() - 2}), incomplete},
        {"length letters", withLength("abc"), "B12.nc1 : longueur illisible dans l'entête (« abc »)"},
        {"length zero", withLength("0"), "B12.nc1 : longueur illisible dans l'entête (« 0 »)"},
        {"negative length", withLength("-5"), "B12.nc1 : longueur illisible dans l'entête (« -5 »)"},
        {"empty length", withLength("   "), "B12.nc1 : longueur illisible dans l'entête («  »)"},
        {"length NaN", withLength("NaN"), "B12.nc1 : longueur illisible dans l'entête (« NaN »)"},
        {"infinite length", withLength("Infinity"),
         "B12.nc1 : longueur illisible dans l'entête (« Infinity »)"},
        {"length beyond a double", withLength("1e400"),
         "B12.nc1 : longueur illisible dans l'entête (« 1e400 »)"},
        {"length comma first", withLength(",5"), "B12.nc1 : longueur illisible dans l'entête (« ,5 »)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW_MSG(parseNc1("B12.nc1", c.text), Error, c.want);
    }
}

// The length is read from the longest leading number: "5000,5" stops at the comma and gives 5000,
// "12.7mm" gives 12.7, and the raw text stays in header[8].
TEST(ParseNc1, LengthTexts) {
    struct Case {
        std::string text;
        double want;
    };
    const std::vector<Case> cases{
        {"6096.00", 6096}, {"5000,5", 5000}, {"1.2e3", 1200},
        {"12.7mm", 12.7},  {".5", 0.5},      {"1e-300", 1e-300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = headerValues();
        v[8] = c.text;
        const Piece p = parseNc1("a.nc1", fileWith(v));
        EXPECT_EQ(c.want, p.length);
        EXPECT_EQ(c.text, p.header[8]);
    }
}

TEST(ParseNc1, StAndHeaderLayout) {
    const auto values = headerValues();
    // ST with blanks around it, comments and blanks before it.
    EXPECT_EQ(values, parseNc1("a.nc1", "\r\n** x\r\n \t ST \t\r\n" + joinLines(values, "\r\n")).header);

    // A comment between header values is passed over; a blank line is a value.
    std::vector<std::string> lines{"ST", values[0], "** between", "   ** indented"};
    lines.insert(lines.end(), values.begin() + 1, values.end());
    EXPECT_EQ(values, parseNc1("a.nc1", joinLines(lines, "\n")).header);

    std::vector<std::string> withBlank = values;
    // Twenty-one values: the blank at index 9 pushes every later value down one place, and the
    // twenty-first falls out of the header.
    withBlank.insert(withBlank.begin() + 9, "");
    const Piece p = parseNc1("a.nc1", fileWith(withBlank, {"BO", "  1 2"}));
    EXPECT_EQ("", p.dim1);
    EXPECT_EQ("200.00", p.dim2);
    EXPECT_EQ("0.000", p.cuts.flangeEnd); // value 19 moved to position 20
    // The value pushed out of the header comes before BO and is not tag-shaped, so it is dropped
    // as free text and only BO is kept.
    ASSERT_EQ(1u, p.blocks.size());

    // The header is purely positional: tag-shaped values are values.
    auto tagged = values;
    // Values reading BO and EN inside the header neither open a block nor end the reading.
    tagged[0] = "BO";
    tagged[1] = "EN";
    const Piece q = parseNc1("a.nc1", fileWith(tagged, {"AK", "  0 0"}));
    EXPECT_EQ("BO", q.order);
    EXPECT_EQ("EN", q.drawing);
    ASSERT_EQ(1u, q.blocks.size());
    EXPECT_EQ("AK", q.blocks[0].tag);
}

TEST(ParseNc1, ShortHeaderTakesBlockLinesAsValues) {
    {
        // The break that ends the last line leaves an empty last line: value 20.
        const auto values = headerValues();
        // Nineteen values and a final CRLF: the break yields an empty line that becomes value 20.
        const Piece p = parseNc1("a.nc1", fileWith({values.begin(), values.end() - 1}));
        EXPECT_EQ("", p.header[19]);
        // An empty cut angle is stored as "0", not as an empty string.
        EXPECT_EQ("0", p.cuts.flangeEnd);
    }
    const auto values = headerValues();
    // With seventeen values, BO and the first two hole lines fill indices 17 to 19, trimmed of
    // their leading blanks.
    const std::vector<std::string> seventeen(values.begin(), values.begin() + 17);
    const Piece p = parseNc1(
        "a.nc1", fileWith(seventeen, {"BO", "  10 20 22", "  30 20 22", "  50 20 22", "AK", "  0 0"}));
    EXPECT_EQ("BO", p.cuts.webEnd);
    EXPECT_EQ("10 20 22", p.cuts.flangeStart);
    EXPECT_EQ("30 20 22", p.cuts.flangeEnd);
    EXPECT_TRUE(p.hasStartCut); // 10 20 22 reads as 10
    // The end flag comes from flangeEnd, which reads as 30; webEnd "BO" gives no number.
    EXPECT_TRUE(p.hasEndCut);
    // The reading of blocks starts after them: the third hole line has no block to go to.
    ASSERT_EQ(1u, p.blocks.size());
    // The third hole line comes before AK while no block is open, so it is dropped.
    EXPECT_EQ("AK", p.blocks[0].tag);
    EXPECT_EQ(std::vector<std::string>{"  0 0"}, p.blocks[0].lines);
}

TEST(ParseNc1, HeaderOneLineShortIsCaughtByItsProfileCode) {
    // A real IPE300 file whose header misses its piece line: every later value moves up one.
    auto values = headerValues();
    // Drops the piece name at index 3 and pads the end, then sets indices 7 and 8 to what a
    // shifted IPE300 header would hold there: its length where the profile code belongs, and its
    // height where the length belongs.
    values.erase(values.begin() + 3);
    values.push_back("");
    values[7] = "6000.00";
    values[8] = "300.00";
    const Piece shifted = parseNc1("IPE300.nc1", fileWith(values));
    EXPECT_EQ(shifted.pos_name, "S355J2");
    EXPECT_EQ(shifted.profile, "I");
    // The reading still succeeds: the height 300 is taken as the length, and only the warning
    // flags the odd profile code.
    EXPECT_EQ(shifted.length, 300);
    EXPECT_EQ(
        shifted.warnings,
        std::vector<std::string>{
            "En-tête ST inhabituel dans IPE300.nc1 : code de profilé « 6000.00 » (ligne manquante ?)."});

    struct Case {
        std::string_view code;
        bool usual;
    };
    // The codes marked true raise no warning, the empty code included; longer names, other
    // letters, digits, non-ASCII text and embedded blanks each raise one warning.
    const Case cases[] = {{"I", true},  {"l", true},    {"U", true},    {"b", true},    {"RU", true},
                          {"Ro", true}, {"m", true},    {"C", true},    {"t", true},    {"SO", true},
                          {"", true},   {"IPE", false}, {"Q", false},   {"R", false},   {"SOX", false},
                          {"0", false}, {"É", false},   {"I I", false}, {"HEA", false}, {"FL", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code));
        auto header = headerValues();
        header[7] = std::string(c.code);
        const Piece p = parseNc1("a.nc1", fileWith(header));
        // Warnings are empty exactly when the code is one of the usual ones, so one odd code gives
        // no other warning.
        EXPECT_EQ(p.warnings.empty(), c.usual);
        EXPECT_EQ(p.profile_letter, c.code); // kept as read either way
    }
}

TEST(ParseNc1, PosNameDefaultsToTheFileName) {
    struct Case {
        std::string_view name;
        std::string_view want;
    };
    // When header[3] is empty, pos_name is the file name with one final .nc1 or .nc removed, in
    // any letter case; any other extension is kept, and a bare ".nc1" gives an empty name.
    const std::vector<Case> cases{
        {"B12.NC1", "B12"},
        {"b12.nc1", "b12"},
        {"B12.Nc1", "B12"},
        {"B12.nc", "B12"},
        {"B12.NC", "B12"},
        {"B12.nC", "B12"},
        {"B12.nc1.nc", "B12.nc1"},
        {"B12.nc.nc1", "B12.nc"},
        {"B12.nc2", "B12.nc2"},
        {"B12.ncx", "B12.ncx"},
        {"B12nc", "B12nc"},
        {"B12.nc1.txt", "B12.nc1.txt"},
        {"B12", "B12"},
        {"a.b.nc1", "a.b"},
        {".nc1", ""},
        {".nc", ""},
    };
    auto v = headerValues();
    v[3] = "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Piece p = parseNc1(c.name, fileWith(v));
        EXPECT_EQ(c.want, p.pos_name);
        // The header keeps the empty value even though pos_name is filled from the file name.
        EXPECT_EQ("", p.header[3]);
        EXPECT_EQ(c.name, p.source);
    }
}

// Each angle text is tried at each cut position: empty is stored as "0", anything else is kept as
// read, and a cut is flagged only when the text starts with a non-zero number, so "-0" and "abc"
// flag nothing while "12abc" does.
TEST(ParseNc1, CutAngles) {
    struct Case {
        std::string text;
        std::string kept;
        bool cut;
    };
    const std::vector<Case> cases{
        {"", "0", false},         {"0.000", "0.000", false}, {"-45", "-45", true},     {"abc", "abc", false},
        {"12abc", "12abc", true}, {"-0", "-0", false},       {"0.001", "0.001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (int position : {16, 17, 18, 19}) {
            auto v = headerValues();
            // All four angles are set to "0" first, since headerValues has -45 at index 17 and
            // would otherwise set the end flag in every case.
            for (std::size_t k = 16; k < 20; ++k)
                v[k].assign(1, '0');
            v[static_cast<std::size_t>(position)] = c.text;
            const Piece p = parseNc1("a.nc1", fileWith(v));
            // The fields are listed in header order, so position - 16 picks the field that belongs
            // to that index.
            const std::string* fields[] = {&p.cuts.webStart, &p.cuts.webEnd, &p.cuts.flangeStart,
                                           &p.cuts.flangeEnd};
            EXPECT_EQ(c.kept, *fields[position - 16]);
            EXPECT_EQ(c.text, p.header[static_cast<std::size_t>(position)]);
            // Indices 16 and 18 set the start flag, and 17 and 19 the end flag.
            const bool atStart = position == 16 || position == 18;
            EXPECT_EQ(c.cut && atStart, p.hasStartCut);
            EXPECT_EQ(c.cut && !atStart, p.hasEndCut);
        }
    }
}

TEST(ParseNc1, TagLineShape) {
    struct Case {
        std::string_view line;
        bool tag;
    };
    // A tag line is exactly two characters: an upper-case ASCII letter, then an upper-case letter
    // or a digit; "@A" and "A[" test the characters just outside A and Z.
    const std::vector<Case> cases{
        {"BO", true},
        {"B0", true},
        {"E1", true},
        {"ZZ", true},
        {"A9", true},
        {"bo", false},
        {"Bo", false},
        {"bO", false},
        {"BOX", false},
        {"B", false},
        {"1A", false},
        {"", false},
        {"B ", false},
        {"B-", false},
        {"\xC3\x89"
         "1",
         false},
        {"@A", false},
        {"A[", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.tag, isTagLine(c.line));
    }
    // Every entry of SHIFT_TAGS passes isShiftTag, while SC, EN and ST do not.
    for (auto t : SHIFT_TAGS)
        EXPECT_TRUE(isShiftTag(t));
    EXPECT_FALSE(isShiftTag("SC"));
    EXPECT_FALSE(isShiftTag("EN"));
    EXPECT_FALSE(isShiftTag("ST"));
}

TEST(ParseNc1, BlockLines) {
    // Free text and non-tags before the first tag are dropped; a tag may carry blanks around it;
    // once a block is open, non-tag lines join it as read, minus trailing whitespace.
    const Piece p =
        parseNc1("a.nc1", fileWith(headerValues(), {
                                                       "free text before any tag",
                                                       "bo", // not a tag: dropped before the first block
                                                       "   BO   ", // indented tag with trailing blanks
                                                       "  v 10 20 22 \xC2\xA0\t",
                                                       "bo", // not a tag: a line of the current block
                                                       "BOX",
                                                       "B",
                                                       "1A",
                                                       "  ** comment inside the block",
                                                       "  v 30 20 22 ** no comment: it follows the numbers",
                                                       "",
                                                       "AK",
                                                       "AK", // a tag right after a tag: an empty block
                                                       "  0 0",
                                                       "B0",
                                                       "E1",
                                                       "B0",
                                                       "  x",
                                                   }));
    // Six blocks: two AK lines in a row give an empty AK block, and B0, E1, B0 each open their own
    // block.
    ASSERT_EQ(6u, p.blocks.size());
    EXPECT_EQ("BO", p.blocks[0].tag);
    // Only a line that starts with ** after its leading blanks is a comment; ** after other text
    // stays part of the line, and the empty line before AK is not kept.
    EXPECT_EQ((std::vector<std::string>{"  v 10 20 22", "bo", "BOX", "B", "1A",
                                        "  v 30 20 22 ** no comment: it follows the numbers"}),
              p.blocks[0].lines);
    EXPECT_EQ("AK", p.blocks[1].tag);
    EXPECT_TRUE(p.blocks[1].lines.empty());
    EXPECT_EQ("AK", p.blocks[2].tag);
    EXPECT_EQ(std::vector<std::string>{"  0 0"}, p.blocks[2].lines);
    EXPECT_EQ("B0", p.blocks[3].tag);
    EXPECT_EQ("E1", p.blocks[4].tag);
    EXPECT_EQ("B0", p.blocks[5].tag);
    EXPECT_EQ(std::vector<std::string>{"  x"}, p.blocks[5].lines);
    // B0 is listed once though it opens two blocks.
    EXPECT_EQ((std::vector<std::string>{"B0", "E1"}), p.ignored);
}

TEST(ParseNc1, EnAndFreeTextAfterTheHeader) {
    const auto values = headerValues();
    // A free-text line reading A1 opens a block that is not carried.
    const Piece a = parseNc1("a.nc1", fileWith(values, {"Poutre de rive", "A1", "", "BO", "  10 20", "EN"}));
    // A1 comes first and has no lines, because the empty line after it is not carried.
    ASSERT_EQ(2u, a.blocks.size());
    EXPECT_EQ("A1", a.blocks[0].tag);
    EXPECT_TRUE(a.blocks[0].lines.empty());
    EXPECT_EQ(std::vector<std::string>{"A1"}, a.ignored);

    // One reading EN ends the reading before any block.
    const Piece en = parseNc1("a.nc1", fileWith(values, {"Poutre", "  EN  ", "BO", "  10 20"}));
    EXPECT_TRUE(en.blocks.empty());
    EXPECT_TRUE(en.ignored.empty());

    // After EN nothing is read, tags included; without EN everything to the end is.
    const Piece after = parseNc1("a.nc1", fileWith(values, {"BO", "  10 20", "EN", "AK", "  0 0", "SC"}));
    ASSERT_EQ(1u, after.blocks.size());
    EXPECT_TRUE(after.ignored.empty());
    const Piece open =
        parseNc1("a.nc1", withoutLastBreak(fileWith(values, {"BO", "  10 20", "SC", "  1 2"})));
    ASSERT_EQ(2u, open.blocks.size());
    EXPECT_EQ(std::vector<std::string>{"  1 2"}, open.blocks[1].lines);
    EXPECT_EQ(std::vector<std::string>{"SC"}, open.ignored);

    // en in lower case is no tag: a line of the block.
    const Piece lower = parseNc1("a.nc1", fileWith(values, {"BO", "  10 20", "en", "  30 20"}));
    // Only the upper-case EN line ends the reading.
    EXPECT_EQ((std::vector<std::string>{"  10 20", "en", "  30 20"}), lower.blocks[0].lines);
}

TEST(ParseNc1, IgnoredTagsOnceInFirstSeenOrder) {
    const Piece p = parseNc1("a.nc1", fileWith(headerValues(), {"SC", "AK", "TO", "SC", "AK", "BO", "UE",
                                                                "TO", "KO", "PU", "SI", "IK"}));
    // Every tag opens a block, repeats included, so the count is twelve.
    EXPECT_EQ(12u, p.blocks.size());
    // SC, TO and UE are each listed once, in the order first seen; AK, BO, KO, PU, SI and IK are
    // never listed.
    EXPECT_EQ((std::vector<std::string>{"SC", "TO", "UE"}), p.ignored);
}

// Whatever the bytes, decoding then reading gives a Piece or one of the three messages.
TEST(ParseNc1, DamagedFilesGiveAPieceOrAReaderMessage) {
    // One to eight random edits per try (insert, erase or overwrite), with bytes drawn from an
    // alphabet of breaks, blanks, tag and number characters, some non-ASCII bytes and a NUL; the
    // fixed seed makes every run the same.
    const std::string base = joinLines(sampleLines(), "\r\n");
    std::string alphabet = "\r\n \t*STBOENAK0123456789.-e\xC2\xA0\xEF\xBB\xBF\xFF\xFE\x80";
    alphabet.push_back('\0');
    std::mt19937 rng(7);
    int pieces = 0;
    for (int k = 0; k < 3000; ++k) {
        std::string bytes = base;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // at may equal bytes.size(), so an insert can land at the very end; erase and
            // overwrite check the bound first.
            const std::size_t at = rng() % (bytes.size() + 1);
            switch (rng() % 3) {
            case 0:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             alphabet[rng() % alphabet.size()]);
                break;
            case 1:
                if (at < bytes.size())
                    bytes.erase(at, 1 + rng() % 30);
                break;
            default:
                if (at < bytes.size())
                    bytes[at] = alphabet[rng() % alphabet.size()];
            }
        }
        try {
            // Each try goes through decodeBytes first, so the reader sees only decoded text.
            const Piece p = parseNc1("x.nc1", decodeBytes(bytes));
            // A Piece that is read always has twenty header values and a positive length.
            EXPECT_EQ(20u, p.header.size());
            EXPECT_GT(p.length, 0);
            ++pieces;
        } catch (const Error& e) {
            const std::string m = e.what();
            const bool known =
                m == "x.nc1 : bloc ST attendu en premier" || m == "x.nc1 : entête ST incomplète" ||
                (m.starts_with("x.nc1 : longueur illisible dans l'entête (« ") && m.ends_with(" »)"));
            EXPECT_TRUE(known) << m;
        }
    }
    // At least 100 of the 3000 tries must still give a Piece, so the edits do not fail everything.
    EXPECT_GT(pieces, 100);
}

TEST(ParseNc1, NulByteInQuotedValueDoesNotCutTheMessage) {
    // Value 9 of the twenty is the length, and it holds a NUL between two letters.
    std::string text = "ST\n";
    for (int i = 1; i <= 20; ++i)
        text += i == 9 ? std::string("a\0b", 3) + "\n" : "x\n";
    // The NUL shows as U+FFFD in the message, and the text after it is still quoted.
    EXPECT_THROW_MSG(parseNc1("n.nc1", text), Error,
                     "n.nc1 : longueur illisible dans l'entête (« a\uFFFDb »)");
}

TEST(ParseNc1, LargeDegenerateTexts) {
    // These must stay linear; a slow reader shows here as a hang, not as a figure.
    std::string comments;
    for (int i = 0; i < 1000000; ++i)
        comments += "**\n";
    EXPECT_THROW_MSG(parseNc1("c.nc1", comments), Error, "c.nc1 : bloc ST attendu en premier");

    std::string tags = fileWith(headerValues());
    for (int i = 0; i < 1000000; ++i) {
        // The letter cycles with i % 26 and the digit with i % 10; their least common multiple is
        // 130, so 130 distinct letter-digit tags repeat through the million lines.
        tags += static_cast<char>('A' + i % 26);
        tags += static_cast<char>('0' + i % 10);
        tags += "\n";
    }
    const Piece p = parseNc1("t.nc1", tags);
    // Each of the million tag lines opens its own block.
    EXPECT_EQ(1000000u, p.blocks.size());
    EXPECT_EQ(130u, p.ignored.size()); // 130 letter-digit pairs occur

    // Fifty million blanks and no break between ST and the final bytes make a single line that is
    // not exactly ST, so the reader reports ST missing.
    const std::string oneLine = "ST" + std::string(50'000'000, ' ') + std::string("x\0y", 3);
    EXPECT_THROW_MSG(parseNc1("l.nc1", oneLine), Error, "l.nc1 : bloc ST attendu en premier");
}

} // namespace
} // namespace korvane
