#pragma once
// Length display: millimetres or feet-inches to the nearest sixteenth.

#include <string>
#include <string_view>

namespace korvane {

enum class Unit { Mm, Imp };

inline constexpr double MM_PER_INCH = 25.4;
inline constexpr double MM_PER_FOOT = 304.8; // the literal, not 12 * 25.4

inline bool isImp(Unit unit) {
    return unit == Unit::Imp;
}
// "imp" is feet-inches; any other value is millimetres.
Unit unitFromValue(std::string_view value);

std::string toFtIn(double mm);
std::string fmtLen(double mm, Unit unit, int dec = 1);
std::string fmtCell(double mm, Unit unit);
// Lenient number: parseDecimal with NaN and zero giving +0.
double num(std::string_view v);

} // namespace korvane
