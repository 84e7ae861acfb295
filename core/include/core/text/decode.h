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
    // Files from older CAD exporters, in the code page of the Windows they ran on: Western
    // European, Cyrillic or Central European. Every byte is one character, so the text goes
    // back to the very same bytes.
    Windows1252,
    Windows1251,
    Windows1250,
};

// Whether the encoding is one of the three single-byte code pages.
bool isCodePage(TextEncoding encoding);

struct DecodedText {
    std::string text; // UTF-8
    TextEncoding encoding = TextEncoding::Utf8;
};

// Turns a file's bytes into UTF-8 text. A byte-order mark EF BB BF, FF FE or FE FF selects
// UTF-8, UTF-16LE or UTF-16BE and is dropped; after a mark every malformed sequence becomes
// U+FFFD. Without a mark, bytes that are well-formed UTF-8 are read as UTF-8 and any others
// in the code page given (Windows-1252 unless said), where every byte stands for one
// character and nothing is lost. Never fails.
DecodedText decodeText(std::string_view bytes, TextEncoding codePage = TextEncoding::Windows1252);
// The text alone.
std::string decodeBytes(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or value above
// U+10FFFF).
bool isWellFormedUtf8(std::string_view bytes);

// A single-byte code page as browsers read it, through the WHATWG index; the bytes a code
// page leaves unassigned (81, 8D, 8F, 90 and 9D in Windows-1252) stand for the C1 control of
// the same value, so that every byte is one character and back. `page` is one of the three
// code pages.
std::string decodeCodePage(std::string_view bytes, TextEncoding page);
// The bytes of a UTF-8 text in the code page; none when a character has no byte there, that
// character then going to `missing` when given.
std::optional<std::string> encodeCodePage(std::string_view utf8, TextEncoding page,
                                          std::string* missing = nullptr);
std::string decodeWindows1252(std::string_view bytes);
std::optional<std::string> encodeWindows1252(std::string_view utf8, std::string* missing = nullptr);

// The bytes a text is written with: the code page when asked for one and possible, else
// UTF-8 (the text itself). UTF-16 is only ever read, never written.
std::optional<std::string> encodeText(std::string_view utf8, TextEncoding encoding,
                                      std::string* missing = nullptr);

// "utf-8", "utf-16le", "utf-16be", "windows-1252", "windows-1251" or "windows-1250".
std::string_view encodingName(TextEncoding encoding);
// The encoding of that name, in any letter case; none for any other name.
std::optional<TextEncoding> encodingNamed(std::string_view name);

// Appends the UTF-8 encoding of one code point.
void appendUtf8(std::string& out, char32_t c);

} // namespace korvane
