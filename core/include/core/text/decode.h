#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// How a file's bytes were turned into text, and so how a bar made from it may be written.
enum class TextEncoding {
    Utf8,
    Utf16Le,
    Utf16Be,
    // Files from older CAD exporters: every byte is one character, so the text goes back to
    // the very same bytes.
    Windows1252,
};

struct DecodedText {
    std::string text; // UTF-8
    TextEncoding encoding = TextEncoding::Utf8;
};

// Turns a file's bytes into UTF-8 text. A byte-order mark EF BB BF, FF FE or FE FF selects
// UTF-8, UTF-16LE or UTF-16BE and is dropped; after a mark every malformed sequence becomes
// U+FFFD. Without a mark, bytes that are well-formed UTF-8 are read as UTF-8 and any others
// as Windows-1252, where every byte stands for one character and nothing is lost. Never fails.
DecodedText decodeText(std::string_view bytes);
// The text alone.
std::string decodeBytes(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or value above
// U+10FFFF).
bool isWellFormedUtf8(std::string_view bytes);

// Windows-1252 as browsers read it: 80-9F through the WHATWG index, whose five unassigned
// bytes 81, 8D, 8F, 90 and 9D stand for U+0081, U+008D, U+008F, U+0090 and U+009D; every
// other byte for the code point of the same value.
std::string decodeWindows1252(std::string_view bytes);
// The Windows-1252 bytes of a UTF-8 text; none when a character has no byte there, that
// character then going to `missing` when given.
std::optional<std::string> encodeWindows1252(std::string_view utf8, std::string* missing = nullptr);

// The bytes a text is written with: Windows-1252 when asked for and possible, else UTF-8
// (the text itself). UTF-16 is only ever read, never written.
std::optional<std::string> encodeText(std::string_view utf8, TextEncoding encoding,
                                      std::string* missing = nullptr);

// "utf-8", "utf-16le", "utf-16be" or "windows-1252".
std::string_view encodingName(TextEncoding encoding);

// Appends the UTF-8 encoding of one code point.
void appendUtf8(std::string& out, char32_t c);

} // namespace korvane
