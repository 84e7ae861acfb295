#include <core/text/decode.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

// Windows-1252 bytes 80 to 9F, from the WHATWG index. The five bytes the code page leaves
// unassigned keep their own value, so that every byte is one character and back.
constexpr std::array<char16_t, 32> CP1252_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The end of the run of ASCII bytes starting at i. Eight bytes are looked at together: an NC1
// file is ASCII nearly throughout, and every reading goes over it once or twice.
std::size_t asciiRunEnd(std::string_view in, std::size_t i) {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
    while (i + 8 <= in.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, in.data() + i, 8);
        if (word & HIGH_BITS)
            break;
        i += 8;
    }
    while (i < in.size() && static_cast<std::uint8_t>(in[i]) < 0x80)
        ++i;
    return i;
}

// What a UTF-8 lead byte announces: how many continuation bytes follow, and the range the
// first of them must fall in (no overlong forms, no surrogates, nothing above U+10FFFF).
// `needed` is 0 for a byte that never leads. ASCII is handled by the callers.
struct Lead {
    std::size_t needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
};

constexpr Lead leadOf(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return {1};
    if (lead >= 0xE0 && lead <= 0xEF)
        return {2, std::uint8_t(lead == 0xE0 ? 0xA0 : 0x80), std::uint8_t(lead == 0xED ? 0x9F : 0xBF)};
    if (lead >= 0xF0 && lead <= 0xF4)
        return {3, std::uint8_t(lead == 0xF0 ? 0x90 : 0x80), std::uint8_t(lead == 0xF4 ? 0x8F : 0xBF)};
    return {};
}

// How many bytes after the lead byte at i belong to its sequence (at most lead.needed): they
// stop at the first byte out of range, which then starts anew.
std::size_t continuationAt(std::string_view in, std::size_t i, Lead lead) {
    std::size_t seen = 0;
    while (seen < lead.needed && i + 1 + seen < in.size()) {
        const auto b = static_cast<std::uint8_t>(in[i + 1 + seen]);
        if (b < lead.lower || b > lead.upper)
            break;
        lead.lower = 0x80;
        lead.upper = 0xBF;
        ++seen;
    }
    return seen;
}

// Length of the well-formed UTF-8 sequence at i, or 0 when the bytes there are malformed.
std::size_t sequenceAt(std::string_view in, std::size_t i) {
    const Lead lead = leadOf(static_cast<std::uint8_t>(in[i]));
    if (lead.needed == 0 || continuationAt(in, i, lead) < lead.needed)
        return 0;
    return lead.needed + 1;
}

// UTF-8 as browsers read it: well-formed sequences pass through unchanged, and each
// maximal part of an ill-formed one becomes a single U+FFFD.
std::string decodeUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    const std::size_t size = in.size();
    std::size_t i = 0;
    while (i < size) {
        // Runs of ASCII are by far the most common in NC1 files.
        const std::size_t runEnd = asciiRunEnd(in, i);
        if (runEnd > i) {
            out.append(in, i, runEnd - i);
            i = runEnd;
            if (i == size)
                break;
        }
        const Lead lead = leadOf(static_cast<std::uint8_t>(in[i]));
        if (lead.needed == 0) {
            out += REPLACEMENT; // a stray continuation byte or a byte that never leads
            ++i;
            continue;
        }
        const std::size_t seen = continuationAt(in, i, lead);
        if (seen == lead.needed)
            out.append(in, i, seen + 1);
        else
            out += REPLACEMENT; // the offending byte, if any, is read again as a new start
        i += seen + 1;
    }
    return out;
}

// UTF-16 of either byte order: a surrogate without its partner and an odd last byte
// become U+FFFD.
std::string decodeUtf16(std::string_view in, bool bigEndian) {
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    const std::size_t pairs = in.size() / 2;
    char32_t leadSurrogate = 0;
    for (std::size_t k = 0; k < pairs; ++k) {
        const auto b0 = static_cast<std::uint8_t>(in[2 * k]);
        const auto b1 = static_cast<std::uint8_t>(in[2 * k + 1]);
        const char32_t unit = bigEndian ? (char32_t{b0} << 8 | b1) : (char32_t{b1} << 8 | b0);
        if (leadSurrogate != 0) {
            const char32_t lead = leadSurrogate;
            leadSurrogate = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            out += REPLACEMENT; // the unit is then read on its own
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            leadSurrogate = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            out += REPLACEMENT;
        else
            appendUtf8(out, unit);
    }
    // A pending lead surrogate and an odd last byte end the text with one U+FFFD together.
    if (leadSurrogate != 0 || in.size() % 2 != 0)
        out += REPLACEMENT;
    return out;
}

} // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isWellFormedUtf8(std::string_view bytes) {
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        i = asciiRunEnd(bytes, i);
        if (i == size)
            break;
        const std::size_t n = sequenceAt(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string decodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        // Runs of ASCII, most of an NC1 file, go across whole.
        const std::size_t runEnd = asciiRunEnd(bytes, i);
        out.append(bytes, i, runEnd - i);
        if (runEnd == size)
            break;
        const auto b = static_cast<std::uint8_t>(bytes[runEnd]);
        appendUtf8(out, b < 0xA0 ? char32_t{CP1252_HIGH[b - 0x80]} : char32_t{b});
        i = runEnd + 1;
    }
    return out;
}

std::optional<std::string> encodeWindows1252(std::string_view utf8, std::string* missing) {
    std::string out;
    out.reserve(utf8.size());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t runEnd = asciiRunEnd(utf8, i);
        out.append(utf8, i, runEnd - i);
        i = runEnd;
        if (i == size)
            break;
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        const std::size_t n = sequenceAt(utf8, i);
        const auto none = [&] {
            if (missing)
                *missing = std::string(utf8.substr(i, n > 0 ? n : 1));
            return std::nullopt;
        };
        // Every character Windows-1252 has lies below U+2200, in two or three bytes.
        if (n != 2 && n != 3)
            return none();
        auto c = static_cast<char32_t>(lead & (n == 2 ? 0x1Fu : 0x0Fu));
        for (std::size_t k = 1; k < n; ++k)
            c = c << 6 | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3Fu);
        if (c >= 0xA0 && c <= 0xFF) {
            out.push_back(static_cast<char>(c));
            i += n;
            continue;
        }
        std::size_t k = 0;
        while (k < CP1252_HIGH.size() && CP1252_HIGH[k] != c)
            ++k;
        if (k == CP1252_HIGH.size())
            return none();
        out.push_back(static_cast<char>(0x80 + k));
        i += n;
    }
    return out;
}

std::optional<std::string> encodeText(std::string_view utf8, TextEncoding encoding, std::string* missing) {
    if (encoding == TextEncoding::Windows1252)
        return encodeWindows1252(utf8, missing);
    return std::string(utf8);
}

std::string_view encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        break;
    case TextEncoding::Utf16Le:
        return "utf-16le";
    case TextEncoding::Utf16Be:
        return "utf-16be";
    case TextEncoding::Windows1252:
        return "windows-1252";
    }
    return "utf-8";
}

DecodedText decodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return {decodeUtf8(bytes.substr(3)), TextEncoding::Utf8};
    if (bytes.starts_with("\xFF\xFE"))
        return {decodeUtf16(bytes.substr(2), false), TextEncoding::Utf16Le};
    if (bytes.starts_with("\xFE\xFF"))
        return {decodeUtf16(bytes.substr(2), true), TextEncoding::Utf16Be};
    // Without a mark, one malformed sequence means the file was not written as UTF-8: an
    // older exporter's single-byte text, read whole so that no byte is replaced.
    if (isWellFormedUtf8(bytes))
        return {std::string(bytes), TextEncoding::Utf8};
    return {decodeWindows1252(bytes), TextEncoding::Windows1252};
}

std::string decodeBytes(std::string_view bytes) {
    return decodeText(bytes).text;
}

} // namespace korvane
