#pragma once
// Text and number conversions used everywhere. Texts are UTF-8 std::string.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Whitespace: tab, LF, VT, FF, CR, space, U+00A0, U+1680, U+2000–U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isSpace(char32_t c);

// Byte length of the whitespace character starting at pos, or 0 when there is none.
std::size_t spaceAt(std::string_view s, std::size_t pos);
// Byte length of the whitespace character ending at end (exclusive), or 0.
std::size_t spaceBefore(std::string_view s, std::size_t end);

std::string_view trimView(std::string_view s);
std::string_view trimStartView(std::string_view s);
std::string_view trimEndView(std::string_view s);
std::string trim(std::string_view s);

// Longest decimal prefix after leading whitespace (sign, digits, point, exponent,
// or Infinity), correctly rounded; NaN when there is none.
double parseDecimal(std::string_view text);
// Leading whitespace, sign, then decimal digits (or hexadecimal after 0x); NaN when none.
double parseInteger(std::string_view text);
// Exactly n digits after the point, rounded on the exact binary value, ties away from zero.
std::string fixed(double x, int n);
// Shortest text that reads back as the same double; exponent form below 1e-6 and from 1e21.
std::string plainNumber(double x);
// Nearest integer, ties towards +infinity.
double roundHalfUp(double x);

// Number of UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(std::string_view s);
// The longest prefix of at most `units` UTF-16 code units that never splits a character.
std::string utf16Cut(std::string_view s, std::size_t units);

// The texts in order, separated by ", " (names in a message: "HEA200, IPE300").
std::string joinComma(const std::vector<std::string>& texts);

} // namespace korvane
