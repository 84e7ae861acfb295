#pragma once
// Reading one NC1 piece file's text into a Piece.

#include <string_view>

#include <core/nc1/piece.h>

namespace korvane {

// Reads one NC1 text. Throws korvane::Error with one of the three reader messages.
Piece parseNc1(std::string_view name, std::string_view content);

} // namespace korvane
