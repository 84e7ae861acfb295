#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Turns a file's bytes into UTF-8 text the way browsers do (WHATWG decode, UTF-8 fallback):
// a byte-order mark EF BB BF, FF FE or FE FF selects UTF-8, UTF-16LE or UTF-16BE and is
// dropped; every malformed sequence becomes U+FFFD. Never fails.
std::string decodeBytes(std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void appendUtf8(std::string& out, char32_t c);

} // namespace korvane
