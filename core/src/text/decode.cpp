#include <core/text/decode.h>

#include <cstdint>

namespace korvane {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

// UTF-8 as browsers read it: well-formed sequences pass through unchanged, and each
// maximal part of an ill-formed one becomes a single U+FFFD.
std::string decodeUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    const std::size_t size = in.size();
    std::size_t i = 0;
    while (i < size) {
        // Runs of ASCII are by far the most common in NC1 files.
        std::size_t runEnd = i;
        while (runEnd < size && static_cast<std::uint8_t>(in[runEnd]) < 0x80)
            ++runEnd;
        if (runEnd > i) {
            out.append(in, i, runEnd - i);
            i = runEnd;
            if (i == size)
                break;
        }
        const auto lead = static_cast<std::uint8_t>(in[i]);
        std::size_t needed = 0;
        std::uint8_t lower = 0x80;
        std::uint8_t upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0)
                lower = 0xA0; // no overlong forms
            else if (lead == 0xED)
                upper = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0)
                lower = 0x90;
            else if (lead == 0xF4)
                upper = 0x8F; // nothing above U+10FFFF
        } else {
            out += REPLACEMENT; // a stray continuation byte or a byte that never leads
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t seen = 0;
        while (seen < needed && j < size) {
            const auto b = static_cast<std::uint8_t>(in[j]);
            if (b < lower || b > upper)
                break;
            lower = 0x80;
            upper = 0xBF;
            ++seen;
            ++j;
        }
        if (seen == needed)
            out.append(in, i, j - i);
        else
            out += REPLACEMENT; // the offending byte, if any, is read again as a new start
        i = j;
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

std::string decodeBytes(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return decodeUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return decodeUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return decodeUtf16(bytes.substr(2), true);
    return decodeUtf8(bytes);
}

} // namespace korvane
