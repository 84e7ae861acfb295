/*
 * Tests how raw file bytes become UTF-8 text and go back to bytes. A leading byte-order mark
 * chooses UTF-8, UTF-16LE or UTF-16BE; unmarked input that is all well-formed UTF-8 stays UTF-8,
 * and any other unmarked input is read byte for byte in a single-byte code page. Table rows
 * (DecodeCase) go through runCases, which compares decodeBytes output, and runMarkedCases first
 * prepends a UTF-8 mark so malformed sequences get replaced instead of switching the whole file to
 * Windows-1252. The encode functions are checked to return the original bytes, or nullopt with the
 * offending character named. A local wellFormed checker backs a randomized test over mostly
 * boundary bytes.
 */
#include <core/text/decode.h>
#include <core/text/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

using namespace std::string_literals;

// Expected in place of each malformed unit. Its absence is also the test that a single-byte
// reading dropped nothing (see the code-page round trip below).
const std::string R = "\xEF\xBF\xBD";         // U+FFFD
// A four-byte sequence, used to show that code points beyond the Basic Multilingual Plane survive
// as one unit and have no Windows-1252 byte.
const std::string SMILE = "\xF0\x9F\x98\x80"; // U+1F600

// One row: a label for SCOPED_TRACE, the input bytes, and the UTF-8 text expected back.
struct DecodeCase {
    std::string_view name;
    std::string bytes;
    std::string want;
};

void runCases(const std::vector<DecodeCase>& cases) {
    for (const auto& c : cases) {
        // The trace labels each failure with its row, so one loop can hold many cases.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, decodeBytes(c.bytes));
    }
}

// The mark EF BB BF is stripped only at offset zero and only once: a second mark directly after
// the first, or a mark later in the text, stays as text.
TEST(DecodeBytes, Utf8PassesThroughAndLosesItsByteOrderMark) {
    runCases({
        {"empty", "", ""},
        {"ascii", "ST\r\nBO\r\n", "ST\r\nBO\r\n"},
        {"NUL bytes kept", "a\0b"s, "a\0b"s},
        {"accents", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"four bytes", SMILE, SMILE},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"mark dropped", "\xEF\xBB\xBFST", "ST"},
        {"only the first mark dropped", "\xEF\xBB\xBF\xEF\xBB\xBFST", "\xEF\xBB\xBFST"},
        {"mark alone", "\xEF\xBB\xBF", ""},
        {"mark later is kept", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
    });
}

// Only a file that says it is UTF-8, by its mark, has its malformed sequences replaced.
void runMarkedCases(std::vector<DecodeCase> cases) {
    // Cases are taken by value, so prepending the mark here leaves the caller's list untouched.
    for (auto& c : cases)
        c.bytes.insert(0, "\xEF\xBB\xBF");
    runCases(cases);
}

// Each longest prefix that could still start a valid sequence becomes one replacement. E2 82
// followed by "(" gives a single R, but C0 AF gives two, because C0 can never lead and AF is then
// a stray continuation. In the mixed sample, F1 80 80, E1 80 and C2 are each one cut sequence, so
// "a" is followed by three R, and after "c" the 80 and the BF give one R each.
TEST(DecodeBytes, MalformedUtf8AfterItsMarkBecomesOneReplacementPerMaximalSubpart) {
    runMarkedCases({
        {"stray continuation", "a\x80z", "a" + R + "z"},
        {"two stray continuations", "\x80\xBF", R + R},
        {"bytes that never lead", "\xC0\xC1\xF5\xFF", R + R + R + R},
        {"FE inside the text",
         "a\xFE"
         "b",
         "a" + R + "b"},
        {"cut two-byte at end", "a\xC3", "a" + R},
        {"cut two-byte before ASCII", "\xC3(", R + "("},
        {"cut three-byte at end", "\xE2\x82", R},
        {"cut three-byte before ASCII", "\xE2\x82(", R + "("},
        {"cut four-byte at end", "\xF0\x9F\x98", R},
        {"cut four-byte then a new lead", "\xF0\x9F\xC3\xA9", R + "\xC3\xA9"},
        {"overlong two-byte", "\xC0\xAF", R + R},
        {"overlong three-byte", "\xE0\x80\x80", R + R + R},
        {"smallest three-byte", "\xE0\xA0\x80", "\xE0\xA0\x80"},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"last before surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        {"overlong four-byte", "\xF0\x80\x80\x80", R + R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"five-byte form", "\xF8\x88\x80\x80\x80", R + R + R + R + R},
        {"mixed sample", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + R + R + R + "b" + R + "c" + R + R + "d"},
    });
}

// FF FE selects little-endian and FE FF big-endian, and the output is UTF-8. A surrogate without
// its partner becomes one R. An odd last byte also becomes one R, merged with a pending lead into
// a single R. A second mark is a real U+FEFF and comes out as its UTF-8 bytes.
TEST(DecodeBytes, Utf16ByteOrderMarksSelectTheByteOrder) {
    runCases({
        {"little-endian",
         "\xFF\xFE"
         "a\0\xE9\0"s,
         "a\xC3\xA9"},
        {"big-endian", "\xFE\xFF\0a\0\xE9"s, "a\xC3\xA9"},
        {"mark alone", "\xFF\xFE", ""},
        {"NUL unit", "\xFF\xFE\0\0"s, "\0"s},
        {"line breaks",
         "\xFF\xFE"
         "S\0T\0\r\0\n\0"s,
         "ST\r\n"},
        {"pair little-endian", "\xFF\xFE\x3D\xD8\x00\xDE"s, SMILE},
        {"pair big-endian", "\xFE\xFF\xD8\x3D\xDE\x00"s, SMILE},
        {"second mark kept",
         "\xFF\xFE\xFF\xFE"
         "a\0"s,
         "\xEF\xBB\xBF"
         "a"},
        {"lone lead before a letter",
         "\xFF\xFE\x3D\xD8"
         "a\0"s,
         R + "a"},
        {"lead before another lead and its trail", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"s, R + SMILE},
        {"lone trail",
         "\xFF\xFE\x00\xDE"
         "a\0"s,
         R + "a"},
        {"lead at the end",
         "\xFF\xFE"
         "a\0\x3D\xD8"s,
         "a" + R},
        {"odd last byte",
         "\xFF\xFE"
         "a\0b"s,
         "a" + R},
        {"lead and odd last byte give one replacement",
         "\xFF\xFE\x3D\xD8"
         "b",
         R},
        {"odd byte alone", "\xFE\xFF\x00"s, R},
    });
}

// Without a mark a single invalid byte turns the whole file to Windows-1252, so in "Corni C3 A8 re
// E9" the valid pair C3 A8 reads as two letters. The five bytes Windows-1252 leaves unassigned map
// to U+0081 and the like, so no byte is ever lost. Only a UTF-8 mark brings back replacement.
TEST(DecodeText, WithoutAMarkAnythingButUtf8IsReadAsWindows1252) {
    struct Case {
        std::string_view name;
        std::string bytes;
        std::string want;
        TextEncoding encoding;
    };
    const Case cases[] = {
        {"empty", "", "", TextEncoding::Utf8},
        {"ascii", "ST\r\n", "ST\r\n", TextEncoding::Utf8},
        {"UTF-8 accent", "Corni\xC3\xA8re", "Corni\xC3\xA8re", TextEncoding::Utf8},
        {"Windows-1252 accent", "Corni\xE8re", "Corni\xC3\xA8re", TextEncoding::Windows1252},
        // One broken byte makes the whole file single-byte: the UTF-8 pair reads as two letters.
        {"UTF-8 with one broken byte", "Corni\xC3\xA8re \xE9", "Corni\xC3\x83\xC2\xA8re \xC3\xA9",
         TextEncoding::Windows1252},
        {"euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D",
         TextEncoding::Windows1252},
        {"the five unassigned bytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
         TextEncoding::Windows1252},
        {"no-break space and y with diaeresis", "a\xA0\xFF", "a\xC2\xA0\xC3\xBF", TextEncoding::Windows1252},
        // A Windows-1251 file: other letters than its author saw, but every byte kept.
        {"Windows-1251 Cyrillic", "\xD3\xE3\xEE\xEB\xEE\xEA",
         "\xC3\x93\xC3\xA3\xC3\xAE\xC3\xAB\xC3\xAE\xC3\xAA", TextEncoding::Windows1252},
        {"marks later in the text are letters", "a\xFF\xFE", "a\xC3\xBF\xC3\xBE", TextEncoding::Windows1252},
        {"UTF-8 mark keeps replacing",
         "\xEF\xBB\xBF"
         "a\xE9",
         "a" + R, TextEncoding::Utf8},
        {"UTF-16 mark",
         "\xFF\xFE"
         "a\0"s,
         "a", TextEncoding::Utf16Le},
        {"UTF-16BE mark", "\xFE\xFF\0a"s, "a", TextEncoding::Utf16Be},
    };
    // The encoding is checked together with the text, so each row also proves which reading
    // decodeText chose.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText d = decodeText(c.bytes);
        EXPECT_EQ(d.text, c.want);
        EXPECT_EQ(d.encoding, c.encoding);
    }
}

// Round trip for each supported code page: all 256 bytes decode without a replacement and encode
// back to themselves, both through encodeCodePage and through encodeText.
TEST(DecodeText, EveryByteIsOneCharacterThatGoesBackToIt) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (const TextEncoding page :
         {TextEncoding::Windows1252, TextEncoding::Windows1251, TextEncoding::Windows1250}) {
        SCOPED_TRACE(std::string(encodingName(page)));
        const DecodedText d = decodeText(all, page);
        EXPECT_EQ(d.encoding, page);
        EXPECT_EQ(d.text.find(R), std::string::npos);
        EXPECT_EQ(encodeCodePage(d.text, page), all);
        EXPECT_EQ(encodeText(d.text, page), all);
        std::vector<std::string> seen;
        // Each high byte on its own must give exactly one character of the Basic Multilingual
        // Plane and encode back to that same byte.
        for (int b = 0x80; b < 0x100; ++b) {
            SCOPED_TRACE(b);
            const std::string byte(1, static_cast<char>(b));
            const std::string text = decodeCodePage(byte, page);
            EXPECT_EQ(utf16Length(text), 1u); // one character of the Basic Multilingual Plane
            EXPECT_EQ(encodeCodePage(text, page), byte);
            seen.push_back(text);
        }
        // Sorting and then adjacent_find checks that no two bytes decode to the same character,
        // which a byte-exact round trip needs.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()); // no two bytes alike
    }
    // Well-formed UTF-8 stays UTF-8 whatever code page the run reads older files in.
    EXPECT_EQ(decodeText("Corni\xC3\xA8re", TextEncoding::Windows1251).encoding, TextEncoding::Utf8);
    // The page passed in only applies to unmarked input that is not UTF-8: a UTF-16 mark still
    // decides.
    EXPECT_EQ(decodeText("\xFF\xFE"
                         "a\0"s,
                         TextEncoding::Windows1250)
                  .encoding,
              TextEncoding::Utf16Le);
}

TEST(DecodeText, CyrillicAndCentralEuropeanCodePages) {
    struct Case {
        std::string_view name;
        std::string bytes;
        TextEncoding page;
        std::string want;
    };
    const Case cases[] = {
        {"angle in Russian",
         "\xD3\xE3\xEE\xEB\xEE\xEA"
         "50X4",
         TextEncoding::Windows1251, "Уголок50X4"},
        {"capitals, Ё and the numero sign", "\xD8\xC2\xC5\xCB\xCB\xC5\xD0 \xA8\xB8 \xB9",
         TextEncoding::Windows1251, "ШВЕЛЛЕР Ёё №"},
        {"Ukrainian letters", "\xB2\xB3\xAF\xBF\xAA\xBA\xA5\xB4", TextEncoding::Windows1251, "ІіЇїЄєҐґ"},
        {"1251 leaves 98 unassigned", "\x98", TextEncoding::Windows1251, "\xC2\x98"},
        {"Czech", "\xDAheln\xEDk P\xF8\xED\xE8n\xEDk \xB9", TextEncoding::Windows1250, "Úhelník Příčník ą"},
        {"Polish",
         "K\xB9townik P\xB3"
         "askownik \x9C\x9F\xBF",
         TextEncoding::Windows1250, "Kątownik Płaskownik śźż"},
        {"1250 leaves 81, 83, 88, 90 and 98 unassigned", "\x81\x83\x88\x90\x98", TextEncoding::Windows1250,
         "\xC2\x81\xC2\x83\xC2\x88\xC2\x90\xC2\x98"},
    };
    // Each row is checked in both directions: decodeCodePage and decodeText with the page give the
    // text, and encodeCodePage gives back the original bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeCodePage(c.bytes, c.page), c.want);
        EXPECT_EQ(decodeText(c.bytes, c.page).text, c.want);
        EXPECT_EQ(encodeCodePage(c.want, c.page), c.bytes);
    }

    // The same string is reused by all three calls. Each failing call returns nullopt rather than
    // partial bytes and writes into it the character the page cannot hold.
    std::string missing;
    EXPECT_EQ(encodeCodePage("Corni\xC3\xA8re", TextEncoding::Windows1251, &missing), std::nullopt);
    EXPECT_EQ(missing, "\xC3\xA8");
    EXPECT_EQ(encodeCodePage("Уголок", TextEncoding::Windows1250, &missing), std::nullopt);
    EXPECT_EQ(missing, "У");
    EXPECT_EQ(encodeCodePage("œ", TextEncoding::Windows1250, &missing), std::nullopt);
    EXPECT_EQ(missing, "œ");
}

// encodingName and encodingNamed are inverses for all six encodings, and isCodePage is true
// exactly for the names that start with "windows-".
TEST(EncodingNamed, NamesOfEveryEncodingReadBack) {
    for (const TextEncoding e :
         {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Windows1252,
          TextEncoding::Windows1251, TextEncoding::Windows1250}) {
        SCOPED_TRACE(std::string(encodingName(e)));
        EXPECT_EQ(encodingNamed(encodingName(e)), e);
        EXPECT_EQ(isCodePage(e), encodingName(e).starts_with("windows-"));
    }
    // The lookup ignores case, but it does not accept other spellings, other code pages, or a
    // trailing space.
    EXPECT_EQ(encodingNamed("WINDOWS-1251"), TextEncoding::Windows1251);
    for (const std::string_view name : {"", "latin-1", "cp1251", "windows-1253", "utf8", "windows-1251 "})
        EXPECT_EQ(encodingNamed(name), std::nullopt) << name;
}

// On success missing stays empty. On refusal it holds the character with no byte: U+0080 has none
// because byte 80 holds the euro sign. Malformed input such as a lone E9 is refused too, and that
// byte is what gets named.
TEST(EncodeWindows1252, CharactersWithoutAByteAreRefusedAndNamed) {
    struct Case {
        std::string_view name;
        std::string text;
        std::optional<std::string> want;
        std::string missing;
    };
    const Case cases[] = {
        {"ascii", "ST\r\n  1\r\n", "ST\r\n  1\r\n", ""},
        {"Latin-1 letters", "Corni\xC3\xA8re \xC3\x89", "Corni\xE8re \xC9", ""},
        {"euro, OE and trade mark", "\xE2\x82\xAC\xC5\x92\xE2\x84\xA2", "\x80\x8C\x99", ""},
        {"an unassigned byte's own character", "\xC2\x81", "\x81", ""},
        {"U+0080 has no byte", "a\xC2\x80", std::nullopt, "\xC2\x80"},
        {"Cyrillic", "L \xD0\x91", std::nullopt, "\xD0\x91"},
        {"replacement character", R, std::nullopt, R},
        {"beyond the Basic Multilingual Plane", "x" + SMILE, std::nullopt, SMILE},
        {"malformed text", "\xE9t\xE9", std::nullopt, "\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string missing;
        EXPECT_EQ(encodeWindows1252(c.text, &missing), c.want);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(encodeText(c.text, TextEncoding::Windows1252), c.want);
        // Encoding to UTF-8 returns the text unchanged, whatever it holds.
        EXPECT_EQ(encodeText(c.text, TextEncoding::Utf8), c.text); // UTF-8 holds every character
    }
}

// Whether s is well-formed UTF-8 (no overlong form, surrogate or value above U+10FFFF).
bool wellFormed(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // n counts the continuation bytes. C0 and C1 are left out because they can only start
        // overlong two-byte forms.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            // After E0 the second byte must be at least A0, which rules out overlong three-byte
            // forms. After ED it must be at most 9F, which rules out surrogates; for example ED A0
            // 80 fails here.
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            // After F0 the second byte must be at least 90, which rules out overlong four-byte
            // forms. After F4 it must be at most 8F, which keeps the value at or below U+10FFFF.
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the string is not well-formed.
            if (i + k >= s.size())
                return false;
            const auto c = static_cast<unsigned char>(s[i + k]);
            // Only the first continuation byte has the narrowed range; the ones after it take any
            // value from 80 to BF.
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
                return false;
        }
        i += n + 1;
    }
    return true;
}

TEST(DecodeBytes, AnyBytesGiveWellFormedText) {
    // The fixed seed makes every run draw the same 20000 inputs, so a failing k can be reproduced.
    std::mt19937 rng(5);
    for (int k = 0; k < 20000; ++k) {
        std::string bytes;
        // Cases 1 and 2 start with a UTF-16 mark; cases 0 and 3 have no prefix, but only case 0
        // runs the unmarked checks below.
        const int start = k % 4;
        if (start == 1)
            bytes = "\xFF\xFE";
        else if (start == 2)
            bytes = "\xFE\xFF";
        const std::size_t len = rng() % 16;
        for (std::size_t i = 0; i < len; ++i) {
            // Mostly bytes near the UTF-8 and surrogate boundaries.
            static const unsigned char pick[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                                 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0,
                                                 0xF4, 0xF5, 0xFF, 0xD8, 0xDC, 0x3D};
            // About one byte in three is uniform over 0 to 255; the others come from the boundary
            // table.
            bytes += static_cast<char>(rng() % 3 == 0 ? rng() % 256 : pick[rng() % sizeof pick]);
        }
        const std::string text = decodeBytes(bytes);
        ASSERT_TRUE(wellFormed(text)) << k;
        // A leading UTF-8 mark is excluded because it is dropped, so the text would be shorter
        // than the bytes.
        if (start == 0 && wellFormed(bytes) && !bytes.starts_with("\xEF\xBB\xBF")) {
            ASSERT_EQ(bytes, text); // well-formed UTF-8 passes through untouched
        }
        // Random bytes in case 0 can form a mark by chance, and a marked input follows a different
        // path.
        const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
                            bytes.starts_with("\xFE\xFF");
        if (start == 0 && !marked && !wellFormed(bytes)) {
            // Anything else is single-byte text that goes back to the very same bytes.
            ASSERT_EQ(decodeText(bytes).encoding, TextEncoding::Windows1252) << k;
            // Mapping the text back through Windows-1252 must give every original byte.
            ASSERT_EQ(encodeWindows1252(text), bytes) << k;
        }
    }
}

} // namespace
} // namespace korvane
