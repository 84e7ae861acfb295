#include <core/text/decode.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

// Bytes 80 to FF of each code page, from the WHATWG indexes. The bytes a code page leaves
// unassigned keep their own value, so that every byte is one character and back.
constexpr std::array<char16_t, 128> CP1252_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
constexpr std::array<char16_t, 128> CP1251_HIGH = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
constexpr std::array<char16_t, 128> CP1250_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

const std::array<char16_t, 128>& highHalf(TextEncoding page) {
    switch (page) {
    case TextEncoding::Windows1251:
        return CP1251_HIGH;
    case TextEncoding::Windows1250:
        return CP1250_HIGH;
    default:
        return CP1252_HIGH;
    }
}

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

bool isCodePage(TextEncoding encoding) {
    return encoding == TextEncoding::Windows1252 || encoding == TextEncoding::Windows1251 ||
           encoding == TextEncoding::Windows1250;
}

std::string decodeCodePage(std::string_view bytes, TextEncoding page) {
    const auto& high = highHalf(page);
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
        appendUtf8(out, high[static_cast<std::uint8_t>(bytes[runEnd]) - 0x80]);
        i = runEnd + 1;
    }
    return out;
}

std::optional<std::string> encodeCodePage(std::string_view utf8, TextEncoding page, std::string* missing) {
    const auto& high = highHalf(page);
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
        // Every character of these code pages lies below U+2200, in two or three bytes.
        if (n != 2 && n != 3)
            return none();
        auto c = static_cast<char32_t>(lead & (n == 2 ? 0x1Fu : 0x0Fu));
        for (std::size_t k = 1; k < n; ++k)
            c = c << 6 | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3Fu);
        std::size_t k = 0;
        while (k < high.size() && high[k] != c)
            ++k;
        if (k == high.size())
            return none();
        out.push_back(static_cast<char>(0x80 + k));
        i += n;
    }
    return out;
}

std::string decodeWindows1252(std::string_view bytes) {
    return decodeCodePage(bytes, TextEncoding::Windows1252);
}

std::optional<std::string> encodeWindows1252(std::string_view utf8, std::string* missing) {
    return encodeCodePage(utf8, TextEncoding::Windows1252, missing);
}

std::optional<std::string> encodeText(std::string_view utf8, TextEncoding encoding, std::string* missing) {
    if (isCodePage(encoding))
        return encodeCodePage(utf8, encoding, missing);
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
    case TextEncoding::Windows1251:
        return "windows-1251";
    case TextEncoding::Windows1250:
        return "windows-1250";
    }
    return "utf-8";
}

std::optional<TextEncoding> encodingNamed(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be,
                           TextEncoding::Windows1252, TextEncoding::Windows1251, TextEncoding::Windows1250}) {
        if (encodingName(e) == lower)
            return e;
    }
    return std::nullopt;
}

DecodedText decodeText(std::string_view bytes, TextEncoding codePage) {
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
    const TextEncoding page = isCodePage(codePage) ? codePage : TextEncoding::Windows1252;
    return {decodeCodePage(bytes, page), page};
}

std::string decodeBytes(std::string_view bytes) {
    return decodeText(bytes).text;
}

} // namespace korvane
