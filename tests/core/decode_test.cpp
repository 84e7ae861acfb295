#include <core/text/decode.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

using namespace std::string_literals;

const std::string R = "\xEF\xBF\xBD";         // U+FFFD
const std::string SMILE = "\xF0\x9F\x98\x80"; // U+1F600

struct DecodeCase {
    std::string_view name;
    std::string bytes;
    std::string want;
};

void runCases(const std::vector<DecodeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, decodeBytes(c.bytes));
    }
}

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

TEST(DecodeBytes, MalformedUtf8BecomesOneReplacementPerMaximalSubpart) {
    runCases({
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
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
                return false;
        }
        i += n + 1;
    }
    return true;
}

TEST(DecodeBytes, AnyBytesGiveWellFormedText) {
    std::mt19937 rng(5);
    for (int k = 0; k < 20000; ++k) {
        std::string bytes;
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
            bytes += static_cast<char>(rng() % 3 == 0 ? rng() % 256 : pick[rng() % sizeof pick]);
        }
        const std::string text = decodeBytes(bytes);
        ASSERT_TRUE(wellFormed(text)) << k;
        if (start == 0 && wellFormed(bytes) && !bytes.starts_with("\xEF\xBB\xBF")) {
            ASSERT_EQ(bytes, text); // well-formed UTF-8 passes through untouched
        }
    }
}

} // namespace
} // namespace korvane
